#pragma once

#include <framework/core/size.h>

#include <optional>

// The grid of a phase texture, in sprite-size units: the smallest power-of-
// two columns x rows, from the cell's own power-of-two width and height up
// to the sprite size, that holds `cells` cells of `cellSize` (in sprites);
// on equal areas the smaller columns + rows wins. When no grid up to the
// sprite size holds them, larger ones are tried up to `maxUnits`; none
// when even those do not.
std::optional<Size> phaseTextureGrid(const Size& cellSize, int cells, int spriteSize, int maxUnits);

// The smallest power of two not below the value (1 for values below 2).
int nextPowerOfTwo(int value);
