#pragma once

#include "spriteframelists.h"
#include "vulkantexturecache.h"

#include <framework/core/rect.h>

#include <array>
#include <cstdint>

class DrawPool;
struct DrawCommand;
class VulkanAtlasTarget;
class VulkanSpriteBatch;

// The draw-pool feeder: once per frame, on the main thread, it takes the
// newest published frame of the map, creature-information, foreground-map
// and interface pools and turns their draws into atlas-textured triangles of
// the sprite batch's frame lists, in ranges of pipeline and scissor, with
// the frame-buffer passes flattened, the map hole punched and every texel
// put into the atlas (the texture cache). What only OpenGL ES can draw is
// reported once and drawn more simply, or skipped. The process has one.
//
// The pool's lock is held only to take its frame.
class VulkanRenderer
{
public:
    using Pools = std::array<DrawPool*, 5>;

    static VulkanRenderer& instance();

    // The backend's batch and swap-chain extent, from g_drawPool's pools.
    void feed(VulkanSpriteBatch& batch, VkExtent2D extent);
    // The same on given lists, atlas and pools.
    void feed(SpriteFrameLists& lists, VulkanAtlasTarget& atlas, const Pools& pools, VkExtent2D extent);
    // Takes the published frame of every pool without drawing it, so that
    // the logic thread can record the next; for frames that nothing can draw.
    void discardPools();
    // The same for one pool, enabled or not.
    static void discardPool(DrawPool& pool);
    // Removes what the lists hold from fromVertex on inside the rectangle
    // (framebuffer pixels): triangles inside go, those across it are cut.
    static void punchHole(SpriteFrameLists& lists, uint32_t fromVertex, float x0, float y0, float x1, float y1);

    VulkanTextureCache& getTextureCache() { return m_cache; }

private:
    // How a pool's coordinates reach framebuffer pixels.
    struct PoolMapping
    {
        float sx = 1;
        float sy = 1;
        float ox = 0;
        float oy = 0;
        float mapX(float x) const { return x * sx + ox; }
        float mapY(float y) const { return y * sy + oy; }
    };
    struct FramebufferPass
    {
        uint32_t vertexStart = 0;
        float width = 0;
        float height = 0;
    };
    struct PoolWalk;

    // Once-only reports.
    enum Report : uint32_t {
        ShaderPrograms = 1u << 0,
        GlTextureId = 1u << 1,
        AlphaZeroShape = 1u << 2,
        VertexLimit = 1u << 3,
        BlendMode = 1u << 4,
        UploadFailure = 1u << 5,
        FramebufferLeftOpen = 1u << 6,
        BlendEquations = 1u << 7,
    };
    bool firstTime(Report report);

    bool feedPools(SpriteFrameLists& lists, VulkanAtlasTarget& atlas, const Pools& pools, VkExtent2D extent);
    void feedPool(SpriteFrameLists& lists, VulkanAtlasTarget& atlas, DrawPool& pool, VkExtent2D extent);
    void releasePass(PoolWalk& walk, const DrawCommand& command);
    void draw(PoolWalk& walk, const DrawCommand& command);

    VulkanTextureCache m_cache;
    uint32_t m_reported = 0;
};
