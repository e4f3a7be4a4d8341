#pragma once

// What a recording of a draw pool holds, read back without GL: each drawn
// quad as a rectangle with the colour, texture, clip, opacity and transform
// it was drawn with, in the order the main thread would draw them (the
// pool's draw orders one after the other).
//
// A PoolFrameFixture builds the draw pools for each test; record() runs the
// drawing as the thread's recording of the pool and takes the frame over as
// the main thread would.

#include <framework/core/color.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/graphics/drawpool/drawpooltype.h>
#include <framework/graphics/gl/compositionmode.h>
#include <framework/graphics/gl/declarations.h>
#include <framework/graphics/gl/matrix.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct DrawCommand;

// Takes over the pool's published frame, as the main thread does, and
// gives its commands in replay order; empty when none was published.
std::vector<const DrawCommand*> takePoolFrameCommands(DrawPoolType type);

struct PoolFrameRect
{
    Rect rect;
    Color color;
    // Null for a solid rectangle.
    const Texture* texture = nullptr;
    // Invalid when nothing is clipped.
    Rect clip;
    float opacity = 1.0f;
    Matrix3 transform;
    CompositionMode composition = CompositionMode::Normal;
    const PainterShaderProgram* shader = nullptr;
    // The GL texture's id where the draw named one (0 otherwise).
    uint32_t textureId = 0;
};

// The quads of a recording, in replay order. A hollow rectangle reads back
// as its four sides.
std::vector<PoolFrameRect> recordPoolFrame(const std::function<void()>& draw, DrawPoolType type = DrawPoolType::ForegroundUI);

// A frame-buffer pass of a recording: its size, the quads drawn into it
// (those from firstQuad up to endQuad, passes inside it included) and
// where its release draws it.
struct PoolFramePass
{
    Size size;
    size_t firstQuad = 0;
    size_t endQuad = 0;
    Rect dest;
    uint8_t flip = 0;
};

struct PoolFrame
{
    std::vector<PoolFrameRect> quads;
    // In the order they were opened.
    std::vector<PoolFramePass> passes;
};

// The same, with the frame-buffer passes among the quads.
PoolFrame recordPoolFrameWithPasses(const std::function<void()>& draw, DrawPoolType type = DrawPoolType::ForegroundUI);

// The rectangles of a given colour, in order.
std::vector<Rect> rectsOfColor(const std::vector<PoolFrameRect>& frame, const Color& color);

class PoolFrameFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
