/*
 * Lets a function draw into a pool, takes the resulting frame and turns its commands into quads
 * with their draw state, plus the frame buffer passes around them. A pass refers to its quads by
 * their range in the one list, which follows the replay order. The simpler recorders narrow that
 * result to the quads or to the rectangles of one colour. g_drawPool must be initialised before,
 * as PoolFrameFixture does for each test.
 */
#include "poolframe.h"

#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawcommand.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>

#include <algorithm>

namespace {

// Two triangles of three vertices, each vertex an x and a y.
constexpr int kVerticesPerQuad = 6;

// The quad's rectangle from its six vertices: inclusive corners, as the
// rectangle that was drawn.
Rect quadRect(const std::vector<float>& vertices, size_t firstVertex)
{
    float left = vertices[firstVertex * 2];
    float right = left;
    float top = vertices[firstVertex * 2 + 1];
    float bottom = top;
    // Takes the extremes of all six, so the order of the vertices does not matter.
    for (size_t v = firstVertex; v < firstVertex + kVerticesPerQuad; ++v) {
        left = std::min(left, vertices[v * 2]);
        right = std::max(right, vertices[v * 2]);
        top = std::min(top, vertices[v * 2 + 1]);
        bottom = std::max(bottom, vertices[v * 2 + 1]);
    }
    // The far edges lie one past the last pixel: vertices from 10 to 20 give a rectangle from 10
    // to 19.
    return Rect(Point(static_cast<int>(left), static_cast<int>(top)), Point(static_cast<int>(right) - 1, static_cast<int>(bottom) - 1));
}

} // namespace

// The pointers lead into the pool's own command list, so use them before the pool takes another
// frame or is terminated. Empty when the pool has no frame to take.
std::vector<const DrawCommand*> takePoolFrameCommands(DrawPoolType type)
{
    DrawPool& pool = *g_drawPool.get(type);
    std::vector<const DrawCommand*> commands;
    if (!pool.takeFrame())
        return commands;
    for (const DrawCommand& command : pool.getReplayCommands())
        commands.push_back(&command);
    return commands;
}

PoolFrame recordPoolFrameWithPasses(const std::function<void()>& draw, DrawPoolType type)
{
    DrawPool& pool = *g_drawPool.get(type);
    // An unchanged frame would wait for the pool's refresh delay.
    pool.repaint();
    g_drawPool.preDraw(type, draw);

    PoolFrame frame;
    std::vector<size_t> openPasses;
    for (const DrawCommand* entry : takePoolFrameCommands(type)) {
        const DrawCommand& command = *entry;
        if (command.passKind == DrawPassKind::FrameBufferBind) {
            // Keeps an index, not a pointer, because the list of passes may move as it grows.
            openPasses.push_back(frame.passes.size());
            frame.passes.push_back({.size = command.size, .firstQuad = frame.quads.size()});
            continue;
        }
        if (command.passKind == DrawPassKind::FrameBufferRelease) {
            // A release without an open bind belongs to no pass recorded here.
            if (openPasses.empty())
                continue;
            // Passes nest, so a release closes the one bound last. With a bind after 2 quads and
            // the release after 5, the pass holds quads 2 to 4; those of an inner pass count for
            // the outer one too.
            PoolFramePass& pass = frame.passes[openPasses.back()];
            openPasses.pop_back();
            pass.endQuad = frame.quads.size();
            pass.dest = command.dest;
            pass.flip = command.flip;
            continue;
        }
        if (!command.coords)
            continue;
        const std::vector<float>& vertices = command.coords->getVertices();
        const size_t vertexCount = vertices.size() / 2;
        // Whole quads only: 14 vertices give two, and the last two vertices are left out.
        for (size_t first = 0; first + kVerticesPerQuad <= vertexCount; first += kVerticesPerQuad) {
            PoolFrameRect rect;
            rect.rect = quadRect(vertices, first);
            rect.color = command.state.color;
            // A bare pointer, which does not keep the texture alive; it serves for comparison
            // while the test holds the texture.
            rect.texture = command.state.texture ? command.state.texture.get() : nullptr;
            rect.clip = command.state.clipRect;
            rect.opacity = command.state.opacity;
            rect.transform = command.state.transform;
            rect.composition = command.state.compositionMode;
            rect.shader = command.state.shaderProgram;
            rect.textureId = command.state.textureId;
            frame.quads.push_back(rect);
        }
    }
    return frame;
}

std::vector<PoolFrameRect> recordPoolFrame(const std::function<void()>& draw, DrawPoolType type)
{
    return recordPoolFrameWithPasses(draw, type).quads;
}

std::vector<Rect> rectsOfColor(const std::vector<PoolFrameRect>& frame, const Color& color)
{
    std::vector<Rect> rects;
    for (const PoolFrameRect& entry : frame) {
        if (entry.color == color)
            rects.push_back(entry.rect);
    }
    return rects;
}

void PoolFrameFixture::SetUp()
{
    g_drawPool.init();
    // Ten seconds, so that each test starts from the same clock value.
    g_clock.setCurrentMicros(10'000'000);
}

void PoolFrameFixture::TearDown()
{
    g_drawPool.terminate();
}
