#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Samples of an image of any PNG colour type and bit depth, one value per
// channel, pixel after pixel, row after row.
struct PngSamples
{
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 6;
    int bitDepth = 8;
    std::vector<uint16_t> values;

    int channels() const;
    uint16_t at(uint32_t x, uint32_t y, int channel) const { return values[(static_cast<size_t>(y) * width + x) * channels() + channel]; }
};

// Writes PNG and APNG files chunk by chunk, for tests that need files of
// every kind, broken ones included, written without the program's encoder.
// Rows are packed and interlaced by this builder's own simple code.
class PngBuilder
{
public:
    PngBuilder();

    // A chunk with its CRC (or the given one, to break it).
    PngBuilder& chunk(std::string_view type, std::span<const uint8_t> data);
    PngBuilder& chunkWithCrc(std::string_view type, std::span<const uint8_t> data, uint32_t crc);
    PngBuilder& header(uint32_t width, uint32_t height, int bitDepth, int colorType, int interlace = 0);
    PngBuilder& animationControl(uint32_t frames, uint32_t plays);
    PngBuilder& frameControl(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint16_t delayNumerator, uint16_t delayDenominator,
        uint8_t dispose, uint8_t blend);
    // The zlib stream of raw image data (filter type bytes included), split
    // over `pieces` IDAT chunks.
    PngBuilder& imageData(std::span<const uint8_t> raw, int pieces = 1);
    PngBuilder& frameData(std::span<const uint8_t> raw);
    PngBuilder& end();

    const Bytes& bytes() const { return m_bytes; }
    std::string text() const { return std::string(m_bytes.begin(), m_bytes.end()); }

    static Bytes deflate(std::span<const uint8_t> raw);
    // Unfiltered rows (type byte 0 each) of the samples, in passes when
    // interlaced.
    static Bytes rawRows(const PngSamples& samples, bool interlaced = false);
    // A whole still PNG of the samples, with a PLTE and a tRNS when given.
    static Bytes stillImage(const PngSamples& samples, bool interlaced = false, std::span<const uint8_t> palette = {},
        std::span<const uint8_t> transparency = {});
    // A still 8-bit RGBA PNG of the pixels.
    static Bytes rgbaImage(uint32_t width, uint32_t height, std::span<const uint8_t> pixels);

private:
    Bytes m_bytes;
    uint32_t m_sequence = 0;
};

void appendU32(Bytes& bytes, uint32_t value);
void appendU16(Bytes& bytes, uint16_t value);
