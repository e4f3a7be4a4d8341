#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writes satellite map index files byte by byte, broken ones included.
class SatelliteIndexBuilder
{
public:
    struct Chunk
    {
        uint8_t floor = 7;
        int32_t x = 0;
        int32_t y = 0;
        uint16_t width = 1;
        uint16_t height = 1;
        uint8_t level = 2;
        uint16_t imageId = 1;
    };

    // The header with the background colour; the count is that of the
    // chunks added unless one is given to finish().
    explicit SatelliteIndexBuilder(uint8_t red = 0, uint8_t green = 0, uint8_t blue = 0, std::string_view magic = "SATL");

    SatelliteIndexBuilder& chunk(const Chunk& chunk);
    std::string finish() const;
    // With a count of its own, which need not match the chunks.
    std::string finish(uint32_t count) const;

private:
    std::string m_header;
    std::string m_chunks;
    uint32_t m_count = 0;
};
