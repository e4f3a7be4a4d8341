/*
 * Checks the PNG writer from both ends. Written files are cut into chunks whose order, sizes and
 * CRCs are compared with the format, and the same bytes go through the APNG loader to show that
 * the pixels survive. The pixel makers supply data that compresses badly (noise) or well
 * (gradient), which decides whether a test sees many data chunks or a small stream. Refused input
 * must leave the output stream untouched and log an error.
 */
#include <framework/graphics/image/apngdecoder.h>
#include <framework/graphics/image/pngencoder.h>

#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include <zlib.h>

namespace {

using Pixels = std::vector<uint8_t>;

struct Chunk
{
    std::string type;
    std::string data;
};

// PNG stores its integers with the highest byte first, so the bytes 00 00 80 00 give 32768. The
// cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise be
// sign-extended and overwrite the higher bits. The caller must see to it that four bytes exist at
// the offset.
uint32_t bigEndian(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// The chunks of a written file, each checked against its CRC.
std::vector<Chunk> chunksOf(const std::string& file)
{
    std::vector<Chunk> chunks;
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Each chunk has 12 bytes besides its data: length, type and CRC, four each. An empty IEND
    // therefore moves the offset by exactly 12, to the end of the file.
    for (size_t offset = 8; offset + 12 <= file.size();) {
        const uint32_t length = bigEndian(file, offset);
        Chunk chunk{file.substr(offset + 4, 4), file.substr(offset + 8, length)};
        // The CRC covers the type and the data but not the length field.
        const std::string covered = file.substr(offset + 4, 4 + length);
        EXPECT_EQ(bigEndian(file, offset + 8 + length), crc32(0, reinterpret_cast<const Bytef*>(covered.data()), covered.size()));
        chunks.push_back(chunk);
        offset += 12 + length;
    }
    return chunks;
}

// The pixels must hold width * height * 4 bytes, since savePng gets only a pointer. EXPECT is used
// in these helpers because ASSERT cannot return from a function that has a result.
std::string encode(uint32_t width, uint32_t height, const Pixels& pixels)
{
    std::ostringstream out;
    EXPECT_TRUE(savePng(out, width, height, 4, pixels.data()));
    return out.str();
}

Pixels decode(const std::string& file)
{
    ApngData decoded;
    EXPECT_EQ(loadApng(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()), decoded), ApngStatus::Decoded);
    // Without a frame the result is empty, so a failed decode shows as a mismatch instead of an
    // access out of range.
    return decoded.frames.empty() ? Pixels() : decoded.frames[0];
}

// The IDAT chunks are pieces of one zlib stream, so their sizes mean something only when joined.
std::string imageData(const std::vector<Chunk>& chunks)
{
    std::string data;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "IDAT")
            data += chunk.data;
    return data;
}

// A fixed seed gives the same bytes on every run, as the standard defines the output of mt19937.
Pixels noise(size_t bytes, uint32_t seed)
{
    std::mt19937 random(seed);
    Pixels pixels(bytes);
    for (uint8_t& byte : pixels)
        byte = static_cast<uint8_t>(random());
    return pixels;
}

// Neighbouring pixels differ by at most 1 in each colour channel (modulo 256), which a PNG
// difference filter turns into long runs of equal bytes.
Pixels gradient(uint32_t width, uint32_t height)
{
    Pixels pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y), 255});
    return pixels;
}

