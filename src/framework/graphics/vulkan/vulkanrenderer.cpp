/*
 * Turns the commands recorded in the draw pools into vertices and scissored draw ranges for a
 * Vulkan sprite batch. The light pool's frame is dropped; the other fed pools are walked in paint
 * order, and each command opens a framebuffer pass, closes one, or draws triangles. No separate
 * framebuffer is rendered: a pass's geometry is written in local coordinates and moved into place
 * at its release. Texels come from an atlas through m_cache, and when the atlas is full it is
 * reset and the frame is fed once more. States the feeder does not handle are logged once, then
 * drawn without the effect or skipped.
 */
#include "vulkanrenderer.h"

#include "vulkanatlastarget.h"
#include "vulkanspritebatch.h"

#include <framework/core/logger.h>
#include <framework/graphics/drawpool/drawcommand.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/texture.h>

#include <algorithm>
#include <cmath>

namespace {

// Which pools the feeder draws, in order; the light pool is only consumed.
constexpr DrawPoolType kFedPools[] = {DrawPoolType::Map, DrawPoolType::CreatureInformation, DrawPoolType::ForegroundMap, DrawPoolType::ForegroundUI};
// How far an alpha-0 shape may be off the map hole, in pixels, and still be it.
constexpr float kHoleTolerance = 2;

// The whole-pixel rectangle that covers the given edges inside the extent. Near edges are floored
// and far edges ceiled, so partly covered pixels stay in: x from 10.4 to 20.2 gives offset 10 and
// width 21 - 10 = 11. An area outside the extent gives a rectangle of zeros, which draw takes as
// nothing to paint.
VkRect2D scissorOf(float x0, float y0, float x1, float y1, VkExtent2D extent)
{
    const float right = std::min(static_cast<float>(extent.width), x1);
    const float left = std::max(x0, 0.0f);
    const float bottom = std::min(static_cast<float>(extent.height), y1);
    const float top = std::max(y0, 0.0f);
    // The negated form also refuses a NaN left or top edge, for which every comparison is false.
    if (!(right > left) || !(bottom > top))
        return {};
    const float floorLeft = std::floor(left);
    const float floorTop = std::floor(top);
    return {{static_cast<int32_t>(floorLeft), static_cast<int32_t>(floorTop)},
        {static_cast<uint32_t>(std::ceil(right) - floorLeft), static_cast<uint32_t>(std::ceil(bottom) - floorTop)}};
}

// The sums are made in 64 bits because an offset plus a 32-bit extent can pass the 32-bit range.
// Rectangles that only touch count as empty.
VkRect2D intersect(const VkRect2D& a, const VkRect2D& b)
{
    const int64_t left = std::max<int64_t>(a.offset.x, b.offset.x);
    const int64_t top = std::max<int64_t>(a.offset.y, b.offset.y);
    const int64_t right = std::min<int64_t>(int64_t{a.offset.x} + a.extent.width, int64_t{b.offset.x} + b.extent.width);
    const int64_t bottom = std::min<int64_t>(int64_t{a.offset.y} + a.extent.height, int64_t{b.offset.y} + b.extent.height);
    if (right <= left || bottom <= top)
        return {};
    return {{static_cast<int32_t>(left), static_cast<int32_t>(top)}, {static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top)}};
}

bool sameScissor(const VkRect2D& a, const VkRect2D& b)
{
    return a.offset.x == b.offset.x && a.offset.y == b.offset.y && a.extent.width == b.extent.width && a.extent.height == b.extent.height;
}

// Cuts off instead of rounding, so 0.5 gives 127. Values outside 0 to 1 wrap and are not clamped:
// 1.01 becomes 257 and then 1. The step through int64_t keeps the conversion defined for such
// values.
uint8_t byteOf(float channel)
{
    return static_cast<uint8_t>(static_cast<int64_t>(channel * 255.0f) & 0xFF);
}

