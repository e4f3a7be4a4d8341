/*
 * Decodes PNG files, still or animated, into fully composed RGBA frames. loadApng checks the
 * signature and runs an ApngDecoder, which reads chunk by chunk: image data is only collected, and
 * drawn once the next frame control or the end of the file shows that it is complete. Each frame
 * is drawn by the control read before its data, and finishing it also prepares the canvas for the
 * one after. Errors are thrown as PngError from any depth and become a logged Broken status with
 * an empty result.
 */
#include "apngdecoder.h"

#include "apngcanvas.h"
#include "pngchunkreader.h"
#include "pngerror.h"
#include "pngformat.h"
#include "pngheader.h"
#include "pngpixelconverter.h"
#include "pngscanlines.h"

#include <framework/core/logger.h>

#include <istream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr size_t kAnimationControlLength = 8;
constexpr size_t kFrameControlLength = 26;
// An fdAT chunk begins with this number; the rest is image data as in IDAT.
constexpr size_t kSequenceNumberLength = 4;
// Deflate turns one byte into at most 1032; image data that inflates to more
// than that allows cannot be whole, and is refused before the frame is made.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint32_t kDelayUnitsPerSecond = 1000;
constexpr uint16_t kDefaultDelayDenominator = 100;

// A frame's delay in milliseconds from its fraction of a second.
uint16_t frameDelay(uint16_t numerator, uint16_t denominator)
{
    // 1/10 gives 100 ms. A denominator of 0 counts as 100, so 1/0 gives 10 ms. The product is at
    // most 65,535,000 and fits 32 bits.
    const uint32_t milliseconds = uint32_t{numerator} * kDelayUnitsPerSecond / (denominator ? denominator : kDefaultDelayDenominator);
    // Long delays are capped rather than wrapped: 65535/1 becomes 65535 ms, about 65 seconds.
    return static_cast<uint16_t>(std::min<uint32_t>(milliseconds, std::numeric_limits<uint16_t>::max()));
}

// Draws the rows of one frame into its place on the canvas.
class FrameRows : public Png::RowSink
{
public:
    FrameRows(
        const PngPixelConverter& converter, ApngCanvas& canvas, size_t frame, const ApngFrameControl& control, const PngHeader& header)
        : m_converter(converter), m_canvas(canvas), m_frame(frame), m_control(control),
          // 8-bit RGBA rows replacing the canvas's are already its pixels.
          m_samplesArePixels(header.colorType == PngColorType::Rgba && header.bitDepth == 8 && control.blend == ApngBlend::Source),
          m_rowPixels(static_cast<size_t>(control.width) * 4)
    {}

    // Offers the canvas row itself as the target when samples need no conversion, blending or
    // spreading over columns; null otherwise.
    uint8_t* directRow(const PngPass& pass, uint32_t passRow) override
    {
        return m_samplesArePixels && pass.xStep == 1 ? pixelsOf(pass, passRow) : nullptr;
    }

    void takeRow(const uint8_t* samples, uint32_t columns, const PngPass& pass, uint32_t passRow) override
    {
        // Replacing pixels in adjacent columns can be converted straight into the canvas, without
        // the scratch row.
        if (m_control.blend == ApngBlend::Source && pass.xStep == 1) {
            m_converter.convertRow(samples, columns, pixelsOf(pass, passRow));
            return;
        }
        // Interlaced passes leave gaps between their columns, and blending needs the old pixels,
        // so the row is converted aside first and writePixels places it.
        m_converter.convertRow(samples, columns, m_rowPixels.data());
        m_canvas.writePixels(m_frame, m_control.x + pass.x, rowOf(pass, passRow), pass.xStep, m_rowPixels.data(), columns, m_control.blend);
    }

private:
    // With the frame at y 10 and a pass starting at row 1 with step 2, pass row 3 lands on canvas
    // row 10 + 1 + 6 = 17.
    uint32_t rowOf(const PngPass& pass, uint32_t passRow) const { return m_control.y + pass.y + passRow * pass.yStep; }
    uint8_t* pixelsOf(const PngPass& pass, uint32_t passRow)
    {
        return m_canvas.pixelAt(m_frame, m_control.x + pass.x, rowOf(pass, passRow));
    }

    const PngPixelConverter& m_converter;
    ApngCanvas& m_canvas;
    size_t m_frame;
    // Kept by reference, like the converter and the canvas: all three must outlive this object.
    const ApngFrameControl& m_control;
    bool m_samplesArePixels;
    // Room for a full frame row, which is enough for any pass, as none has more columns.
    std::vector<uint8_t> m_rowPixels;
};

