#pragma once

#include "direction.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A square of the game map: x grows towards the east, y towards the south and
// z is the floor. The default position (65535, 65535, 255) is the invalid
// one, which stands for "nowhere" (an item in a container, an unknown place).
class Position
{
public:
    constexpr Position() = default;
    constexpr Position(int32_t x, int32_t y, uint8_t z) : x(x), y(y), z(z) {}

    // Inside the map: 0 <= x, y < 65535 and z not above the highest floor.
    bool isValid() const;

    // The highest floor number, 15 until the game configuration sets its own.
    static uint8_t highestFloor();
    static void setHighestFloor(uint8_t floor);

    // A copy moved one square; z never changes, no direction keeps the copy
    // where it is, and no range is checked.
    Position translatedToDirection(Zmb::Direction direction) const;

    // Whether other lies within the ranges of this position. With ignoreZ a
    // position on another floor is first seen on this floor, shifted one
    // square diagonally per floor of difference.
    bool isInRange(const Position& other, uint16_t xRange, uint16_t yRange, bool ignoreZ = false) const;

    // "x,y,z" in decimal.
    std::string toString() const;

    constexpr bool operator==(const Position& other) const = default;

    // The key with which hash maps file positions.
    constexpr size_t hash() const { return ((static_cast<size_t>(x) * 8192 + static_cast<size_t>(y)) * 16) + z; }
    friend constexpr size_t hash_value(const Position& position) { return position.hash(); }

    int32_t x = 65535;
    int32_t y = 65535;
    uint8_t z = 255;
};

template<>
struct std::hash<Position>
{
    size_t operator()(const Position& position) const noexcept { return position.hash(); }
};

// The angle of the step from one position to another, in radians in
// [0, 2 pi): 0 is east and pi/2 north. -1 when x and y are the same (the
// floors are not looked at).
double getAngleFromPos(const Position& from, const Position& to);

// The direction whose 45-degree sector, centred on it, holds the step from one
// position to another; equal x and y give East.
Zmb::Direction getDirectionFromPos(const Position& from, const Position& to);