// How a region's texels map a draw's texture coordinates (texture pixels).
struct TextureMapping
{
    // One over the region's size in texels. An empty region gets 0, so u and v return its minimum
    // and nothing is divided by zero.
    float invWidth = 0;
    float invHeight = 0;
    float du = 0;
    float dv = 0;
    float uMin = 0;
    float vMin = 0;
    // The middle of the region, which untextured draws use for all their corners.
    float centreU = 0;
    float centreV = 0;
    float layer = 0;
    // Where this region starts within the full texture, in texels. It is 0 except for the chunks
    // of a split texture.
    float originX = 0;
    float originY = 0;

    static TextureMapping of(const VulkanAtlasRegion& region, float originX = 0, float originY = 0)
    {
        TextureMapping mapping;
        mapping.invWidth = region.width != 0 ? 1.0f / static_cast<float>(region.width) : 0;
        mapping.invHeight = region.height != 0 ? 1.0f / static_cast<float>(region.height) : 0;
        mapping.du = region.uMax - region.uMin;
        mapping.dv = region.vMax - region.vMin;
        mapping.uMin = region.uMin;
        mapping.vMin = region.vMin;
        mapping.centreU = (region.uMin + region.uMax) / 2;
        mapping.centreV = (region.vMin + region.vMax) / 2;
        mapping.layer = static_cast<float>(region.layer);
        mapping.originX = originX;
        mapping.originY = originY;
        return mapping;
    }

    // Texture pixels to atlas coordinates: in a region 32 wide from 0.25 to 0.5, x = 8 gives 8 /
    // 32 * 0.25 + 0.25 = 0.3125. The clamp keeps a draw from reaching its neighbours in the atlas,
    // so a texture does not repeat: x = 40 gives the right edge, 0.5.
    float u(float x) const { return std::clamp((x - originX) * invWidth, 0.0f, 1.0f) * du + uMin; }
    float v(float y) const { return std::clamp((y - originY) * invHeight, 0.0f, 1.0f) * dv + vMin; }
};

// A point of a triangle being clipped.
struct ClipPoint
{
    float x, y, u, v;
};

enum class Axis {
    X,
    Y
};

// One side of a line parallel to an axis. Points on the line count as inside, whichever side is
// kept.
struct HalfPlane
{
    Axis axis;
    float value;
    bool keepBelow; // keeps coordinate <= value, else >= value
};

// Walks the closed outline once, keeps the points inside and adds a new point, with interpolated u
// and v, wherever an edge changes sides. The corner order is kept, so the result can go through
// the next plane. An empty polygon stays empty.
std::vector<ClipPoint> clipAgainst(const std::vector<ClipPoint>& polygon, const HalfPlane& plane)
{
    const auto coordinate = [&plane](const ClipPoint& p) { return plane.axis == Axis::X ? p.x : p.y; };
    const auto inside = [&](const ClipPoint& p) { return plane.keepBelow ? coordinate(p) <= plane.value : coordinate(p) >= plane.value; };
    std::vector<ClipPoint> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const ClipPoint& start = polygon[i];
        const ClipPoint& end = polygon[(i + 1) % polygon.size()];
        if (inside(start))
            kept.push_back(start);
        if (inside(start) != inside(end)) {
            // One end is inside and the other is not, so their coordinates differ and the divisor
            // is not 0. An edge from 0 to 10 cut at 4 gives t = 0.4.
            const float t = (plane.value - coordinate(start)) / (coordinate(end) - coordinate(start));
            kept.push_back({start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t, start.u + (end.u - start.u) * t,
                start.v + (end.v - start.v) * t});
        }
    }
    return kept;
}

