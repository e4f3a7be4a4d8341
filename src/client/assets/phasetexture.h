#pragma once

#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/graphics/gl/declarations.h>

#include <memory>
#include <vector>

// Where one frame cell of a phase texture lies, and what of it is drawn.
struct FrameRect
{
    // The smallest rectangle that holds every pixel of the cell whose alpha
    // is not 0; empty for a cell that is all clear.
    Rect visibleRect;
    // The whole cell in the texture.
    Rect cellRect;
    // visibleRect's top left minus cellRect's.
    Point visibleOffset;
};

// The texture of one animation phase of a thing type, holding every frame
// of the phase (all layers and patterns) on a grid, with a rectangle per
// frame. Built whole and then only read: a slot hands over the texture and
// its frames together.
struct PhaseTexture
{
    TexturePtr texture;
    std::vector<FrameRect> frames;
};

using PhaseTexturePtr = std::shared_ptr<const PhaseTexture>;
