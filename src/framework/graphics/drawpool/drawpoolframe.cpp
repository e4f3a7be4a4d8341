// The frame side of a draw pool: beginning and ending a recording, the
// decision to publish or drop it, the hand-over to the main thread and the
// replay there.

#include "drawpool.h"

#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/painter.h>

#include <framework/core/clock.h>

#include <iterator>
#include <mutex>

void DrawPool::beginRecording(const Rect& dest, const Rect& src)
{
    m_recordedRects.dest = dest;
    m_recordedRects.src = src;
    clearBatchMaps();
    // A repaint publishes the frame even when it draws what the last one
    // drew: the frame buffer may have lost that (a resize gives it a new,
    // empty texture).
    m_publishForced = m_repaintRequested.exchange(false, std::memory_order_acquire);
    m_frameHash.reset();
    m_transformStack.clear();
    m_currentState = 0;
    m_frameBufferDepth = -1;
    m_refusedPasses = 0;
    m_onceFlags = 0;
    m_once = OnceBackup{};
    m_states[0] = PoolState{};
    m_drawOrder = DrawOrder::First;
    m_passCounter = 0;
    m_temporaryDelay = 0;
    m_scaleFactor = 1.0f;
}

void DrawPool::endRecording()
{
    if (shouldPublish())
        publish();
    else
        discard();
}

void DrawPool::discardRecording()
{
    discard();
}

uint16_t DrawPool::getEffectiveDelay() const
{
    if (m_temporaryDelay != 0 && (m_refreshDelay == 0 || m_temporaryDelay < m_refreshDelay))
        return m_temporaryDelay;
    return m_refreshDelay;
}

bool DrawPool::shouldPublish() const
{
    if (!m_frameBuffer || m_publishForced || m_frameHash.getPrevious() != m_frameHash.getCurrent())
        return true;
    const uint16_t delay = getEffectiveDelay();
    return delay != 0 && g_clock.millis() - m_lastRecordingTime >= delay;
}

bool DrawPool::canRepaint() const
{
    if (!isEnabled() || hasUnconsumedFrame())
        return false;
    const uint16_t delay = getEffectiveDelay();
    if (delay == 0)
        return false;
    return m_repaintRequested.load(std::memory_order_acquire) || g_clock.millis() - m_lastRecordingTime >= delay;
}

void DrawPool::moveCommands(CommandList& source, CommandList& target)
{
    if (source.empty())
        return;
    // Most pools draw in one order: its list becomes the frame whole, and
    // the frame's spare storage the list's, instead of moving every command.
    if (target.empty()) {
        target.swap(source);
        return;
    }
    auto first = source.begin();
    DrawCommand& last = target.back();
    if (last.coords && first->coords && last.state.hash == first->state.hash) {
        last.coords->append(*first->coords);
        ++first;
    }
    target.insert(target.end(), std::make_move_iterator(first), std::make_move_iterator(source.end()));
    source.clear();
}

void DrawPool::clearBatchMaps()
{
    for (auto& batches : m_batches)
        batches.clear();
}

void DrawPool::flush()
{
    for (CommandList& list : m_orders)
        moveCommands(list, m_flushed);
    clearBatchMaps();
}

void DrawPool::publish()
{
    m_lastRecordingTime = g_clock.millis();
    CommandList frame;
    frame.swap(m_flushed);
    for (CommandList& list : m_orders)
        moveCommands(list, frame);

    CommandList consumed;
    {
        std::lock_guard lock(m_lock);
        m_publishedRects = m_recordedRects;
        // The frame replaced here was replayed already, or never will be;
        // it is destroyed after the lock, so that the main thread never
        // waits for that.
        consumed.swap(m_backCommands);
        m_backCommands.swap(frame);
        m_frameReady = true;
    }
    // Keeps the storage of the list for the next frame.
    consumed.clear();
    m_flushed.swap(consumed);
}

void DrawPool::discard()
{
    for (CommandList& list : m_orders)
        list.clear();
    m_flushed.clear();
    clearBatchMaps();
    std::lock_guard lock(m_lock);
    m_publishedRects = m_recordedRects;
}

bool DrawPool::hasUnconsumedFrame() const
{
    if (!isEnabled())
        return false;
    std::lock_guard lock(m_lock);
    return m_frameReady;
}

DrawPool::Rects DrawPool::getPublishedRects() const
{
    std::lock_guard lock(m_lock);
    return m_publishedRects;
}

void DrawPool::resizeFrameBuffer(const Size& size)
{
    // The recording thread decides by the frame buffer's presence how to
    // record: a pool gets one only while it is set up.
    if (!m_frameBuffer || size.width < 0 || size.height < 0 || !m_frameBuffer->resize(size))
        return;
    m_frameBuffer->prepare({}, {}, Color::transparent);
    repaint();
}

const FrameBufferPtr& DrawPool::getFrameBuffer(uint8_t depth)
{
    while (m_frameBuffers.size() <= depth) {
        auto frameBuffer = std::make_shared<FrameBuffer>();
        frameBuffer->setSmooth(false);
        m_frameBuffers.push_back(std::move(frameBuffer));
    }
    return m_frameBuffers[depth];
}

bool DrawPool::takeFrame()
{
    std::lock_guard lock(m_lock);
    if (!m_frameReady)
        return false;
    m_backCommands.swap(m_frontCommands);
    m_frameReady = false;
    return true;
}

bool DrawPool::takeFrame(Rects& rects)
{
    std::lock_guard lock(m_lock);
    rects = m_publishedRects;
    if (!m_frameReady)
        return false;
    m_backCommands.swap(m_frontCommands);
    m_frameReady = false;
    return true;
}

void DrawPool::replay()
{
    TextureAtlas* atlas = m_atlas.get();
    for (const DrawCommand& command : m_frontCommands) {
        switch (command.passKind) {
        case DrawPassKind::FrameBufferBind: replayBind(command); continue;
        case DrawPassKind::FrameBufferRelease: replayRelease(command); continue;
        case DrawPassKind::Plain: break;
        }
        if (command.action) {
            command.action();
            continue;
        }
        command.state.execute(atlas);
        g_painter->drawCoords(*command.coords);
    }
}

void DrawPool::replayBind(const DrawCommand& command)
{
    PoolState{}.execute(m_atlas.get());
    const FrameBufferPtr& frameBuffer = getFrameBuffer(command.depth);
    frameBuffer->resize(command.size);
    frameBuffer->bind();
}

void DrawPool::replayRelease(const DrawCommand& command)
{
    const FrameBufferPtr& frameBuffer = getFrameBuffer(command.depth);
    frameBuffer->release();
    command.state.execute(m_atlas.get());
    frameBuffer->prepare(command.dest, {}, Color::transparent, static_cast<FrameBuffer::Flip>(command.flip));
    frameBuffer->draw();
}
