/*
 * Assembles an index file in memory, with header and chunk records kept in separate strings
 * because the count between them is known only at the end. finish changes nothing, so more chunks
 * may follow it.
 */
#include "satelliteindexbuilder.h"

namespace {

// Lowest byte first: 0x1234 in 2 bytes gives 34 12.
void appendLittleEndian(std::string& bytes, uint32_t value, int size)
{
    for (int n = 0; n < size; ++n)
        bytes += static_cast<char>((value >> (8 * n)) & 0xff);
}

} // namespace

SatelliteIndexBuilder::SatelliteIndexBuilder(uint8_t red, uint8_t green, uint8_t blue, std::string_view magic) : m_header(magic)
{
    m_header += '\x01';
    m_header += static_cast<char>(red);
    m_header += static_cast<char>(green);
    m_header += static_cast<char>(blue);
    m_header.append(16, '\x5a');
}

SatelliteIndexBuilder& SatelliteIndexBuilder::chunk(const Chunk& chunk)
{
    // Each record takes 1+4+4+2+2+1+2 = 16 bytes; negative coordinates are stored in two's
    // complement, -1 as four ff bytes.
    m_chunks += static_cast<char>(chunk.floor);
    appendLittleEndian(m_chunks, static_cast<uint32_t>(chunk.x), 4);
    appendLittleEndian(m_chunks, static_cast<uint32_t>(chunk.y), 4);
    appendLittleEndian(m_chunks, chunk.width, 2);
    appendLittleEndian(m_chunks, chunk.height, 2);
    m_chunks += static_cast<char>(chunk.level);
    appendLittleEndian(m_chunks, chunk.imageId, 2);
    ++m_count;
    return *this;
}

std::string SatelliteIndexBuilder::finish() const
{
    return finish(m_count);
}

std::string SatelliteIndexBuilder::finish(uint32_t count) const
{
    std::string bytes = m_header;
    appendLittleEndian(bytes, count, 4);
    return bytes + m_chunks;
}