// The state of decoding one file. An object serves for a single decode, since the reader moves
// forward and fillResult moves the frames out.
class ApngDecoder
{
public:
    explicit ApngDecoder(std::span<const uint8_t> file) : m_reader(file) {}

    void decode(ApngData& result);

private:
    void readHeader();
    // Handles one chunk; answers false at IEND.
    bool handleChunk(const PngChunk& chunk);
    void readAnimationControl(const PngChunk& chunk);
    void readFrameControl(const PngChunk& chunk);
    ApngFrameControl parseFrameControl(const PngChunk& chunk) const;
    void addImageData(std::span<const uint8_t> data, size_t offset);
    // Draws the data read since the last frame control, and prepares the next
    // frame as its dispose operation says.
    void finishFrame(size_t offset);
    void finishImage(size_t offset);
    void decodePendingInto(size_t frame, const ApngFrameControl& control, size_t offset);
    void fillResult(ApngData& result);

    PngChunkReader m_reader;
    PngHeader m_header;
    // Empty until readHeader has run, as is the canvas; the chunk handlers use both without
    // checking.
    std::optional<PngPixelConverter> m_converter;
    std::optional<ApngCanvas> m_canvas;
    // Views, not copies: the bytes they point to must stay alive until the frame is drawn.
    std::vector<std::span<const uint8_t>> m_pendingData;
    // Where the first pending piece lies in the file, for error messages.
    size_t m_pendingOffset = 0;
    uint64_t m_pendingBytes = 0;
    // The control of the frame whose data is pending; at first the whole
    // image, drawn as it is.
    ApngFrameControl m_control;
    // Frame controls read so far; the frame being collected is this number minus one.
    uint32_t m_frameControls = 0;
    // Set only by an accepted acTL chunk. While false, fcTL and fdAT chunks are passed over and
    // the file is read as a still image.
    bool m_animated = false;
    uint32_t m_frameCount = 1;
    uint32_t m_playCount = 0;
    std::vector<uint16_t> m_delays;
};

// Fills the result only after IEND, so a PngError on the way leaves it untouched.
void ApngDecoder::decode(ApngData& result)
{
    readHeader();
    for (;;) {
        const std::optional<PngChunk> chunk = m_reader.next();
        if (!chunk)
            throw PngError(m_reader.offset(), "file ends before its IEND chunk");
        if (!handleChunk(*chunk))
            break;
    }
    fillResult(result);
}

void ApngDecoder::readHeader()
{
    const std::optional<PngChunk> chunk = m_reader.next();
    if (!chunk)
        throw PngError(m_reader.offset(), "file ends after its signature");
    m_header = PngHeader::parse(*chunk);
    // Multiplied in 64 bits, as two 32-bit sides could wrap and slip under the limit. The check
    // comes before any pixel memory is allocated.
    if (uint64_t{m_header.width} * m_header.height > kMaxPngPixels)
        throw PngError(
            chunk->offset, "image of {}x{} pixels exceeds the limit of {} pixels", m_header.width, m_header.height, kMaxPngPixels);
    m_converter.emplace(m_header);
    m_canvas.emplace(m_header.width, m_header.height);
    // Until a frame control arrives, the data belongs to an image covering the whole canvas.
    m_control.width = m_header.width;
    m_control.height = m_header.height;
}

bool ApngDecoder::handleChunk(const PngChunk& chunk)
{
    switch (chunk.type) {
    case Png::kPLTE: m_converter->setPalette(chunk.data); break;
    case Png::kTRNS: m_converter->setTransparency(chunk); break;
    case Png::kACTL: readAnimationControl(chunk); break;
    case Png::kFCTL:
        if (m_animated)
            readFrameControl(chunk);
        break;
    case Png::kIDAT: addImageData(chunk.data, chunk.offset); break;
    case Png::kFDAT:
        if (!m_animated)
            break;
        if (chunk.data.size() < kSequenceNumberLength)
            throw PngError(chunk.offset, "fdAT chunk of {} bytes holds no sequence number", chunk.data.size());
        // Without a frame control there is no region that this data could be drawn into.
        if (m_frameControls == 0)
            throw PngError(chunk.offset, "fdAT chunk before the first fcTL");
        addImageData(chunk.data.subspan(kSequenceNumberLength), chunk.offset);
        break;
    // No later chunk will trigger the drawing of the last frame, so it happens here.
    case Png::kIEND: finishImage(chunk.offset); return false;
    default:
        // Chunks this decoder has no use for; the reader has checked them.
        break;
    }
    return true;
}

