/*
 * Checks the first chunk of a PNG and derives from its fields the sizes that decoding needs. The
 * raw bytes are read first and every rule is tested before the colour type becomes an enum value,
 * so a header that comes out of parse holds a listed type with a depth that suits it. The size
 * calculations rest on that: channels and bit depth give the row length, and the row length gives
 * the inflated size of a whole frame.
 */
#include "pngheader.h"

#include "pngchunkreader.h"
#include "pngerror.h"
#include "pngformat.h"

namespace {

constexpr size_t kHeaderLength = 13;
// PNG limits either side to 2^31 - 1.
constexpr uint32_t kMaxSide = 0x7FFFFFFF;

bool isAllowedDepth(uint8_t colorType, uint8_t depth)
{
    switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

}

PngHeader PngHeader::parse(const PngChunk& chunk)
{
    if (chunk.type != Png::kIHDR || chunk.data.size() != kHeaderLength)
        throw PngError(chunk.offset, "the first chunk is not a {}-byte IHDR", kHeaderLength);

    const uint8_t* data = chunk.data.data();
    PngHeader header;
    header.width = Png::loadU32(data);
    header.height = Png::loadU32(data + 4);
    header.bitDepth = data[8];
    const uint8_t colorType = data[9];
    const uint8_t compression = data[10];
    const uint8_t filter = data[11];
    const uint8_t interlace = data[12];

    if (header.width == 0 || header.height == 0 || header.width > kMaxSide || header.height > kMaxSide)
        throw PngError(chunk.offset, "invalid image size {}x{}", header.width, header.height);
    if (!isAllowedDepth(colorType, header.bitDepth))
        throw PngError(chunk.offset, "invalid colour type {} with bit depth {}", colorType, header.bitDepth);
    if (compression != 0 || filter != 0)
        throw PngError(chunk.offset, "unknown compression method {} or filter method {}", compression, filter);
    if (interlace > 1)
        throw PngError(chunk.offset, "unknown interlace method {}", interlace);

    // isAllowedDepth has refused every value but 0, 2, 3, 4 and 6, so the cast yields a named
    // enumerator.
    header.colorType = static_cast<PngColorType>(colorType);
    header.interlaced = interlace == 1;
    return header;
}

int PngHeader::channels() const
{
    switch (colorType) {
    case PngColorType::Rgb: return 3;
    case PngColorType::GreyAlpha: return 2;
    case PngColorType::Rgba: return 4;
    case PngColorType::Grey:
    case PngColorType::Palette: break;
    }
    return 1;
}

size_t PngHeader::imageDataBytes(uint32_t frameWidth, uint32_t frameHeight) const
{
    if (!interlaced)
        return frameHeight * (rowBytes(frameWidth) + 1);
    // A 2x2 image of 8-bit grey takes 2 + 2 + 3 = 7 bytes over its three non-empty passes, against
    // 2 * 3 = 6 when not interlaced.
    size_t total = 0;
    for (const PngPass& pass : kAdam7Passes) {
        const uint32_t columns = pass.columns(frameWidth);
        // A pass without columns can still count rows, but it has no filter bytes in the stream,
        // so it must add nothing.
        if (columns != 0)
            total += pass.rows(frameHeight) * (rowBytes(columns) + 1);
    }
    return total;
}
