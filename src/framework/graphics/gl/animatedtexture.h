#pragma once

#include "texture.h"

#include <atomic>
#include <cstdint>
#include <vector>

class Timer;

// A texture whose picture changes over time: one ordinary texture per frame
// of an animated PNG or GIF, each shown for its duration, the whole played
// a number of times (0 = forever).
//
// It owns no GL storage: its GL name is a copy of the name of the frame it
// shows, so a draw of it binds that frame. The main loop advances the shared
// animation (update); callers that keep their own position in the
// animation ask for frames with getTextureAt.
//
// NOTE: the frames and durations never change after construction; what the
// main thread's update writes and recording threads read is atomic.
class AnimatedTexture : public Texture
{
public:
    // One frame per image that has a duration; images and durations beyond
    // the shorter list are left out. A size beyond the card's limit leaves
    // the animation without frames (logged by setupSize).
    AnimatedTexture(const Size& size, const std::vector<ImagePtr>& images, const std::vector<uint16_t>& durations, uint32_t loopCount);
    ~AnimatedTexture() override;

    // Main thread: once the frame shown has no GL storage, every frame is
    // uploaded, so that all of them reach the GPU together.
    void uploadPending() override;
    // The frames' GL work always runs on the main thread, posted.
    void buildHardwareMipmaps() override;
    void setSmooth(bool smooth) override;
    void setRepeat(bool repeat) override;
    bool isAnimatedTexture() const override { return true; }
    // The frames may go to the atlases; the animation itself never does, so
    // its draws bind the frame's own texture.
    void setInAtlas() override;

    // Shows the next frame once the current one's duration passed, and asks
    // the pool that shows the animation to record again.
    void update();
    // The caller's own position: advances frameIndex (and restarts timer)
    // once timer shows the duration of that frame; loops for ever. Null
    // without frames.
    TexturePtr getTextureAt(uint32_t& frameIndex, Timer& timer) const;
    void restart();
    // Repaint requests go to the map pool instead of the foreground UI's.
    void setOnMap(bool onMap) { m_onMap.store(onMap, std::memory_order_relaxed); }

    size_t getFrameCount() const { return m_frames.size(); }
    const TexturePtr& getFrame(size_t index) const { return m_frames[index]; }
    uint16_t getDuration(size_t index) const { return m_durations[index]; }
    uint32_t getLoopCount() const { return m_loopCount; }
    uint32_t getCurrentFrame() const { return m_currentFrame.load(std::memory_order_relaxed); }
    int getPlays() const { return m_plays.load(std::memory_order_relaxed); }
    bool isFinished() const { return m_finished.load(std::memory_order_relaxed); }
    bool isOnMap() const { return m_onMap.load(std::memory_order_relaxed); }

private:
    void advanceFrame();
    void requestRepaint() const;
    // Posted to the main thread with a reference that keeps the animation alive.
    template<typename Action>
    void postToFrames(Action action);

    std::vector<TexturePtr> m_frames;
    std::vector<uint16_t> m_durations;
    uint32_t m_loopCount = 0;
    std::atomic<bool> m_onMap{false};
    std::atomic<uint32_t> m_currentFrame{0};
    std::atomic<int> m_plays{0};
    // Clock milliseconds at which the current frame was first shown.
    std::atomic<int64_t> m_frameStart{0};
    std::atomic<bool> m_finished{false};
};
