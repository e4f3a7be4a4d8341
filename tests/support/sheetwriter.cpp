/*
 * Builds sprite sheet files in memory from RGBA canvases. sheetCanvas paints a canvas whose pixels
 * reveal which sprite cell they belong to, and withMagentaCleared derives a variant of it with the
 * magenta pixels zeroed. sheetFile turns a canvas into a bitmap, compresses that as an LZMA-alone
 * stream and puts a fixed prefix in front. Its options can make the declared pixel offset, the
 * bitmap length or the stream end disagree with the rest of the file.
 */
#include "sheetwriter.h"

#include <lzma.h>

#include <stdexcept>

namespace {

constexpr size_t kRowBytes = size_t{kSheetSide} * 4;

// Low byte first whatever the host order: 0x1234 is appended as 34 12. putU32 relies on this by
// sending its low half first.
void putU16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value));
    out.push_back(static_cast<char>(value >> 8));
}

void putU32(std::string& out, uint32_t value)
{
    putU16(out, static_cast<uint16_t>(value));
    putU16(out, static_cast<uint16_t>(value >> 16));
}

// Sprite sizes by type; outside 0..35, 32 x 32.
void spriteSize(int type, int& width, int& height)
{
    static constexpr int kSizes[36][2] = {{32, 32}, {32, 64}, {64, 32}, {64, 64}, {32, 96}, {32, 128}, {32, 192}, {32, 384}, {64, 96},
        {64, 128}, {64, 192}, {64, 384}, {96, 32}, {96, 64}, {96, 96}, {96, 128}, {96, 192}, {96, 384}, {128, 32}, {128, 64}, {128, 96},
        {128, 128}, {128, 192}, {128, 384}, {192, 32}, {192, 64}, {192, 96}, {192, 128}, {192, 192}, {192, 384}, {384, 32}, {384, 64},
        {384, 96}, {384, 128}, {384, 192}, {384, 384}};
    const int index = type >= 0 && type < 36 ? type : 0;
    width = kSizes[index][0];
    height = kSizes[index][1];
}

std::string bmpOf(const SheetPixels& canvas, uint32_t pixelOffset, uint32_t offsetField)
{
    std::string bmp = "BM";
    putU32(bmp, pixelOffset + static_cast<uint32_t>(canvas.size()));
    putU32(bmp, 0);
    // May differ from pixelOffset, in which case the header names one place while the pixels still
    // start at pixelOffset.
    putU32(bmp, offsetField);
    // A version-4 information header: 108 bytes.
    putU32(bmp, 108);
    putU32(bmp, kSheetSide);
    putU32(bmp, kSheetSide);
    putU16(bmp, 1);
    putU16(bmp, 32);
    putU32(bmp, 3);
    putU32(bmp, static_cast<uint32_t>(canvas.size()));
    // Zero-fills the rest of the header up to the pixels. The fields above take 38 bytes, so a
    // smaller pixelOffset would cut into them.
    bmp.resize(pixelOffset, '\0');
    // The positive height written above means rows are stored bottom-up, so the canvas's last row
    // goes first; each RGBA pixel becomes BGRA.
    for (int row = kSheetSide - 1; row >= 0; --row) {
        const uint8_t* pixel = canvas.data() + static_cast<size_t>(row) * kRowBytes;
        for (int x = 0; x < kSheetSide; ++x, pixel += 4) {
            bmp.push_back(static_cast<char>(pixel[2]));
            bmp.push_back(static_cast<char>(pixel[1]));
            bmp.push_back(static_cast<char>(pixel[0]));
            bmp.push_back(static_cast<char>(pixel[3]));
        }
    }
    return bmp;
}

std::string lzmaAlone(const std::string& data)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 1))
        throw std::runtime_error("no lzma preset");
    options.dict_size = 1 << 20;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        throw std::runtime_error("no lzma encoder");
    // There is a single lzma_code call, so the output must fit here at once; if it did not, the
    // result would not be LZMA_STREAM_END and the function would throw.
    std::string out(data.size() + data.size() / 2 + 4096, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = out.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    out.resize(stream.total_out);
    // Freed before the result is checked, so the throw below does not leak the encoder; total_out
    // has already been read.
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("lzma encoding failed");
    return out;
}

}

std::vector<uint8_t> cellColor(int cell)
{
    // The first two channels wrap at 256 and the third counts the wraps: cell 300 gives 44, 52,
    // 91, 255, while cell 44 gives 44, 52, 90, 255.
    return {static_cast<uint8_t>(cell), static_cast<uint8_t>(cell * 7), static_cast<uint8_t>(90 + cell / 256), 255};
}

SheetPixels sheetCanvas(int spriteType)
{
    int width = 0;
    int height = 0;
    spriteSize(spriteType, width, height);
    const int columns = kSheetSide / width;
    SheetPixels pixels(kRowBytes * kSheetSide);
    for (int y = 0; y < kSheetSide; ++y) {
        for (int x = 0; x < kSheetSide; ++x) {
            // Cells are numbered from 0, left to right and then down, at the size of the sprite
            // type.
            const std::vector<uint8_t> color = cellColor((y / height) * columns + x / width);
            std::copy(color.begin(), color.end(), pixels.begin() + static_cast<std::ptrdiff_t>(y * kRowBytes + x * 4));
        }
    }
    // Overwrites the top row with opaque black, except for the first pixel, which becomes 1, 2, 3,
    // so a flipped or shifted image shows.
    for (size_t x = 0; x < kRowBytes; x += 4) {
        const uint8_t marked[4] = {static_cast<uint8_t>(x == 0 ? 1 : 0), static_cast<uint8_t>(x == 0 ? 2 : 0),
            static_cast<uint8_t>(x == 0 ? 3 : 0), 255};
        std::copy(marked, marked + 4, pixels.begin() + static_cast<std::ptrdiff_t>(x));
    }
    // One half-transparent magenta pixel at x 5, y 6. withMagentaCleared ignores alpha when
    // matching, so it clears this one too.
    const uint8_t magenta[4] = {255, 0, 255, 0x80};
    std::copy(magenta, magenta + 4, pixels.begin() + static_cast<std::ptrdiff_t>(6 * kRowBytes + 5 * 4));
    return pixels;
}

// Works on its own copy, so the caller's canvas stays as it was for comparison.
SheetPixels withMagentaCleared(SheetPixels pixels)
{
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 255)
            pixels[i] = pixels[i + 1] = pixels[i + 2] = pixels[i + 3] = 0;
    }
    return pixels;
}

std::string sheetFile(const SheetPixels& canvas, const SheetFileOptions& options)
{
    std::string bmp = bmpOf(canvas, options.pixelOffset, options.offsetField.value_or(options.pixelOffset));
    // Cuts the bitmap or extends it with zeros before compression; the size fields in its header
    // keep their earlier values.
    if (options.bmpBytes)
        bmp.resize(*options.bmpBytes);
    std::string stream = lzmaAlone(bmp);
    // The min keeps the subtraction from wrapping: a cut longer than the stream leaves just the
    // prefix.
    stream.resize(stream.size() - std::min(options.cutStreamBy, stream.size()));
    // The explicit length 3 is needed because the literal starts with zero bytes, which would
    // otherwise end it at once.
    return std::string("\x00\x00\x70", 3) + "SPR\x01" + "\x81\x01" + stream;
}
