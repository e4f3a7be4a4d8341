/*
 * Forwards script calls to the scheduled event that owns the object, so the timing state lives in
 * the event alone and nothing is copied here.
 */
#pragma once

#include "eventobject.h"
#include "scheduledevent.h"

// Scripts see a scheduled event as the class ScheduledEvent (see EventObject).
class ScheduledEventObject : public EventObject
{
public:
    explicit ScheduledEventObject(ScheduledEvent& event) : EventObject(event) {}

    static ScheduledEventPtr eventOf(const std::shared_ptr<ScheduledEventObject>& object);

    bool nextCycle() { return scheduled().nextCycle(); }
    int64_t dueTime() const { return scheduled().dueTime(); }
    int32_t remainingTicks() const { return scheduled().remainingTicks(); }
    int32_t delay() const { return scheduled().delay(); }
    int32_t cyclesExecuted() const { return scheduled().cyclesExecuted(); }
    int32_t maxCycles() const { return scheduled().maxCycles(); }

private:
    // The cast needs no check at run time: the constructor accepts nothing but a ScheduledEvent.
    ScheduledEvent& scheduled() const { return static_cast<ScheduledEvent&>(*m_event); }
};

ZB_TYPE_NAME(ScheduledEventObject, "class ScheduledEvent");
