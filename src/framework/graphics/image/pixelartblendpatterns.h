#pragma once

#include <array>
#include <cstdint>

// The cells that the pixel-art upscaler changes when it blends the
// bottom-right corner of a block, per scale factor and kind of edge. The
// other corners use the same patterns in a rotated view of the block.
namespace PixelArtBlendPatterns {

// A cell (row, column) of the block graded towards the blend colour by
// weight / total; a total of 0 makes the cell the blend colour itself.
struct Cell
{
    uint8_t row;
    uint8_t column;
    uint8_t weight;
    uint8_t total;
};

template<int Factor>
struct Patterns;

template<>
struct Patterns<2>
{
    static constexpr std::array<Cell, 2> shallow{{{1, 0, 1, 4}, {1, 1, 3, 4}}};
    static constexpr std::array<Cell, 2> steep{{{0, 1, 1, 4}, {1, 1, 3, 4}}};
    static constexpr std::array<Cell, 3> steepAndShallow{{{1, 0, 1, 4}, {0, 1, 1, 4}, {1, 1, 5, 6}}};
    static constexpr std::array<Cell, 1> diagonal{{{1, 1, 1, 2}}};
    static constexpr std::array<Cell, 1> corner{{{1, 1, 21, 100}}};
};

template<>
struct Patterns<3>
{
    static constexpr std::array<Cell, 4> shallow{{{2, 0, 1, 4}, {1, 2, 1, 4}, {2, 1, 3, 4}, {2, 2, 0, 0}}};
    static constexpr std::array<Cell, 4> steep{{{0, 2, 1, 4}, {2, 1, 1, 4}, {1, 2, 3, 4}, {2, 2, 0, 0}}};
    static constexpr std::array<Cell, 5> steepAndShallow{{{2, 0, 1, 4}, {0, 2, 1, 4}, {2, 1, 3, 4}, {1, 2, 3, 4}, {2, 2, 0, 0}}};
    static constexpr std::array<Cell, 3> diagonal{{{1, 2, 1, 8}, {2, 1, 1, 8}, {2, 2, 7, 8}}};
    static constexpr std::array<Cell, 1> corner{{{2, 2, 45, 100}}};
};

template<>
struct Patterns<4>
{
    static constexpr std::array<Cell, 6> shallow{{{3, 0, 1, 4}, {2, 2, 1, 4}, {3, 1, 3, 4}, {2, 3, 3, 4}, {3, 2, 0, 0}, {3, 3, 0, 0}}};
    static constexpr std::array<Cell, 6> steep{{{0, 3, 1, 4}, {2, 2, 1, 4}, {1, 3, 3, 4}, {3, 2, 3, 4}, {2, 3, 0, 0}, {3, 3, 0, 0}}};
    static constexpr std::array<Cell, 8> steepAndShallow{
        {{3, 1, 3, 4}, {1, 3, 3, 4}, {3, 0, 1, 4}, {0, 3, 1, 4}, {2, 2, 1, 3}, {3, 3, 0, 0}, {3, 2, 0, 0}, {2, 3, 0, 0}}};
    static constexpr std::array<Cell, 3> diagonal{{{3, 2, 1, 2}, {2, 3, 1, 2}, {3, 3, 0, 0}}};
    static constexpr std::array<Cell, 3> corner{{{3, 3, 68, 100}, {3, 2, 9, 100}, {2, 3, 9, 100}}};
};

}