TEST(PngEncoder, OnePixelFile)
{
    const std::string file = encode(1, 1, {10, 20, 30, 40});
    const std::vector<Chunk> chunks = chunksOf(file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // Width 1, height 1, 8 bits a sample, colour type 6 (RGBA), then zeros for compression, filter
    // and interlace method. The length 13 is given because the literal contains null bytes.
    EXPECT_EQ(chunks[0].data, std::string("\0\0\0\1\0\0\0\1\x08\x06\0\0\0", 13));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    // The zlib header asks for the smallest window, and stays valid.
    const auto first = static_cast<uint8_t>(chunks[1].data[0]);
    const auto second = static_cast<uint8_t>(chunks[1].data[1]);
    EXPECT_EQ(first, 0x08);
    // The header's two bytes, read as one number, must be a multiple of 31, so another first byte
    // needs a matching second one: 0x08 0x1D is 2077 = 67 * 31.
    EXPECT_EQ((first * 256 + second) % 31, 0);
    EXPECT_EQ(decode(file), (Pixels{10, 20, 30, 40}));
}

TEST(PngEncoder, RoundTrips)
{
    struct Case
    {
        const char* name;
        uint32_t width;
        uint32_t height;
        Pixels pixels;
    };
    // A single row has no row above to predict from, and a single column has no pixel to its left.
    const Case cases[] = {
        {"row", 300, 1, noise(300 * 4, 1)},
        {"column", 1, 300, noise(300 * 4, 2)},
        {"odd noise", 37, 23, noise(37 * 23 * 4, 3)},
        {"gradient", 64, 64, gradient(64, 64)},
        {"flat", 50, 40, Pixels(50 * 40 * 4, 0)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decode(encode(row.width, row.height, row.pixels)), row.pixels);
    }
}

TEST(PngEncoder, LargeImageSplitsItsData)
{
    // 262144 bytes that hardly shrink, eight times the 32768 allowed in a chunk, so the data has
    // to be split.
    const Pixels pixels = noise(256 * 256 * 4, 4);
    const std::string file = encode(256, 256, pixels);
    const std::vector<Chunk> chunks = chunksOf(file);
    size_t idats = 0;
    // Leaves out the IHDR in front and the IEND at the back. Of the chunks between, only the last
    // may be shorter than 32768 bytes.
    for (size_t i = 1; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        EXPECT_LE(chunks[i].data.size(), 32768u);
        if (i + 2 < chunks.size()) {
            EXPECT_EQ(chunks[i].data.size(), 32768u);
        }
        ++idats;
    }
    EXPECT_GT(idats, 1u);
    // A full-size image keeps the default 32 KiB window.
    EXPECT_EQ(static_cast<uint8_t>(chunks[1].data[0]), 0x78);
    EXPECT_EQ(decode(file), pixels);
}

TEST(PngEncoder, FilteringWinsOnSmoothImages)
{
    // Of the two streams the smaller is kept: for a gradient the filtered one,
    // well below the unfiltered rows at the same level.
    const Pixels pixels = gradient(128, 128);
    std::string unfiltered;
    for (uint32_t y = 0; y < 128; ++y) {
        // Each stored row starts with its filter type, 0 for none, followed by 128 * 4 = 512 bytes
        // of pixels.
        unfiltered.push_back('\0');
        unfiltered.append(reinterpret_cast<const char*>(pixels.data()) + y * 512, 512);
    }
    // First the capacity of the buffer; compress2 replaces it with the real compressed size, which
    // the last check relies on.
    uLongf plainSize = compressBound(unfiltered.size());
    std::string plain(plainSize, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(plain.data()), &plainSize, reinterpret_cast<const Bytef*>(unfiltered.data()),
                  unfiltered.size(), 9),
        Z_OK);
    EXPECT_LT(imageData(chunksOf(encode(128, 128, pixels))).size(), plainSize / 2);
}

TEST(PngEncoder, RefusesWhatItCannotWrite)
{
    struct Case
    {
        const char* name;
        uint32_t width;
        uint32_t height;
        int channels;
    };
    const uint8_t pixel[16] = {};
    // The buffer holds just 16 bytes, so the oversized case has to be refused before any pixels
    // are read. Its 0x10000 * 0x10000 pixels are 2^32, which wraps to 0 in 32-bit arithmetic.
    for (const Case& row :
        {Case{"three channels", 1, 1, 3}, Case{"no width", 0, 1, 4}, Case{"no height", 1, 0, 4}, Case{"too large", 0x10000, 0x10000, 4}}) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        std::ostringstream out;
        EXPECT_FALSE(savePng(out, row.width, row.height, row.channels, pixel));
        EXPECT_TRUE(out.str().empty());
        EXPECT_TRUE(log.saw("Unable to write a PNG"));
    }
}

}
