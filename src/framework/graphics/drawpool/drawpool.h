#pragma once

#include "declarations.h"
#include "drawcommand.h"
#include "drawpooltype.h"
#include "framehash.h"
#include "poolstate.h"

#include <framework/core/spinlock.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct DrawMethod;

// The recorded draw calls of one layer of the screen. A recording thread adds
// draws; draws that share a state are merged into one batch of vertices. At
// the end of a recording the frame is published into a double buffer that
// the main thread takes over and replays through the painter.
//
// A pool may render into a frame buffer of its own: it then keeps a hash of
// everything drawn, publishes a frame only when the hash changed (or when its
// refresh delay has passed), and the main thread draws the frame buffer's
// last content to the screen every frame.
//
// Threads: one recording thread at a time does everything below, except what
// is marked main thread. The two meet only at the published lists, the frame
// flag and the published rects, all behind one spin lock; the enabled flag
// and repaint requests are atomics that any thread may set.
//
// NOTE: coords buffers handed out by getCoordsBuffer() return to the pool
// that made them: the pool must outlive them.
class DrawPool
{
public:
    static constexpr size_t kStateCount = 10;
    // How long an unchanged frame drawn with a custom shader waits before it
    // is published again: such shaders change the picture over time.
    static constexpr uint16_t kShaderRefreshDelay = 50;

    enum class Grouping : uint8_t {
        // A draw joins the last command of its list when the states match.
        ListEnd,
        // A draw joins the first command of its state in its list, whatever
        // came between them.
        Always,
    };

    struct Rects
    {
        Rect dest;
        Rect src;
        Rect widget;
    };

    explicit DrawPool(DrawPoolType type);
    ~DrawPool();
    DrawPool(const DrawPool&) = delete;
    DrawPool& operator=(const DrawPool&) = delete;

    // Set-up on the main thread, before the first recording.
    void setRefreshDelay(uint16_t delay) { m_refreshDelay = delay; }
    void setGrouping(Grouping grouping) { m_grouping = grouping; }
    void setAtlas(const TextureAtlasPtr& atlas);
    // The pool renders into this frame buffer from now on (reset-state option on).
    FrameBuffer& createFrameBuffer();

    DrawPoolType getType() const { return m_type; }
    bool isEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    void setEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_relaxed); }
    bool hasFrameBuffer() const { return m_frameBuffer != nullptr; }
    const TextureAtlasPtr& getAtlas() const { return m_atlas; }

    // The current state. With onlyOnce the value holds for the next draw only.
    void setOpacity(float opacity, bool onlyOnce = false);
    void setCompositionMode(CompositionMode mode, bool onlyOnce = false);
    void setBlendEquation(BlendEquation equation, bool onlyOnce = false);
    void setClipRect(const Rect& clipRect, bool onlyOnce = false);
    // Ignored while the painter's replace-colour program is current; a null
    // program clears the action too.
    void setShaderProgram(PainterShaderProgram* program, bool onlyOnce = false, std::function<void()> action = nullptr);
    void resetShaderProgram();
    float getOpacity() const { return currentState().opacity; }
    CompositionMode getCompositionMode() const { return currentState().compositionMode; }
    BlendEquation getBlendEquation() const { return currentState().blendEquation; }
    const Rect& getClipRect() const { return currentState().clipRect; }
    PainterShaderProgram* getShaderProgram() const { return currentState().shaderProgram; }

    // The transform: translations and rotations apply after what it holds.
    void translate(float x, float y);
    void rotate(const Point& center, float radians);
    // A new factor makes the transform a plain scale by it.
    void setScaleFactor(float scale);
    float getScaleFactor() const { return m_scaleFactor; }
    void pushTransformMatrix();
    void popTransformMatrix();
    const Matrix3& getTransformMatrix() const { return currentState().transform; }

    void setDrawOrder(DrawOrder order) { m_drawOrder = order; }
    DrawOrder getDrawOrder() const { return m_drawOrder; }

    // Records one draw at the current draw order. The method's src moves into
    // the atlas when the texture is drawn from there.
    void add(const Color& color, const TexturePtr& texture, DrawMethod& method, const CoordsBufferPtr& coords = nullptr);
    // DrawPoolManager::addTexturedRect into this pool, for callers that hold
    // it already.
    void addTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color);
    // Runs on the main thread when the frame is replayed.
    void addAction(std::function<void()> action);
    // A nested off-screen pass: what is drawn until the matching release goes
    // into a frame buffer of that size, cleared to transparent, which the
    // release then draws onto dest. The colour has no effect.
    void bindFrameBuffer(const Size& size, const Color& color = Color::transparent);
    void releaseFrameBuffer(const Rect& dest, uint8_t flip = 0);
    // Closes the batches recorded so far: later draws start new ones.
    void flush();
    // Restores the values set for one draw only.
    void resetOnceState();
    // A buffer of the pool's free list, which it returns to when dropped.
    CoordsBufferPtr getCoordsBuffer();
    // The current state with the draw's colour and texture.
    PoolState getState(const TexturePtr& texture, const AtlasRegion* region, const Color& color) const;
    // Whether a frame-buffer pool's unchanged frame would be published now.
    bool canRepaint() const;
    FrameHash& getFrameHash() { return m_frameHash; }
    // Any thread: the next recording is published whatever it holds.
    void repaint() { m_repaintRequested.store(true, std::memory_order_release); }

    // The recording of one frame (DrawPoolManager::preDraw).
    void beginRecording(const Rect& dest, const Rect& src);
    void setWidgetRect(const Rect& rect) { m_recordedRects.widget = rect; }
    // Publishes the frame or, when it draws what the last one drew, drops it.
    void endRecording();
    // Drops what was recorded since beginRecording().
    void discardRecording();

    // Any thread: a published frame waits for the main thread.
    bool hasUnconsumedFrame() const;
    // Any thread: the rects of the last recording.
    Rects getPublishedRects() const;

    // Main thread.
    void resizeFrameBuffer(const Size& size);
    // The pool's own frame buffer; null for a pool that draws to the screen.
    const FrameBufferPtr& getOwnFrameBuffer() const { return m_frameBuffer; }
    // The target of the passes at a depth, made on first use.
    const FrameBufferPtr& getFrameBuffer(uint8_t depth);
    // Takes over a published frame; false when none is waiting.
    bool takeFrame();
    // The same, with the rects of the last publication copied in the same
    // hold of the lock, so that they belong to the commands taken.
    bool takeFrame(Rects& rects);
    void replay();
    const std::vector<DrawCommand>& getReplayCommands() const { return m_frontCommands; }
    // Called around drawing the own frame buffer onto the screen.
    void setBeforeDraw(std::function<void()> function) { m_beforeDraw = std::move(function); }
    void setAfterDraw(std::function<void()> function) { m_afterDraw = std::move(function); }
    const std::function<void()>& getBeforeDraw() const { return m_beforeDraw; }
    const std::function<void()>& getAfterDraw() const { return m_afterDraw; }

