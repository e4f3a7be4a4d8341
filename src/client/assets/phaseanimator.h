#pragma once

#include <framework/core/clock.h>
#include <framework/core/spinlock.h>

#include <cstdint>
#include <memory>
#include <vector>

class DatValueReader;
class FileStream;
class LoadArena;
class Timer;

// The timing of one animated frame group: a duration range per phase, a loop
// count (negative ping-pong, 0 endless, n > 0 n rounds) and a start phase.
// One animator serves every thing drawn with its thing type.
//
// Threads: things are drawn from the logic thread and the draw-pool
// recording tasks at once, so every query of one animator is serialised by
// its lock; each sees and leaves a consistent state.
class PhaseAnimator
{
public:
    struct Duration
    {
        uint16_t minimum = 0;
        uint16_t maximum = 0;

        bool operator==(const Duration&) const = default;
    };

    // An animation record as read, for an animator made when it is first
    // needed; its durations live with whoever keeps the record.
    struct Record
    {
        const Duration* durations = nullptr;
        uint16_t phaseCount = 0;
        int8_t loopCount = 0;
        int8_t startPhase = 0;
        bool async = false;
    };

    PhaseAnimator() = default;
    // A negative start phase picks a random one; one at or past the phase
    // count is the last phase.
    PhaseAnimator(std::vector<Duration> durations, int loopCount, int startPhase, bool async);
    explicit PhaseAnimator(const Record& record);

    // Reads the animation record of a group of `phaseCount` phases.
    static std::unique_ptr<PhaseAnimator> unserialize(uint16_t phaseCount, FileStream& stream);
    static std::unique_ptr<PhaseAnimator> unserialize(uint16_t phaseCount, DatValueReader& reader);
    // The same record, its values clamped as an animator keeps them and its
    // durations in the arena of a load.
    static Record readRecord(uint16_t phaseCount, FileStream& stream, LoadArena& arena);
    static Record readRecord(uint16_t phaseCount, DatValueReader& reader, LoadArena& arena);

    // The current phase, advanced by the time since the last call.
    int getPhase();
    // The phase reached since the timer's start at the given speed; the
    // timer restarts once the last phase is over.
    int getPhaseAt(Timer& timer, float speed = 1.0f) const;
    // The sum of the maximum durations, times the loop count when that is
    // above 0.
    int getTotalDuration() const;

    int getPhaseCount() const { return static_cast<int>(m_durations.size()); }
    int getLoopCount() const { return m_loopCount; }
    int getStartPhase() const { return m_startPhase; }
    bool isAsync() const { return m_async; }
    const std::vector<Duration>& getDurations() const { return m_durations; }

    // Back to the start phase, as when it was read.
    void resetAnimation();

    // Durations and loop counts as stored: clamped, never cut to their width.
    static uint16_t clampDuration(uint32_t milliseconds);
    static int8_t clampLoopCount(int32_t loopCount);

private:
    // The synchronisation byte, the loop count and the start phase, before
    // the durations.
    static constexpr size_t kRecordHead = 6;

    // readRecord of a record whose bytes are all there.
    static Record readWholeRecord(uint16_t phaseCount, const uint8_t* bytes, LoadArena& arena);
    int nextPhase();
    int drawDuration(int phase) const;
    void synchronizeWithClock(ticks_t now);

    mutable SpinLock m_lock;
    std::vector<Duration> m_durations;
    int8_t m_loopCount = 0;
    bool m_async = false;
    int m_startPhase = 0;
    int m_currentPhase = 0;
    int m_roundsDone = 0;
    int64_t m_timeLeft = 0;
    bool m_backwards = false;
    bool m_completed = false;
    ticks_t m_lastUpdate = 0;
};
