/*
 * Gives an event an absolute due time on g_clock and decides after each run whether it goes round
 * again. A drain asks isDue(), calls execute(), then nextCycle(), which moves the due time on or
 * drops the callback. The run count that execute() advances is what ends a one-shot event.
 */
#include "scheduledevent.h"

#include <framework/core/blockpool.h>
#include <framework/core/clock.h>

ScheduledEvent::ScheduledEvent(std::string name, std::function<void()> callback, int delay, int maxCycles)
    : Event(std::move(callback), std::move(name)), m_ticks(g_clock.millis() + delay), m_delay(delay), m_maxCycles(maxCycles)
{}

ScheduledEvent::ScheduledEvent(LastingName name, std::function<void()> callback, int delay, int maxCycles)
    : Event(std::move(callback), name), m_ticks(g_clock.millis() + delay), m_delay(delay), m_maxCycles(maxCycles)
{}

ScheduledEventPtr ScheduledEvent::create(std::string name, std::function<void()> callback, int delay, int maxCycles)
{
    return std::allocate_shared<ScheduledEvent>(PoolAllocator<ScheduledEvent>(), std::move(name), std::move(callback), delay, maxCycles);
}

ScheduledEventPtr ScheduledEvent::create(LastingName name, std::function<void()> callback, int delay, int maxCycles)
{
    return std::allocate_shared<ScheduledEvent>(PoolAllocator<ScheduledEvent>(), name, std::move(callback), delay, maxCycles);
}

void ScheduledEvent::execute()
{
    if (hasCallback() && mayRunAgain()) {
        runCallback();
        ++m_cyclesExecuted;
        m_executed = true;
    } else {
        releaseCallback();
        ++m_cyclesExecuted;
    }
}

bool ScheduledEvent::nextCycle()
{
    if (!hasCallback())
        return false;
    if (mayRunAgain()) {
        // Counted from the previous due time, not from now, so lateness does not add up: due at
        // 1000 with delay 50 and run at 1030, it is next due at 1050.
        m_ticks += m_delay;
        return true;
    }
    releaseCallback();
    return false;
}

int32_t ScheduledEvent::remainingTicks() const
{
    // Unsigned subtraction wraps instead of overflowing; 5 ms overdue gives -5.
    return static_cast<int32_t>(static_cast<uint32_t>(m_ticks) - static_cast<uint32_t>(g_clock.millis()));
}

bool ScheduledEvent::isDue() const
{
    return m_ticks <= g_clock.millis();
}
