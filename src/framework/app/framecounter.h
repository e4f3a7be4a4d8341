#pragma once

#include <atomic>
#include <cstdint>

// Where a frame counter reads the time and how it waits: the steady clock on
// the process-start time base and a real sleep, unless a test puts in its own.
class FrameTiming
{
public:
    virtual ~FrameTiming() = default;

    // Microseconds since the process started, read afresh on every call.
    virtual int64_t micros() const;
    // Blocks the calling thread until micros() reaches the time.
    virtual void sleepUntil(int64_t micros);

    // The real clock and sleep, shared by every counter that takes no other.
    static FrameTiming& real();
};

// Paces one loop and counts its frames per second. Each loop owns one: the
// graphics counter paces the main loop, the processing counter the logic
// task. Each loop calls update() once per iteration, after its work.
//
// Threads: update() and restart() run on the loop's own thread. The limits
// and the fps are also read and set from other threads (scripts on the logic
// thread, the main loop setting the processing target), so they are atomic;
// a stale read only shifts one pacing decision.
class FrameCounter
{
public:
    static constexpr uint16_t kDefaultTargetFps = 60;
    // The pacing wakes this much before the period ends, to absorb the
    // scheduler's lateness.
    static constexpr int32_t kSlackMicros = 1000;
    static constexpr int32_t kLongestSleepMicros = 1'000'000;

    explicit FrameCounter(FrameTiming& timing = FrameTiming::real());

    // Starts timing the next frame, and counting a new second, from now.
    void restart();
    // Sleeps what the limit asks, counts the frame, and answers true when the
    // fps value has just been refreshed (about once a second).
    bool update();

    // Frames counted in the last completed second.
    uint16_t getFps() const { return m_fps.load(std::memory_order_relaxed); }
    // The limit used while the target is 0; 0 means no limit.
    uint16_t getMaxFps() const { return m_maxFps.load(std::memory_order_relaxed); }
    void setMaxFps(uint16_t maxFps) { m_maxFps.store(maxFps, std::memory_order_relaxed); }
    // The limit that takes precedence over the maximum when it is not 0.
    uint16_t getTargetFps() const { return m_targetFps.load(std::memory_order_relaxed); }
    void setTargetFps(uint16_t targetFps) { m_targetFps.store(targetFps, std::memory_order_relaxed); }
    void resetTargetFps() { setTargetFps(0); }

private:
    FrameTiming& m_timing;
    std::atomic<uint16_t> m_maxFps{0};
    std::atomic<uint16_t> m_targetFps{kDefaultTargetFps};
    std::atomic<uint16_t> m_fps{0};
    uint16_t m_frames = 0;
    uint32_t m_lastSecond = 0;
    int64_t m_lastFrame = 0;
};