// Switches the decoder to animation, after which fcTL and fdAT chunks count.
void ApngDecoder::readAnimationControl(const PngChunk& chunk)
{
    if (chunk.data.size() != kAnimationControlLength)
        throw PngError(chunk.offset, "acTL chunk of {} bytes, not {}", chunk.data.size(), kAnimationControlLength);
    if (m_animated || m_frameControls != 0)
        throw PngError(chunk.offset, "second acTL chunk");
    const uint32_t frameCount = Png::loadU32(chunk.data.data());
    const uint32_t playCount = Png::loadU32(chunk.data.data() + 4);
    if (frameCount == 0)
        throw PngError(chunk.offset, "acTL chunk announces no frames");

    const uint64_t framePixels = uint64_t{m_header.width} * m_header.height;
    // The count is tested first, so the product is formed only for counts within kMaxApngFrames.
    if (frameCount > kMaxApngFrames || framePixels * frameCount > kMaxApngPixels) {
        g_logger.warning(
            "APNG animation too large ({}x{}, {} frames); only the default image is shown.", m_header.width, m_header.height, frameCount);
        // Leaving before m_animated is set makes the decoder ignore the animation chunks, and the
        // IDAT data still yields frame 0.
        return;
    }
    m_animated = true;
    m_frameCount = frameCount;
    m_playCount = playCount;
    // One entry per announced frame, so the list may be longer than the frames that really follow.
    m_delays.assign(frameCount, 0);
    // Keeps the frame list from being moved again and again as frames are added.
    m_canvas->reserveFrames(frameCount);
}

ApngFrameControl ApngDecoder::parseFrameControl(const PngChunk& chunk) const
{
    if (chunk.data.size() != kFrameControlLength)
        throw PngError(chunk.offset, "fcTL chunk of {} bytes, not {}", chunk.data.size(), kFrameControlLength);
    const uint8_t* data = chunk.data.data();
    ApngFrameControl control;
    control.width = Png::loadU32(data + 4);
    control.height = Png::loadU32(data + 8);
    control.x = Png::loadU32(data + 12);
    control.y = Png::loadU32(data + 16);
    control.delay = frameDelay(Png::loadU16(data + 20), Png::loadU16(data + 22));
    const uint8_t dispose = data[24];
    const uint8_t blend = data[25];

    // Written with subtractions because x + width could wrap around in 32 bits. Each position is
    // compared first, so the difference cannot go below zero: in an image 100 wide, x 60 allows
    // widths up to 40.
    const bool fitsCanvas = control.x < m_header.width && control.width <= m_header.width - control.x && control.y < m_header.height &&
        control.height <= m_header.height - control.y;
    if (control.width == 0 || control.height == 0 || !fitsCanvas)
        throw PngError(chunk.offset, "frame of {}x{} at ({}, {}) does not lie inside the {}x{} image", control.width, control.height,
            control.x, control.y, m_header.width, m_header.height);
    // Checked as plain numbers, before the casts below make enum values of them.
    if (dispose > static_cast<uint8_t>(ApngDispose::Previous) || blend > static_cast<uint8_t>(ApngBlend::Over))
        throw PngError(chunk.offset, "unknown dispose operation {} or blend operation {}", dispose, blend);
    control.dispose = static_cast<ApngDispose>(dispose);
    control.blend = static_cast<ApngBlend>(blend);

    // The first frame is drawn on a cleared canvas, so there is nothing to
    // blend with nor to go back to.
    if (m_frameControls == 0) {
        control.blend = ApngBlend::Source;
        if (control.dispose == ApngDispose::Previous)
            control.dispose = ApngDispose::Background;
    }
    const PngColorType colorType = m_header.colorType;
    const bool opaqueSamples = colorType == PngColorType::Grey || colorType == PngColorType::Rgb || colorType == PngColorType::Palette;
    // When every pixel is opaque, blending over gives the same as replacing, and replacing allows
    // the faster row paths in FrameRows.
    if (opaqueSamples && !m_converter->hasTransparency())
        control.blend = ApngBlend::Source;
    return control;
}

// Closes the frame before this one and opens a new one. With three controls, the second draws
// frame 0, the third draws frame 1, and IEND draws frame 2.
void ApngDecoder::readFrameControl(const PngChunk& chunk)
{
    // Also keeps the index into m_delays below within its size.
    if (m_frameControls == m_frameCount)
        throw PngError(chunk.offset, "more fcTL chunks than the {} frames acTL announces", m_frameCount);
    const ApngFrameControl control = parseFrameControl(chunk);
    // Must come before m_control is replaced, because the pending data is drawn by the old
    // control.
    finishFrame(chunk.offset);
    // The counter still holds the new frame's own index, as it is raised only afterwards.
    m_delays[m_frameControls] = control.delay;
    m_control = control;
    ++m_frameControls;
}

