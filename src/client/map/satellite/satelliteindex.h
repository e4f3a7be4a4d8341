#pragma once

#include <framework/core/color.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One image of the satellite map: where it lies in map tiles and at which
// detail level it is drawn.
struct SatelliteChunk
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t imageId = 0;
    uint8_t detailLevel = 0;
};

// The satellite map's "index.dat", little-endian:
//
//   4 bytes "SATL", 1 byte not read, 3 bytes background red, green, blue,
//   16 bytes not read, u32 chunk count, then per chunk 16 bytes:
//   u8 floor, i32 x, i32 y, u16 width, u16 height, u8 detail level, u16 image id
//
// It comes with the downloaded game data, so every read is checked against
// the bytes there are; the announced count sizes nothing.
class SatelliteIndex
{
public:
    static constexpr int kFloors = 16;

    enum class Result : uint8_t {
        Read,
        // Not an index: nothing is logged for it.
        WrongMagic,
        // Breaks off; the error says where.
        Broken,
    };

    // The background until a header is read.
    explicit SatelliteIndex(const Color& background) : m_background(background) {}

    // Chunks on floors above 15 are skipped. Chunks read before a break
    // stay in the lists.
    Result read(std::span<const uint8_t> bytes);

    const Color& background() const { return m_background; }
    const std::array<std::vector<SatelliteChunk>, kFloors>& floors() const { return m_floors; }
    std::array<std::vector<SatelliteChunk>, kFloors>& floors() { return m_floors; }
    const std::string& error() const { return m_error; }

private:
    Color m_background;
    std::array<std::vector<SatelliteChunk>, kFloors> m_floors;
    std::string m_error;
};