// The triangle cut to the half-planes, written as a fan.
void clipTriangle(const SpriteVertex* triangle, const std::vector<HalfPlane>& planes, std::vector<SpriteVertex>& out)
{
    std::vector<ClipPoint> polygon;
    for (int i = 0; i < 3; ++i)
        polygon.push_back({triangle[i].x, triangle[i].y, triangle[i].u, triangle[i].v});
    for (const HalfPlane& plane : planes) {
        // Fewer than three points enclose no area, so the remaining planes have nothing to cut.
        if (polygon.size() < 3)
            break;
        polygon = clipAgainst(polygon, plane);
    }
    if (polygon.size() < 3)
        return;
    const auto vertex = [&triangle](const ClipPoint& p) {
        // Colour and layer come from the first corner: draw gives all three corners of a triangle
        // the same ones, so only position and texture coordinate change.
        SpriteVertex v = triangle[0];
        v.x = p.x;
        v.y = p.y;
        v.u = p.u;
        v.v = p.v;
        return v;
    };
    // A polygon of n points becomes n - 2 triangles around point 0; four points give 0-1-2 and
    // 0-2-3.
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        out.push_back(vertex(polygon[0]));
        out.push_back(vertex(polygon[i]));
        out.push_back(vertex(polygon[i + 1]));
    }
}

}

// The state of one pool's walk, set up by feedPool and passed to draw and releasePass. It refers
// to the lists, the atlas and the pool, so it must not outlive that call.
struct VulkanRenderer::PoolWalk
{
    SpriteFrameLists& lists;
    VulkanAtlasTarget& atlas;
    DrawPool& pool;
    VkExtent2D extent;
    DrawPool::Rects rects;
    // Takes pool coordinates to framebuffer pixels. feedPool changes it only for a pool with a
    // framebuffer and usable rectangles.
    PoolMapping mapping;
    VkRect2D poolScissor{};
    // Index of the pool's first vertex in the shared list; punchHole leaves all earlier vertices
    // uncut.
    uint32_t poolStart = 0;
    // A stack of the open binds, innermost last. While it is empty, draws go straight into the
    // frame.
    std::vector<FramebufferPass> passes;
    // Scratch of one draw's positions, mapped to framebuffer pixels.
    std::vector<float> positions;
};

VulkanRenderer& VulkanRenderer::instance()
{
    static VulkanRenderer renderer;
    return renderer;
}

// Each Report must be a bit of its own, since m_reported gathers them with |=. The call itself
// marks the report as made, so in a condition it belongs after the other tests.
bool VulkanRenderer::firstTime(Report report)
{
    const bool first = (m_reported & report) == 0;
    m_reported |= report;
    return first;
}

// Takes and drops the pending frame of each existing pool, so that nothing is drawn from them.
void VulkanRenderer::discardPools()
{
    for (uint8_t type = 0; type < kDrawPoolCount; ++type) {
        if (DrawPool* pool = g_drawPool.get(static_cast<DrawPoolType>(type)))
            discardPool(*pool);
    }
}

void VulkanRenderer::discardPool(DrawPool& pool)
{
    (void)pool.takeFrame();
}

void VulkanRenderer::feed(VulkanSpriteBatch& batch, VkExtent2D extent)
{
    // Leaves before any frame is taken from the pools.
    if (!batch.isReady())
        return;
    // Indexed by pool type; an entry may be null, and the feed below skips it.
    Pools pools{};
    for (uint8_t type = 0; type < kDrawPoolCount; ++type)
        pools[type] = g_drawPool.get(static_cast<DrawPoolType>(type));
    feed(batch.getLists(), batch.getAtlas(), pools, extent);
}

void VulkanRenderer::feed(SpriteFrameLists& lists, VulkanAtlasTarget& atlas, const Pools& pools, VkExtent2D extent)
{
    if (extent.width == 0 || extent.height == 0)
        return;
    // Taken once and outside feedPools, so a second pass over the frame does not take it again.
    if (DrawPool* light = pools[static_cast<size_t>(DrawPoolType::Light)])
        discardPool(*light);
    bool fed = feedPools(lists, atlas, pools, extent);
    // NOTE: nothing is evicted from the atlas: once it is full, it and the
    // cache start again, and the frame is fed once more.
    if (atlas.isFull() && atlas.reset()) {
        // The cached regions describe places in the atlas as it was before the reset, so they must
        // go before the frame is fed again. There is one retry only: a frame that overflows a
        // fresh atlas too is kept as far as it got.
        m_cache.clear();
        fed = feedPools(lists, atlas, pools, extent);
    }
    // Without their pixels the regions would show wrong texels, so the lists are emptied and the
    // whole frame is dropped. The warning comes once, the clearing each time.
    if (!fed) {
        if (firstTime(UploadFailure))
            g_logger.warning("[vulkan] feeder: the atlas failed to upload pixels ({}) - frame abandoned", atlas.getLastError());
        lists.clear();
    }
}

