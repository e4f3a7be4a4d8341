#pragma once

#include "declarations.h"

#include <cstdint>

// Enlarges pixel art by a factor of 2, 3 or 4 with smooth edges: every
// source pixel becomes a block of its own colour, and the corners of the
// block are then blended along the edges found from the colour gradients
// around the pixel, so that diagonal lines and curves do not come out as
// stairs. Pixels are 32-bit words with alpha in bits 24-31, red 16-23, green
// 8-15 and blue 0-7, in rows from top to bottom with nothing between rows.
//
// NOTE: the first call of the process builds the 64 MiB colour distance
// table (see PixelArtColorDistance) before it scales. Calls keep no state
// of their own, so several threads may scale at once.
namespace PixelArtUpscaler {

struct Config
{
    // Pixels closer than this count as the same colour.
    double equalColorTolerance = 30.0;
    // A corner whose gradient across the edge is this many times the one
    // along it is blended as a line even against its neighbours' corners.
    double dominantDirectionThreshold = 3.6;
    // A line is shallow or steep, rather than diagonal, when one of its
    // gradients is this many times the other.
    double steepDirectionThreshold = 2.2;
};

constexpr int kMinFactor = 2;
constexpr int kMaxFactor = 4;

// Fills the whole target, (width * factor) x (height * factor) pixels that
// the caller provides. Writes nothing for a width or height below 1, or for
// a factor other than 2, 3 or 4 (that one is logged).
void scale(int factor, const uint32_t* source, uint32_t* target, int width, int height, const Config& config = {});

// The same for an image of 4-byte RGBA pixels; null, with the reason logged,
// for an image of another pixel size or a factor other than 2, 3 or 4.
ImagePtr scale(const Image& image, int factor, const Config& config = {});

}