void ApngDecoder::addImageData(std::span<const uint8_t> data, size_t offset)
{
    // An empty list marks the start of a new frame's data.
    if (m_pendingData.empty())
        m_pendingOffset = offset;
    m_pendingData.push_back(data);
    m_pendingBytes += data.size();
}

void ApngDecoder::finishFrame(size_t offset)
{
    if (m_frameControls == 0) {
        // Image data before the first frame control is the default image,
        // which is not part of the animation: it is read (and so checked),
        // then the first frame starts from a cleared canvas.
        if (!m_pendingData.empty()) {
            decodePendingInto(0, m_control, offset);
            m_canvas->clearFrame(0);
        }
        return;
    }
    const size_t frame = m_frameControls - 1;
    // Copied before drawing, so that the next frame starts from the state without this one. Frame
    // 0 does not come here: parseFrameControl turned its Previous into Background, and the canvas
    // may have no frame yet to copy.
    if (m_control.dispose == ApngDispose::Previous)
        m_canvas->addCopyOfFrame(frame);
    decodePendingInto(frame, m_control, offset);
    // Otherwise the next frame starts from this one as drawn.
    if (m_control.dispose != ApngDispose::Previous)
        m_canvas->addCopyOfFrame(frame);
    // Cleared only in the copy; the finished frame keeps its pixels.
    if (m_control.dispose == ApngDispose::Background)
        m_canvas->clearRegion(frame + 1, m_control);
}

// Draws the last frame, or the only image when there were no frame controls. Unlike finishFrame it
// prepares no further frame, so none is left over at the end.
void ApngDecoder::finishImage(size_t offset)
{
    const size_t frame = m_frameControls == 0 ? 0 : m_frameControls - 1;
    decodePendingInto(frame, m_control, offset);
}

// Inflates the collected data and draws it into the given frame, then empties the list for the
// next one. The offset only serves to report missing data.
void ApngDecoder::decodePendingInto(size_t frame, const ApngFrameControl& control, size_t offset)
{
    if (m_pendingData.empty()) {
        if (m_frameControls == 0)
            throw PngError(offset, "the image has no IDAT data");
        throw PngError(offset, "frame {} has no image data", m_frameControls - 1);
    }
    const size_t needed = m_header.imageDataBytes(control.width, control.height);
    // 262,400 needed bytes divide to 254, so 253 bytes of data are refused and 254 are let through
    // to the real decoding.
    if (needed / kMaxInflateRatio > m_pendingBytes)
        throw PngError(m_pendingOffset, "{} bytes of image data cannot hold the {} bytes of a {}x{} frame", m_pendingBytes, needed,
            control.width, control.height);

    // Only the first drawing finds no frame; later ones use the copy that finishFrame appended.
    if (m_canvas->frameCount() == 0)
        m_canvas->addBlankFrame();
    FrameRows rows(*m_converter, *m_canvas, frame, control, m_header);
    Png::readScanlines(m_header, control.width, control.height, m_pendingData, m_pendingOffset, rows);
    m_pendingData.clear();
    m_pendingBytes = 0;
}

// Moves frames and delays out, so the decoder is spent afterwards.
void ApngDecoder::fillResult(ApngData& result)
{
    result.frames = m_canvas->takeFrames();
    result.width = m_header.width;
    result.height = m_header.height;
    result.firstFrame = 0;
    // An exclusive end: 0 when the file had no frame controls, although frames then still holds
    // the one image.
    result.lastFrame = m_frameControls;
    result.frameCount = m_frameCount;
    result.playCount = m_playCount;
    result.delays = std::move(m_delays);
}

}

ApngStatus loadApng(std::span<const uint8_t> file, ApngData& result, std::string_view sourceName)
{
    // Clears what an earlier use left, so that NotPng comes with an empty result too.
    result = ApngData();
    // Answered without logging, so that the caller can try other formats on the same bytes.
    if (!PngChunkReader(file).hasSignature())
        return ApngStatus::NotPng;
    try {
        ApngDecoder(file).decode(result);
        return ApngStatus::Decoded;
    } catch (const PngError& error) {
        g_logger.error("Unable to decode PNG '{}' at byte {}: {}", sourceName, error.offset(), error.what());
    } catch (const std::bad_alloc&) {
        g_logger.error("Unable to decode PNG '{}': out of memory", sourceName);
    }
    // Reached only after a caught error.
    result = ApngData();
    return ApngStatus::Broken;
}

ApngStatus loadApng(std::istream& in, ApngData& result, std::string_view sourceName)
{
    // The bytes need to live only during the call, as the result has buffers of its own.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return loadApng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), result, sourceName);
}