private:
    // The bits of m_onceFlags.
    static constexpr uint32_t kOnceOpacity = 1;
    static constexpr uint32_t kOnceClipRect = 2;
    static constexpr uint32_t kOnceShader = 4;
    static constexpr uint32_t kOnceCompositionMode = 8;
    static constexpr uint32_t kOnceBlendEquation = 16;

    struct OnceBackup
    {
        float opacity = 1.0f;
        BlendEquation blendEquation = BlendEquation::Add;
        CompositionMode compositionMode = CompositionMode::Normal;
        Rect clipRect;
        PainterShaderProgram* shaderProgram = nullptr;
        std::function<void()> action;
    };

    using CommandList = std::vector<DrawCommand>;

    PoolState& currentState() { return m_states[m_currentState]; }
    const PoolState& currentState() const { return m_states[m_currentState]; }
    bool beginOnce(uint32_t flag);
    uint64_t computeStateHash(const Texture* boundTexture, const Color& color) const;
    static uint64_t computeMethodHash(uint64_t stateHash, const DrawMethod& method);
    CoordsBuffer& pickBatch(uint64_t stateHash, const TexturePtr& texture, const AtlasRegion* region, const Color& color);
    CoordsBuffer& addBatch(CommandList& list, const TexturePtr& texture, const AtlasRegion* region, const Color& color);
    static void appendGeometry(CoordsBuffer& buffer, const DrawMethod& method, const CoordsBufferPtr& coords);
    // Appends the commands to the target, the first one merged into the
    // target's last when both are batches of one state; empties the source.
    static void moveCommands(CommandList& source, CommandList& target);
    // Main thread: a pass's bind and release at replay.
    void replayBind(const DrawCommand& command);
    void replayRelease(const DrawCommand& command);
    void clearBatchMaps();
    uint16_t getEffectiveDelay() const;
    bool shouldPublish() const;
    void publish();
    void discard();
    void recycleCoordsBuffer(CoordsBuffer* buffer);

    std::atomic<bool> m_enabled{true};
    Grouping m_grouping = Grouping::ListEnd;
    int8_t m_frameBufferDepth = -1;
    uint16_t m_refreshDelay = 0;
    uint16_t m_temporaryDelay = 0;
    uint32_t m_onceFlags = 0;
    uint64_t m_passCounter = 0;
    OnceBackup m_once;
    std::array<PoolState, kStateCount> m_states;
    uint8_t m_currentState = 0;
    DrawPoolType m_type;
    DrawOrder m_drawOrder = DrawOrder::First;
    int64_t m_lastRecordingTime = 0;
    FrameHash m_frameHash;
    std::vector<Matrix3> m_transformStack;
    std::vector<FrameBufferPtr> m_frameBuffers;
    std::array<CommandList, kDrawOrderCount> m_orders;
    CommandList m_flushed;
    CommandList m_backCommands;
    CommandList m_frontCommands;
    std::vector<CoordsBuffer*> m_freeCoordsBuffers;
    // One map per draw order: a draw must not leave its list for a batch of
    // the same state in another one.
    std::array<boost::unordered_flat_map<uint64_t, CoordsBuffer*>, kDrawOrderCount> m_batches;
    float m_scaleFactor = 1.0f;
    FrameBufferPtr m_frameBuffer;
    std::function<void()> m_beforeDraw;
    std::function<void()> m_afterDraw;
    TextureAtlasPtr m_atlas;
    bool m_frameReady = false;
    mutable SpinLock m_lock;
    Rects m_recordedRects;
    Rects m_publishedRects;
    std::atomic<bool> m_repaintRequested{false};
    // Taken from m_repaintRequested when a recording begins.
    bool m_publishForced = false;
    // Passes refused because the state stack was full; their releases are skipped.
    uint8_t m_refusedPasses = 0;
};
