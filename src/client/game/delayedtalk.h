#pragma once

#include <framework/events/declarations.h>

#include <functional>
#include <vector>

// The spoken lines that a script hook held back for a while: each waits on
// g_dispatcher, and the session cancels those still waiting when it ends,
// so that a line typed before a log-out never reaches the next session.
//
// Logic thread only.
class DelayedTalk
{
public:
    DelayedTalk() = default;
    ~DelayedTalk();
    DelayedTalk(const DelayedTalk&) = delete;
    DelayedTalk& operator=(const DelayedTalk&) = delete;

    void schedule(int delay, std::function<void()> say);
    void cancelAll();
    // The lines still waiting.
    size_t getWaitingCount() const;

private:
    void forgetDone();

    std::vector<ScheduledEventPtr> m_events;
};
