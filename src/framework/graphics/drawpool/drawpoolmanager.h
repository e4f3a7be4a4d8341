#pragma once

#include "declarations.h"
#include "drawpooltype.h"
#include <framework/graphics/gl/matrix.h>

#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class DrawPool;
struct DrawMethod;

// The owner of the five draw pools (g_drawPool). Each thread that records
// has a current pool, set by preDraw() for the time of one recording; the add
// operations below draw into it, so the map, the light, the foreground map
// and the interface can be recorded by different threads at once. The main
// thread composes the screen from what the pools last published, through the
// screen shader when one is set.
//
// An add made on a thread that records no pool is dropped, with one error
// line per thread.
class DrawPoolManager
{
public:
    static constexpr uint16_t kDefaultSpriteSize = 32;

    DrawPoolManager();
    ~DrawPoolManager();
    DrawPoolManager(const DrawPoolManager&) = delete;
    DrawPoolManager& operator=(const DrawPoolManager&) = delete;

    // Main thread, once the graphics context and the atlases (g_atlas) exist:
    // builds the five pools with their settings.
    void init();
    // Releases the screen frame buffer and the screen shader, then the pools.
    void terminate();

    // Null before init() and after terminate().
    DrawPool* get(DrawPoolType type) const
    {
        const auto index = static_cast<size_t>(type);
        return index < kDrawPoolCount ? m_pools[index].get() : nullptr;
    }
    // The pool the calling thread records; null outside a recording. Inline:
    // every part of every widget asks for it while the interface is drawn.
    DrawPool* getCurrentPool() const { return get(s_currentType); }
    DrawPoolType getCurrentType() const { return s_currentType; }

    // Records one frame of the pool on the calling thread: f draws, then
    // afterDraw. A pool with a frame buffer draws it onto dest from src and
    // clears it to the clear colour before each replay.
    void preDraw(DrawPoolType type, const std::function<void()>& f, const std::function<void()>& afterDraw = nullptr, const Rect& dest = {},
        const Rect& src = {}, const Color& clearColor = Color::transparent);

    // Runs f with the pool as the calling thread's current pool, recording
    // nothing itself: for work that positions what a recording draws later.
    void runWithCurrentPool(DrawPoolType type, const std::function<void()>& f);

    // Into the current pool. Invalid geometry draws nothing but still ends
    // the values set for one draw.
    void addTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color = Color::white);
    // The whole texture at its own size, in white.
    void addTexturedPos(const TexturePtr& texture, int x, int y);
    void addFilledRect(const Rect& dest, const Color& color = Color::white);
    void addFilledTriangle(const Point& a, const Point& b, const Point& c, const Color& color = Color::white);
    void addBoundingRect(const Rect& dest, const Color& color = Color::white, uint16_t innerLineWidth = 1);
    void addTexturedCoordsBuffer(const TexturePtr& texture, const CoordsBufferPtr& coords, const Color& color = Color::white);
    // The current pool's transform rotated around the point.
    void rotate(const Point& center, float radians);

    // Any thread: the pool's next recording is published whatever it holds.
    void repaint(DrawPoolType type);
    // Any thread: the pool is enabled and holds a frame the main thread has not replayed.
    bool hasUnconsumedFrame(DrawPoolType type) const;

    // Main thread: composes one screen frame from the pools, in type order.
    void draw();
    // Main thread: takes over the pool's published frame and replays it.
    void drawPool(DrawPoolType type);

    // "map=" and the map pool's atlas statistics, " | fg=" and the
    // foreground UI pool's; "disabled" for a pool without an atlas.
    std::string getStats() const;

    uint16_t getSpriteSize() const { return m_spriteSize; }
    void setSpriteSize(uint16_t size) { m_spriteSize = size; }

    // Main thread; null until a frame was drawn with a screen shader.
    const FrameBufferPtr& getScreenFrameBuffer() const { return m_screenFrameBuffer; }

private:
    // Sets the calling thread's current pool for one recording, and resets
    // it when the recording ends, by return or by throw.
    class CurrentPoolScope;

    // NOTE: constinit, so that the inline readers above reach it directly
    // instead of through the thread-local initialisation wrapper.
    static constinit thread_local DrawPoolType s_currentType;

    // The current pool, or null with the error of a draw outside a recording.
    DrawPool* recordingPool() const;
    void add(const Color& color, const TexturePtr& texture, DrawMethod& method, const CoordsBufferPtr& coords = nullptr);
    void resetOnceState() const;
    void updateProjection();
    bool beginScreenPass(const PainterShaderProgramPtr& shader);
    void endScreenPass(const PainterShaderProgramPtr& shader);

    std::array<std::unique_ptr<DrawPool>, kDrawPoolCount> m_pools;
    Size m_size;
    Matrix3 m_projection;
    FrameBufferPtr m_screenFrameBuffer;
    uint16_t m_spriteSize = kDefaultSpriteSize;
};

extern DrawPoolManager g_drawPool;
