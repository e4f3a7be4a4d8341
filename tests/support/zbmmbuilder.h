#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes minimap files byte by byte, broken ones included, with zlib called
// here and not through the program's writer.
class ZbmmBuilder
{
public:
    static constexpr size_t kBlockBytes = 64 * 64 * 3;

    struct Header
    {
        std::string_view magic = "ZBMM";
        uint16_t version = 1;
        std::string description = "ZBMM 1.0";
        // Right after the description when not given.
        std::optional<uint16_t> dataStart;
    };

    explicit ZbmmBuilder(const Header& header);
    ZbmmBuilder() : ZbmmBuilder(Header{}) {}

    // A record of the tiles compressed at level 3.
    ZbmmBuilder& block(uint16_t x, uint16_t y, uint8_t z, const std::vector<uint8_t>& tiles);
    // A record of the given bytes under the given length.
    ZbmmBuilder& record(uint16_t x, uint16_t y, uint8_t z, uint16_t length, std::string_view bytes);
    ZbmmBuilder& end();

    const std::string& text() const { return m_bytes; }

    static std::string compress(const std::vector<uint8_t>& bytes);
    // A block's bytes whose every tile differs from its neighbours, as
    // (flags, colour, speed) tile after tile, made from the seed.
    static std::vector<uint8_t> patternTiles(uint8_t seed);

private:
    void addU16(uint16_t value);
    void addU32(uint32_t value);

    std::string m_bytes;
};
