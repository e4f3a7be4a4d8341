#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct PngChunk
{
    uint32_t type;
    std::span<const uint8_t> data;
    // Where the chunk starts in the file (its length field).
    size_t offset;
};

// Walks the chunks of a PNG file held in memory. Every chunk it hands out
// lies wholly inside the file, has a type of four ASCII letters and the CRC
// its bytes call for; anything else is a PngError.
class PngChunkReader
{
public:
    explicit PngChunkReader(std::span<const uint8_t> file) : m_file(file) {}

    // Whether the file starts with the PNG signature; the chunks follow it.
    bool hasSignature() const;

    // The next chunk, or nothing once every byte has been read.
    std::optional<PngChunk> next();

    size_t offset() const { return m_offset; }

private:
    std::span<const uint8_t> m_file;
    size_t m_offset = 8;
};
