#pragma once

#include <framework/core/color.h>
#include <framework/core/size.h>
#include <framework/graphics/gl/declarations.h>

#include <vector>

// An RGBA image of the given pixels, rows from the top; fewer pixels than
// the size holds leave the rest transparent black.
ImagePtr imageOf(const Size& size, const std::vector<Color>& pixels);

// What a frame buffer holds, rows from the top as the painter draws them.
// Reads through GL directly and binds back the target frame buffers
// believe is bound.
std::vector<Color> readFrameBuffer(const FrameBuffer& frameBuffer);
