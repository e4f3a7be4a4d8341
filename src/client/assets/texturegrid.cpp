/*
 * Finds a small power-of-two grid for a number of equal cells by trying the column and row counts
 * under a limit, and doubles that limit only when nothing fits.
 */
#include "texturegrid.h"

#include <cstdint>

int nextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

namespace {

// The best grid with columns and rows from the cell's powers up to `limit`.
std::optional<Size> bestGrid(int cellWidth, int cellHeight, int64_t area, int limit)
{
    std::optional<Size> best;
    for (int columns = cellWidth; columns <= limit; columns *= 2) {
        for (int rows = cellHeight; rows <= limit; rows *= 2) {
            if (int64_t{columns} * rows < area)
                continue;
            // Five 1 x 1 cells need an area of 8: 1 x 8 is found first, 2 x 4 replaces it with the
            // smaller sum, and 4 x 2 only ties, so 2 x 4 stays.
            const bool better = !best || int64_t{columns} * rows < int64_t{best->width} * best->height ||
                (int64_t{columns} * rows == int64_t{best->width} * best->height && columns + rows < best->width + best->height);
            if (better)
                best = Size(columns, rows);
        }
    }
    return best;
}

}

std::optional<Size> phaseTextureGrid(const Size& cellSize, int cells, int spriteSize, int maxUnits)
{
    const int cellWidth = nextPowerOfTwo(cellSize.width);
    const int cellHeight = nextPowerOfTwo(cellSize.height);
    const int64_t area = int64_t{cellWidth} * cellHeight * cells;
    // Needs a spriteSize of at least 1, as doubling zero never passes maxUnits.
    for (int limit = spriteSize; limit <= maxUnits; limit *= 2) {
        if (const std::optional<Size> grid = bestGrid(cellWidth, cellHeight, area, limit))
            return grid;
    }
    return std::nullopt;
}
