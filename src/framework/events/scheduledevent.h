#pragma once

#include "event.h"

#include <cstdint>

// An event that becomes due after a delay and runs once (maxCycles 1) or
// repeatedly with the delay as its period (maxCycles 0).
class ScheduledEvent : public Event
{
public:
    ScheduledEvent(std::string name, std::function<void()> callback, int delay, int maxCycles);
    ScheduledEvent(LastingName name, std::function<void()> callback, int delay, int maxCycles);

    static ScheduledEventPtr create(std::string name, std::function<void()> callback, int delay, int maxCycles);
    static ScheduledEventPtr create(LastingName name, std::function<void()> callback, int delay, int maxCycles);

    void execute() override;
    // Re-arms the event one period after its previous due time.
    bool nextCycle();

    // The due time in full; the ordering of scheduled events uses it.
    int64_t dueTime() const { return m_ticks; }
    // Script-visible forms of the due time: its low 32 bits, with wrap-around.
    int32_t ticks() const { return static_cast<int32_t>(m_ticks); }
    int32_t remainingTicks() const;
    bool isDue() const;

    int32_t delay() const { return m_delay; }
    int32_t cyclesExecuted() const { return m_cyclesExecuted; }
    int32_t maxCycles() const { return m_maxCycles; }

private:
    bool mayRunAgain() const { return !m_canceled && (m_maxCycles == 0 || m_cyclesExecuted < m_maxCycles); }

    int64_t m_ticks;
    int32_t m_delay;
    int32_t m_maxCycles;
    int32_t m_cyclesExecuted = 0;
};

// Scheduled events in Lua, as objects of the class ScheduledEvent (see event.h).
int luavalue_push(const ScheduledEventPtr& event);
bool luavalue_cast(int index, ScheduledEventPtr& event);
