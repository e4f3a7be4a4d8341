#pragma once

#include <cstdint>

namespace Zmb {

// The eight compass directions of the map, numbered as the protocol and the
// scripts number them; any value from 8 on means no direction.
enum Direction : uint8_t {
    North = 0,
    East = 1,
    South = 2,
    West = 3,
    NorthEast = 4,
    SouthEast = 5,
    SouthWest = 6,
    NorthWest = 7,
    InvalidDirection = 8,
};

}

// The cell of a 3 x 3 grid (column from west to east, row from north to
// south) that lies in the given direction from its centre; no direction gives
// the centre.
constexpr void getDirectionOffset(Zmb::Direction direction, uint8_t& column, uint8_t& row)
{
    switch (direction) {
    case Zmb::North:
        column = 1;
        row = 0;
        return;
    case Zmb::East:
        column = 2;
        row = 1;
        return;
    case Zmb::South:
        column = 1;
        row = 2;
        return;
    case Zmb::West:
        column = 0;
        row = 1;
        return;
    case Zmb::NorthEast:
        column = 2;
        row = 0;
        return;
    case Zmb::SouthEast:
        column = 2;
        row = 2;
        return;
    case Zmb::SouthWest:
        column = 0;
        row = 2;
        return;
    case Zmb::NorthWest:
        column = 0;
        row = 0;
        return;
    default:
        column = 1;
        row = 1;
        return;
    }
}