// The pools go into one list one after another, so later ones paint over earlier ones. The flush
// stands at the end because the draws bring textures into the atlas as they meet them, and its
// answer decides whether the frame can be shown.
bool VulkanRenderer::feedPools(SpriteFrameLists& lists, VulkanAtlasTarget& atlas, const Pools& pools, VkExtent2D extent)
{
    lists.begin(extent);
    for (DrawPoolType type : kFedPools) {
        if (DrawPool* pool = pools[static_cast<size_t>(type)])
            feedPool(lists, atlas, *pool, extent);
    }
    return atlas.flush();
}

void VulkanRenderer::feedPool(SpriteFrameLists& lists, VulkanAtlasTarget& atlas, DrawPool& pool, VkExtent2D extent)
{
    // Tested before takeFrame, so a disabled pool keeps its frame.
    if (!pool.isEnabled())
        return;
    // The pool scissor starts as the full frame and is narrowed below only for a pool with a
    // framebuffer.
    PoolWalk walk{lists, atlas, pool, extent, {}, {}, {{0, 0}, extent}, 0, {}, {}};
    (void)pool.takeFrame(walk.rects);

    const Rect& dest = walk.rects.dest;
    // Such a pool is meant to be shown as a picture cut from source and stretched to dest. As no
    // picture is made here, the same stretch is applied to the vertices.
    if (pool.hasFrameBuffer() && dest.isValid()) {
        Rect source = walk.rects.src;
        const FrameBufferPtr& frameBuffer = pool.getOwnFrameBuffer();
        // Without a valid source rectangle the whole texture of the pool's own framebuffer is the
        // source.
        if (!source.isValid() && frameBuffer && frameBuffer->getTexture())
            source = Rect(0, 0, frameBuffer->getTexture()->getWidth(), frameBuffer->getTexture()->getHeight());
        if (source.isValid() && source.width() > 0 && source.height() > 0) {
            // With a source from x1 = 32, 480 wide, shown from x1 = 100, 960 wide, sx is 2 and ox
            // is 100 - 32 * 2 = 36, so pool x 32 lands on 32 * 2 + 36 = 100.
            walk.mapping.sx = static_cast<float>(dest.width()) / static_cast<float>(source.width());
            walk.mapping.sy = static_cast<float>(dest.height()) / static_cast<float>(source.height());
            walk.mapping.ox = static_cast<float>(dest.x1) - static_cast<float>(source.x1) * walk.mapping.sx;
            walk.mapping.oy = static_cast<float>(dest.y1) - static_cast<float>(source.y1) * walk.mapping.sy;
        }
        // x2 and y2 name the last pixel inside the rectangle, so + 1 gives its outer edge.
        walk.poolScissor = scissorOf(static_cast<float>(dest.x1), static_cast<float>(dest.y1), static_cast<float>(dest.x2 + 1),
            static_cast<float>(dest.y2 + 1), extent);
    }

    // Noted before the first command, so that a hole in this pool cannot cut what earlier pools
    // have drawn.
    walk.poolStart = static_cast<uint32_t>(lists.vertices.size());
    for (const DrawCommand& command : pool.getReplayCommands()) {
        switch (command.passKind) {
        case DrawPassKind::FrameBufferBind:
            // Only notes where the pass's vertices begin and how large it is; the release does the
            // moving.
            walk.passes.push_back({static_cast<uint32_t>(lists.vertices.size()), static_cast<float>(command.size.width),
                static_cast<float>(command.size.height)});
            break;
        case DrawPassKind::FrameBufferRelease: releasePass(walk, command); break;
        case DrawPassKind::Plain: draw(walk, command); break;
        }
    }
    if (!walk.passes.empty() && firstTime(FramebufferLeftOpen))
        g_logger.warning("[vulkan] feeder: framebuffer bind without release in pool {} - geometry left in local coordinates",
            static_cast<int>(pool.getType()));
}

