#include "walkschedule.h"

#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>

#include <algorithm>
#include <utility>

WalkSchedule::~WalkSchedule()
{
    cancel();
}

int WalkSchedule::delayFor(double remainingMillis)
{
    return static_cast<int>(std::clamp(remainingMillis, static_cast<double>(kMinDelay), static_cast<double>(kMaxDelay)));
}

void WalkSchedule::schedule(Zmb::Direction direction, int delay, std::function<void(Zmb::Direction)> step)
{
    cancel();
    m_direction = direction;
    m_event = g_dispatcher.scheduleEvent(
        [this, direction, step = std::move(step)] {
            // Forgotten first: a step that still cannot start is not
            // scheduled again, and the key may schedule it anew.
            m_event.reset();
            m_direction = Zmb::InvalidDirection;
            step(direction);
        },
        delay);
}

void WalkSchedule::cancel()
{
    m_direction = Zmb::InvalidDirection;
    if (!m_event)
        return;
    m_event->cancel();
    m_event.reset();
}
