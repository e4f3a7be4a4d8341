#include "delayedtalk.h"

#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>

#include <algorithm>
#include <utility>

DelayedTalk::~DelayedTalk()
{
    cancelAll();
}

void DelayedTalk::schedule(int delay, std::function<void()> say)
{
    // Lines that went out are forgotten as new ones come, so that a long
    // session keeps no more than what waits.
    forgetDone();
    m_events.push_back(g_dispatcher.scheduleEvent(std::move(say), delay));
}

void DelayedTalk::cancelAll()
{
    for (const ScheduledEventPtr& event : m_events)
        event->cancel();
    m_events.clear();
}

size_t DelayedTalk::getWaitingCount() const
{
    return static_cast<size_t>(std::count_if(
        m_events.begin(), m_events.end(), [](const ScheduledEventPtr& event) { return !event->isExecuted() && !event->isCanceled(); }));
}

void DelayedTalk::forgetDone()
{
    std::erase_if(m_events, [](const ScheduledEventPtr& event) { return event->isExecuted() || event->isCanceled(); });
}