// Closes the innermost pass and moves every vertex added since its bind, those of passes nested in
// it included, into the space around it. The steps are flip, scale, shift and then, for the
// outermost pass, the pool mapping. Texture coordinates stay as they are.
void VulkanRenderer::releasePass(PoolWalk& walk, const DrawCommand& command)
{
    // A release without a bind has no geometry to move and is ignored.
    if (walk.passes.empty())
        return;
    const FramebufferPass pass = walk.passes.back();
    walk.passes.pop_back();
    // Without a valid destination the pass lands at (0, 0) in its own size, which makes both
    // scales 1.
    const Rect dest = command.dest.isValid() ? command.dest
                                             : Rect(0, 0, static_cast<int>(pass.width), static_cast<int>(pass.height));
    const float scaleX = pass.width > 0 ? static_cast<float>(dest.width()) / pass.width : 1.0f;
    const float scaleY = pass.height > 0 ? static_cast<float>(dest.height()) / pass.height : 1.0f;
    const float opacity = std::clamp(command.opacity, 0.0f, 1.0f);
    // Read after the pop, so it is true when no pass is left around this one. An inner pass must
    // not apply the pool mapping, as the outer release would then apply it a second time.
    const bool outermost = walk.passes.empty();
    std::vector<SpriteVertex>& vertices = walk.lists.vertices;
    for (size_t i = pass.vertexStart; i < vertices.size(); ++i) {
        SpriteVertex& vertex = vertices[i];
        // Mirrors within the pass's own size and so has to come before the scaling: in a pass 64
        // wide, x = 10 becomes 54. A value of 1 mirrors x, 2 mirrors y, and others change nothing.
        if (command.flip == 1)
            vertex.x = pass.width - vertex.x;
        else if (command.flip == 2)
            vertex.y = pass.height - vertex.y;
        vertex.x = vertex.x * scaleX + static_cast<float>(dest.x1);
        vertex.y = vertex.y * scaleY + static_cast<float>(dest.y1);
        if (outermost) {
            vertex.x = walk.mapping.mapX(vertex.x);
            vertex.y = walk.mapping.mapY(vertex.y);
        }
        // Nested passes multiply: alpha 255 under two opacities of 0.5 becomes 127 and then 63,
        // cut off each time.
        if (opacity < 1)
            vertex.a = static_cast<uint8_t>(static_cast<float>(vertex.a) * opacity);
    }
}

