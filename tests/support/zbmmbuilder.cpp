/*
 * Builds a minimap file in memory: the constructor writes the header, then block, record and end
 * append to the same string and return the builder for chaining. Nothing checks order or content,
 * so a test can leave out the end or write a malformed record.
 */
#include "zbmmbuilder.h"

#include <zlib.h>

#include <stdexcept>

ZbmmBuilder::ZbmmBuilder(const Header& header)
{
    m_bytes.append(header.magic);
    // 14 is the fixed part: magic 4, start 2, version 2, zero word 4, description length 2. The
    // default 8-byte description gives 22.
    addU16(header.dataStart.value_or(static_cast<uint16_t>(14 + header.description.size())));
    addU16(header.version);
    addU32(0);
    addU16(static_cast<uint16_t>(header.description.size()));
    m_bytes += header.description;
}

ZbmmBuilder& ZbmmBuilder::block(uint16_t x, uint16_t y, uint8_t z, const std::vector<uint8_t>& tiles)
{
    const std::string compressed = compress(tiles);
    return record(x, y, z, static_cast<uint16_t>(compressed.size()), compressed);
}

// The length is written as given, even when it disagrees with the bytes.
ZbmmBuilder& ZbmmBuilder::record(uint16_t x, uint16_t y, uint8_t z, uint16_t length, std::string_view bytes)
{
    addU16(x);
    addU16(y);
    m_bytes += static_cast<char>(z);
    addU16(length);
    m_bytes += bytes;
    return *this;
}

ZbmmBuilder& ZbmmBuilder::end()
{
    // Reads as x and y 0xffff and z 0xff, with no length after it.
    m_bytes += std::string(5, '\xff');
    return *this;
}

std::string ZbmmBuilder::compress(const std::vector<uint8_t>& bytes)
{
    std::string compressed(compressBound(static_cast<uLong>(bytes.size())), '\0');
    // In: the room available; out: the bytes used.
    auto length = static_cast<uLongf>(compressed.size());
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &length, bytes.data(), static_cast<uLong>(bytes.size()), 3) != Z_OK)
        throw std::runtime_error("compress2 failed");
    compressed.resize(length);
    return compressed;
}

std::vector<uint8_t> ZbmmBuilder::patternTiles(uint8_t seed)
{
    std::vector<uint8_t> tiles(kBlockBytes);
    for (size_t tile = 0; tile < kBlockBytes / 3; ++tile) {
        // With seed 0, tile 17 gives (1, 119, 1). Tiles 64 apart share flags but differ in colour.
        tiles[tile * 3] = static_cast<uint8_t>((tile + seed) % 8);
        tiles[tile * 3 + 1] = static_cast<uint8_t>((tile * 7 + seed) % 216);
        tiles[tile * 3 + 2] = static_cast<uint8_t>(tile / 16 + seed);
    }
    return tiles;
}

void ZbmmBuilder::addU16(uint16_t value)
{
    // Low byte first: 0x1234 becomes 34 12.
    m_bytes += static_cast<char>(value & 0xff);
    m_bytes += static_cast<char>(value >> 8);
}

void ZbmmBuilder::addU32(uint32_t value)
{
    addU16(static_cast<uint16_t>(value));
    addU16(static_cast<uint16_t>(value >> 16));
}
