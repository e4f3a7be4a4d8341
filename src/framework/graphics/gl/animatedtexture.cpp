/*
 * Plays a list of frame textures by lending the GL name of the current one to the animation.
 * update() moves the shared position by the clock, copies the name and asks for a repaint, while
 * getTextureAt() works on a position and timer held by the caller. Settings are noted on the
 * animation at once and reach the frames through events on the main thread.
 */
#include "animatedtexture.h"

#include "texturedrawtarget.h"

#include <framework/core/clock.h>
#include <framework/core/timer.h>
#include <framework/events/eventdispatcher.h>

#include <algorithm>
#include <memory>

AnimatedTexture::AnimatedTexture(
    const Size& size, const std::vector<ImagePtr>& images, const std::vector<uint16_t>& durations, uint32_t loopCount)
{
    if (!setupSize(size))
        return;
    // Frames and durations are cut to the same count, so one index is valid for both: 5 images
    // with 3 durations give 3 frames.
    const size_t frameCount = std::min(images.size(), durations.size());
    m_frames.reserve(frameCount);
    for (size_t frame = 0; frame < frameCount; ++frame)
        m_frames.push_back(std::make_shared<Texture>(images[frame], MipmapChain::None));
    setFlag(kHardwareMipmaps, false);
    m_durations.assign(durations.begin(), durations.begin() + static_cast<std::ptrdiff_t>(frameCount));
    m_loopCount = loopCount;
    m_frameStart.store(g_clock.millis(), std::memory_order_relaxed);
}

AnimatedTexture::~AnimatedTexture()
{
    // The name is the frame's: the frame deletes it, not the base class.
    mirrorGlName(0);
}

void AnimatedTexture::update()
{
    if (m_frames.empty() || isFinished())
        return;
    // A name of 0 means no frame was shown yet, so the first update shows the current frame
    // without waiting or advancing.
    if (getGlName() != 0) {
        const uint32_t current = getCurrentFrame();
        if (g_clock.millis() - m_frameStart.load(std::memory_order_relaxed) < m_durations[current])
            return;
        advanceFrame();
    }
    mirrorGlName(m_frames[getCurrentFrame()]->getGlName());
    requestRepaint();
}

// Plays are counted when the position wraps to 0. With 3 frames and a loop count of 2, the first
// wrap makes 1 play and the second makes 2, which finishes the animation resting on frame 0. A
// loop count of 0 skips the counting, so it never finishes.
void AnimatedTexture::advanceFrame()
{
    m_frameStart.store(g_clock.millis(), std::memory_order_relaxed);
    m_finished.store(false, std::memory_order_relaxed);
    uint32_t next = getCurrentFrame() + 1;
    if (next >= m_frames.size()) {
        next = 0;
        if (m_loopCount != 0) {
            const int plays = m_plays.fetch_add(1, std::memory_order_relaxed) + 1;
            if (static_cast<uint32_t>(plays) == m_loopCount)
                m_finished.store(true, std::memory_order_relaxed);
        }
    }
    m_currentFrame.store(next, std::memory_order_relaxed);
}

void AnimatedTexture::requestRepaint() const
{
    if (g_textureDrawTarget)
        g_textureDrawTarget->repaint(isOnMap() ? TextureDrawTarget::Pool::Map : TextureDrawTarget::Pool::ForegroundUI);
}

// Moves at most one frame per call, however late the call is: with durations of 100, a timer at
// 350 still advances by one. An index out of range starts again at 0.
TexturePtr AnimatedTexture::getTextureAt(uint32_t& frameIndex, Timer& timer) const
{
    if (m_frames.empty())
        return nullptr;
    if (frameIndex >= m_frames.size())
        frameIndex = 0;
    if (timer.ticksElapsed() >= m_durations[frameIndex]) {
        timer.restart();
        frameIndex = (frameIndex + 1) % static_cast<uint32_t>(m_frames.size());
    }
    return m_frames[frameIndex];
}

void AnimatedTexture::restart()
{
    m_currentFrame.store(0, std::memory_order_relaxed);
    m_plays.store(0, std::memory_order_relaxed);
    m_frameStart.store(g_clock.millis(), std::memory_order_relaxed);
    m_finished.store(false, std::memory_order_relaxed);
}

void AnimatedTexture::uploadPending()
{
    // One frame stands for all, since they are uploaded together.
    if (m_frames.empty() || m_frames[getCurrentFrame()]->getGlName() != 0)
        return;
    for (const TexturePtr& frame : m_frames)
        frame->uploadPending();
}

template<typename Action>
void AnimatedTexture::postToFrames(Action action)
{
    // shared_from_this() needs an animation already owned by a shared pointer, so this cannot be
    // used in the constructor.
    g_mainThreadDispatcher.addEvent([self = std::static_pointer_cast<AnimatedTexture>(shared_from_this()), action] {
        for (const TexturePtr& frame : self->m_frames)
            action(*frame);
    });
}

void AnimatedTexture::buildHardwareMipmaps()
{
    if (hasHardwareMipmaps())
        return;
    // Set before the event runs, so a second call in the meantime posts nothing.
    setFlag(kHardwareMipmaps, true);
    postToFrames([](Texture& frame) { frame.buildHardwareMipmaps(); });
}

void AnimatedTexture::setSmooth(bool smooth)
{
    setFlag(kSmooth, smooth);
    postToFrames([smooth](Texture& frame) { frame.setSmooth(smooth); });
}

void AnimatedTexture::setRepeat(bool repeat)
{
    setFlag(kRepeat, repeat);
    postToFrames([repeat](Texture& frame) { frame.setRepeat(repeat); });
}

void AnimatedTexture::setInAtlas()
{
    for (const TexturePtr& frame : m_frames)
        frame->setInAtlas();
}
