#pragma once

#include <framework/core/direction.h>
#include <framework/events/declarations.h>

#include <functional>

// The step that waits for the end of the running one (g_game.walk with
// schedule on): at most one waits at a time, and its direction is kept, so
// that a key held down schedules its step once. The waiting step is
// forgotten as it fires, before it tries to step; a step taken meanwhile, a
// cancelled attack and follow, a reset or the schedule's end cancel it.
//
// Logic thread only; the step runs on g_dispatcher.
class WalkSchedule
{
public:
    // The bounds of the wait in milliseconds: a step about to end waits a
    // moment, a very slow one no longer than this.
    static constexpr int kMinDelay = 1;
    static constexpr int kMaxDelay = 2000;

    WalkSchedule() = default;
    ~WalkSchedule();
    WalkSchedule(const WalkSchedule&) = delete;
    WalkSchedule& operator=(const WalkSchedule&) = delete;

    // The wait for what is left of the running step, clamped to the bounds
    // and then cut to whole milliseconds.
    static int delayFor(double remainingMillis);

    // InvalidDirection while no step waits.
    Zmb::Direction getDirection() const { return m_direction; }
    bool isWaiting() const { return m_event != nullptr; }
    // Replaces the waiting step.
    void schedule(Zmb::Direction direction, int delay, std::function<void(Zmb::Direction)> step);
    void cancel();

private:
    ScheduledEventPtr m_event;
    Zmb::Direction m_direction = Zmb::InvalidDirection;
};