// Converts one plain command. Positions come first, then the map hole, the texels, the pipeline
// and the scissor; vertices are allocated last, so an early return adds none.
void VulkanRenderer::draw(PoolWalk& walk, const DrawCommand& command)
{
    if (command.action || !command.coords)
        return;
    const PoolState& state = command.state;
    if (state.shaderProgram && firstTime(ShaderPrograms))
        g_logger.info("[vulkan] feeder: painter shader programs are ignored in stage 4 (drawing without the effect)");
    const float opacity = std::clamp(state.opacity, 0.0f, 1.0f);
    // Lets draws with the identity matrix skip the multiplication below.
    const bool transformed = state.transform.hash() != Matrix3::kIdentity.hash();

    const CoordsBuffer& coords = *command.coords;
    const bool textured = state.texture && !coords.getTextureCoords().empty();
    size_t count = static_cast<size_t>(coords.getVertexCount());
    // Texture coordinates are two floats per vertex. The shorter array sets the count, so the
    // loops do not read past either one.
    if (textured)
        count = std::min(count, coords.getTextureCoords().size() / 2);
    // Rounded down to whole triangles, as 8 vertices give 8 / 3 * 3 = 6. The chunk choice below
    // reads three corners at a time and relies on this.
    const uint32_t vertexCount = static_cast<uint32_t>(count / 3 * 3);
    if (vertexCount == 0)
        return;
    const uint8_t alpha = static_cast<uint8_t>(static_cast<float>(byteOf(state.color.aF())) * opacity);

    // Positions in framebuffer (or pass) pixels; a non-finite one skips the draw.
    const bool inPass = !walk.passes.empty();
    const float* source = coords.getVertexArray();
    const auto& m = state.transform;
    walk.positions.resize(size_t{vertexCount} * 2);
    // The bounds are taken before the pool mapping, since the hole rectangle they are compared
    // with is in pool coordinates too.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        float x = source[i * 2];
        float y = source[i * 2 + 1];
        if (transformed) {
            // The translation sits in m[6] and m[7]. The new x waits in tx because the line for y
            // still needs the old one.
            const float tx = x * m[0] + y * m[3] + m[6];
            y = x * m[1] + y * m[4] + m[7];
            x = tx;
        }
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        // Positions inside a pass stay local, and the outermost releasePass applies the mapping
        // later.
        walk.positions[size_t{i} * 2] = inPass ? x : walk.mapping.mapX(x);
        walk.positions[size_t{i} * 2 + 1] = inPass ? y : walk.mapping.mapY(y);
    }

    // The map hole: an untextured alpha-0 shape of a frame-buffer pool.
    if (walk.pool.hasFrameBuffer() && !inPass && !state.texture && alpha == 0 && state.textureId == 0) {
        const Rect& hole = walk.rects.widget;
        if (hole.isValid() && std::abs(minX - static_cast<float>(hole.x1)) <= kHoleTolerance &&
            std::abs(minY - static_cast<float>(hole.y1)) <= kHoleTolerance &&
            std::abs(maxX - static_cast<float>(hole.x2 + 1)) <= kHoleTolerance &&
            std::abs(maxY - static_cast<float>(hole.y2 + 1)) <= kHoleTolerance) {
            // The vertices already in the list are in framebuffer pixels, so the corners are
            // mapped before the cut.
            punchHole(walk.lists, walk.poolStart, walk.mapping.mapX(minX), walk.mapping.mapY(minY), walk.mapping.mapX(maxX),
                walk.mapping.mapY(maxY));
        } else if (firstTime(AlphaZeroShape)) {
            g_logger.info("[vulkan] feeder: ignored a non-map alpha-0 shape {}x{} at ({},{}) - registered map hole is {}x{} at ({},{})",
                static_cast<int>(maxX - minX), static_cast<int>(maxY - minY), static_cast<int>(minX), static_cast<int>(minY), hole.width(),
                hole.height(), hole.x1, hole.y1);
        }
        // An alpha-0 shape that is not the hole is dropped as well.
        return;
    }

    // The texels.
    ResolvedTexture resolved;
    const VulkanAtlasRegion* white = nullptr;
    if (textured) {
        // The answer is one region, or a table of chunks for a split texture. With neither there
        // are no texels, and the draw is skipped.
        resolved = m_cache.resolve(walk.atlas, *state.texture);
        if (!resolved.region && !resolved.chunks)
            return;
    } else if (state.textureId != 0 && !state.texture) {
        if (firstTime(GlTextureId))
            g_logger.warning("[vulkan] feeder: object with only a GL textureId ({}) - skipping", state.textureId);
        return;
    } else {
        // Shapes without a texture or without texture coordinates sample the atlas too, at a white
        // region, so they can share draw ranges with textured ones.
        white = m_cache.whiteTexel(walk.atlas);
        if (!white)
            return;
    }

    // Only Multiply has a pipeline of its own here; other modes fall back to Normal.
    SpritePipeline pipeline = SpritePipeline::Normal;
    if (state.compositionMode == CompositionMode::Multiply) {
        pipeline = SpritePipeline::Multiply;
    } else if (state.compositionMode != CompositionMode::Normal && firstTime(BlendMode)) {
        g_logger.info("[vulkan] feeder: blend mode {} drawn as NORMAL (stage 4)", static_cast<int>(state.compositionMode));
    }
    if (state.blendEquation != BlendEquation::Add && firstTime(BlendEquations))
        g_logger.info("[vulkan] feeder: blend equation {:#x} drawn as add (stage 4)", static_cast<uint32_t>(state.blendEquation));
    // Set before the scissor is handled, because a new range takes its pipeline from the last one.
    walk.lists.setPipeline(pipeline);

    if (!inPass) {
        VkRect2D scissor = walk.poolScissor;
        const Rect& clip = state.clipRect;
        // The clip rectangle is in pool coordinates, so it is mapped first and then cut with the
        // pool's scissor; it can only narrow it.
        if (clip.isValid()) {
            const PoolMapping& map = walk.mapping;
            scissor = intersect(scissor,
                scissorOf(map.mapX(static_cast<float>(clip.x1)), map.mapY(static_cast<float>(clip.y1)), map.mapX(static_cast<float>(clip.x2 + 1)),
                    map.mapY(static_cast<float>(clip.y2 + 1)), walk.extent));
        }
        if (scissor.extent.width == 0 || scissor.extent.height == 0)
            return;
        SpriteDrawRange& last = walk.lists.drawRanges.back();
        // A range without vertices simply takes the new scissor. Otherwise a new one begins where
        // the last ends: first 30 with count 12 is followed by first 42.
        if (!sameScissor(last.scissor, scissor)) {
            if (last.vertexCount == 0)
                last.scissor = scissor;
            else
                walk.lists.drawRanges.push_back({last.firstVertex + last.vertexCount, 0, scissor, last.pipeline});
        }
    }

    // Null means that the vertex limit was reached; this draw is left out, and the walk goes on
    // with the next command.
    SpriteVertex* out = walk.lists.allocVertices(vertexCount);
    if (!out) {
        if (firstTime(VertexLimit))
            g_logger.warning("[vulkan] feeder: batch vertex limit exceeded - part of the frame truncated");
        return;
    }
    const uint8_t red = byteOf(state.color.rF());
    const uint8_t green = byteOf(state.color.gF());
    const uint8_t blue = byteOf(state.color.bF());
    const float* texCoords = coords.getTextureCoordArray();
    // Serves the whole draw, except with chunks, where it is replaced at the first corner of each
    // triangle.
    TextureMapping mapping = resolved.region ? TextureMapping::of(*resolved.region) : TextureMapping::of(white ? *white : VulkanAtlasRegion{});
    for (uint32_t i = 0; i < vertexCount; ++i) {
        // A triangle can use only one region, so its centre picks the chunk. With chunks of 1024
        // and at least two columns, a centre at (1500, 200) gives column 1, row 0 and the origin
        // (1024, 0). Corners beyond that chunk are clamped to its edge.
        if (resolved.chunks && i % 3 == 0) {
            const BigTextureChunks& chunks = *resolved.chunks;
            const float cx = (texCoords[i * 2] + texCoords[i * 2 + 2] + texCoords[i * 2 + 4]) * 0.33333334f;
            const float cy = (texCoords[i * 2 + 1] + texCoords[i * 2 + 3] + texCoords[i * 2 + 5]) * 0.33333334f;
            // A negative centre counts as 0 and one past the end takes the last column, so the
            // index stays inside the table; rows work the same way.
            const uint32_t column = std::min(static_cast<uint32_t>(std::max(0.0f, cx)) / chunks.chunkSize, chunks.columns - 1);
            const uint32_t row = std::min(static_cast<uint32_t>(std::max(0.0f, cy)) / chunks.chunkSize, chunks.rows - 1);
            mapping = TextureMapping::of(chunks.regions[size_t{row} * chunks.columns + column], static_cast<float>(chunks.chunkSize * column),
                static_cast<float>(chunks.chunkSize * row));
        }
        SpriteVertex& vertex = out[i];
        vertex.x = walk.positions[size_t{i} * 2];
        vertex.y = walk.positions[size_t{i} * 2 + 1];
        if (textured) {
            vertex.u = mapping.u(texCoords[i * 2]);
            vertex.v = mapping.v(texCoords[i * 2 + 1]);
        } else {
            // All corners share one coordinate, so the texel is the same over the whole shape.
            vertex.u = mapping.centreU;
            vertex.v = mapping.centreV;
        }
        vertex.layer = mapping.layer;
        vertex.r = red;
        vertex.g = green;
        vertex.b = blue;
        vertex.a = alpha;
    }
}

