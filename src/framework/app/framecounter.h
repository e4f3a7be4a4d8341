#pragma once

#include <cstdint>

// Paces one loop and counts its frames per second. Each loop owns one: the
// graphics counter paces the main loop, the processing counter the logic
// task. The limits are plain 16-bit values that scripts set on the logic
// thread; a stale read only shifts one pacing decision.
class FrameCounter
{
public:
    // Frames counted in the last completed second.
    uint16_t getFps() const { return m_fps; }
    // The limit used while the target is 0; 0 means no limit.
    uint16_t getMaxFps() const { return m_maxFps; }
    void setMaxFps(uint16_t maxFps) { m_maxFps = maxFps; }
    // The limit that takes precedence over the maximum when it is not 0.
    uint16_t getTargetFps() const { return m_targetFps; }
    void setTargetFps(uint16_t targetFps) { m_targetFps = targetFps; }
    void resetTargetFps() { m_targetFps = 0; }

    // FIXME: update() (the pacing sleep and the once-a-second fps refresh)
    // and restart(), once the window shows frames; while the application
    // runs headless, no loop draws and none is paced.

private:
    uint16_t m_maxFps = 0;
    uint16_t m_targetFps = 60;
    uint16_t m_fps = 0;
};
