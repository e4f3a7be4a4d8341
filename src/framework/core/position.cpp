#include "position.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace {

constexpr int32_t kMapEdge = 65535;
constexpr double kTwoPi = 6.283185307179586;
// The single-precision value of 180 / pi, multiplied in double precision.
constexpr double kDegreesPerRadian = 57.2957763671875;

// Set on the logic thread when the game configuration loads, read by any
// thread that checks positions.
constinit std::atomic<uint8_t> s_highestFloor{15};

// Wraps instead of overflowing: coordinates from scripts may hold any 32-bit value.
constexpr int32_t offsetBy(int32_t value, int32_t offset)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(offset));
}

}

uint8_t Position::highestFloor()
{
    return s_highestFloor.load(std::memory_order_relaxed);
}

void Position::setHighestFloor(uint8_t floor)
{
    s_highestFloor.store(floor, std::memory_order_relaxed);
}

bool Position::isValid() const
{
    return x >= 0 && x < kMapEdge && y >= 0 && y < kMapEdge && z <= highestFloor();
}

Position Position::translatedToDirection(Zmb::Direction direction) const
{
    int32_t dx = 0;
    int32_t dy = 0;
    switch (direction) {
    case Zmb::North: dy = -1; break;
    case Zmb::East: dx = 1; break;
    case Zmb::South: dy = 1; break;
    case Zmb::West: dx = -1; break;
    case Zmb::NorthEast:
        dx = 1;
        dy = -1;
        break;
    case Zmb::SouthEast:
        dx = 1;
        dy = 1;
        break;
    case Zmb::SouthWest:
        dx = -1;
        dy = 1;
        break;
    case Zmb::NorthWest:
        dx = -1;
        dy = -1;
        break;
    default: break;
    }
    return {offsetBy(x, dx), offsetBy(y, dy), z};
}

bool Position::isInRange(const Position& other, uint16_t xRange, uint16_t yRange, bool ignoreZ) const
{
    Position seen = other;
    if (other.z != z) {
        if (!ignoreZ)
            return false;
        const int64_t floorShift = static_cast<int8_t>(other.z - z);
        const int64_t shiftedX = int64_t{other.x} + floorShift;
        const int64_t shiftedY = int64_t{other.y} + floorShift;
        if (shiftedX >= 0 && shiftedX <= kMapEdge && shiftedY >= 0 && shiftedY <= kMapEdge && z <= highestFloor())
            seen = {static_cast<int32_t>(shiftedX), static_cast<int32_t>(shiftedY), z};
    }
    return std::llabs(int64_t{x} - seen.x) <= xRange && std::llabs(int64_t{y} - seen.y) <= yRange && seen.z == z;
}

std::string Position::toString() const
{
    return fmt::format("{},{},{}", x, y, z);
}

double getAngleFromPos(const Position& from, const Position& to)
{
    if (from.x == to.x && from.y == to.y)
        return -1.0;
    // y grows towards the south, so the first argument is positive towards the north.
    const auto northward = static_cast<int32_t>(int64_t{from.y} - to.y);
    const auto eastward = static_cast<int32_t>(int64_t{to.x} - from.x);
    double angle = std::atan2(static_cast<double>(northward), static_cast<double>(eastward));
    if (angle < 0)
        angle += kTwoPi;
    return angle;
}

Zmb::Direction getDirectionFromPos(const Position& from, const Position& to)
{
    // A sector includes its lower border, so a step exactly on a border
    // belongs to the direction counter-clockwise of it.
    const double degrees = getAngleFromPos(from, to) * kDegreesPerRadian;
    if (degrees < 22.5 || degrees >= 337.5)
        return Zmb::East;
    if (degrees < 67.5)
        return Zmb::NorthEast;
    if (degrees < 112.5)
        return Zmb::North;
    if (degrees < 157.5)
        return Zmb::NorthWest;
    if (degrees < 202.5)
        return Zmb::West;
    if (degrees < 247.5)
        return Zmb::SouthWest;
    if (degrees < 292.5)
        return Zmb::South;
    return Zmb::SouthEast;
}