// Cuts a rectangle out of what this pool has drawn so far, which uncovers what earlier pools put
// there. The vertex list is rebuilt, and each range gets its new start and count.
void VulkanRenderer::punchHole(SpriteFrameLists& lists, uint32_t fromVertex, float x0, float y0, float x1, float y1)
{
    if (x1 <= x0 || y1 <= y0 || lists.drawRanges.empty() || lists.vertices.size() <= fromVertex)
        return;
    // Four pieces around the hole that meet but do not overlap: left and right take the full
    // height, top and bottom only the strip between x0 and x1. Overlapping pieces would blend
    // translucent texels twice.
    const std::vector<HalfPlane> left = {{Axis::X, x0, true}};
    const std::vector<HalfPlane> right = {{Axis::X, x1, false}};
    const std::vector<HalfPlane> top = {{Axis::X, x0, false}, {Axis::X, x1, true}, {Axis::Y, y0, true}};
    const std::vector<HalfPlane> bottom = {{Axis::X, x0, false}, {Axis::X, x1, true}, {Axis::Y, y1, false}};
    std::vector<SpriteVertex> kept;
    kept.reserve(lists.vertices.size());
    for (SpriteDrawRange& range : lists.drawRanges) {
        const size_t start = kept.size();
        // Still the old numbering: the range is renumbered only after its triangles have been read
        // from the old list.
        const uint32_t end = std::min<uint32_t>(range.firstVertex + range.vertexCount, static_cast<uint32_t>(lists.vertices.size()));
        for (uint32_t first = range.firstVertex; first + 3 <= end; first += 3) {
            const SpriteVertex* triangle = &lists.vertices[first];
            const float minX = std::min({triangle[0].x, triangle[1].x, triangle[2].x});
            const float maxX = std::max({triangle[0].x, triangle[1].x, triangle[2].x});
            const float minY = std::min({triangle[0].y, triangle[1].y, triangle[2].y});
            const float maxY = std::max({triangle[0].y, triangle[1].y, triangle[2].y});
            // Triangles from before this pool, or whose bounding box misses or only touches the
            // hole, are copied unchanged.
            if (first < fromVertex || maxX <= x0 || minX >= x1 || maxY <= y0 || minY >= y1) {
                kept.insert(kept.end(), triangle, triangle + 3);
            } else if (minX >= x0 && maxX <= x1 && minY >= y0 && maxY <= y1) {
                // The box lies fully within the hole, so nothing of the triangle is kept.
                continue;
            } else {
                // Each of the four cuts starts from the original triangle, not from what the last
                // one left. If the triangle misses the hole although its box does not, the pieces
                // together still cover all of it.
                for (const auto* planes : {&left, &right, &top, &bottom})
                    clipTriangle(triangle, *planes, kept);
            }
        }
        // A range that lost all its triangles stays in the list with a count of 0, so the order of
        // ranges holds and draw still finds a last one to extend.
        range.firstVertex = static_cast<uint32_t>(start);
        range.vertexCount = static_cast<uint32_t>(kept.size() - start);
    }
    lists.vertices = std::move(kept);
}
