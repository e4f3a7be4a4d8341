#pragma once

#include "declarations.h"
#include "event.h"
#include <framework/core/spinlock.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

class StatsZoneBatch;

// Carries work between threads. Any thread posts; one thread at a time drains
// with poll(), which runs the posted events, then the due scheduled events in
// due-time order, then the deferred events. No lock is held while a callback
// runs, so callbacks may post to any dispatcher, this one included.
class EventDispatcher
{
public:
    EventDispatcher();
    ~EventDispatcher();

    void init();
    void shutdown();
    void poll();

    EventPtr addEvent(std::function<void()> callback);
    EventPtr addEventEx(const std::string& name, std::function<void()> callback);
    ScheduledEventPtr scheduleEvent(std::function<void()> callback, int delay);
    ScheduledEventPtr scheduleEventEx(const std::string& name, std::function<void()> callback, int delay);
    ScheduledEventPtr cycleEvent(std::function<void()> callback, int delay);
    ScheduledEventPtr cycleEventEx(const std::string& name, std::function<void()> callback, int delay);
    void deferEvent(std::function<void()> callback);
    void deferEventEx(const std::string& name, std::function<void()> callback);

    bool isStopped() const { return m_stopped.load(std::memory_order_acquire); }

    // Bounds that keep a callback which keeps re-posting itself from holding a
    // poll or the shutdown for ever; what is left over waits for the next poll.
    static constexpr int kMaxDeferredPasses = 100;
    static constexpr int kMaxShutdownRounds = 100;

private:
    struct ThreadQueue;
    struct DueTimeOrder
    {
        bool operator()(const ScheduledEventPtr& a, const ScheduledEventPtr& b) const;
    };

    ThreadQueue& getThreadQueue();
    // `Name`: the text of a named post, or the lasting name of an unnamed one.
    template<typename Name>
    EventPtr post(const Name& name, std::function<void()>&& callback);
    template<typename Name>
    ScheduledEventPtr postScheduled(const Name& name, std::function<void()>&& callback, int delay, int maxCycles);
    template<typename Name>
    void postDeferred(const Name& name, std::function<void()>&& callback);
    enum class MergeWait {
        PassOverHeld,
        TakeAll,
    };
    void mergeEvents(MergeWait wait);
    void mergeDeferredEvents();
    void executeEvents();
    void releaseTakenEvents();
    void executeDueScheduledEvents();
    void executeDeferredEvents();
    void rearm(const ScheduledEventPtr& event);
    // `next`: the event that runs after this one, if known, so that events
    // of one name in a row may share their clock reads.
    void executeEvent(Event& event, StatsZoneBatch& zones, const Event* next);
    const ScheduledEvent* nextDueScheduledEvent() const;

    std::atomic<bool> m_stopped{false};
    std::vector<ThreadQueue*> m_threadQueues;
    // The event lists taken from the queues by the current drain, one for
    // each queue, and the order the merge rule gives them: a drain runs
    // them where they lie instead of moving them into one list.
    std::vector<std::vector<EventPtr>> m_takenEvents;
    std::vector<size_t> m_takenOrder;
    std::vector<Event> m_deferredEvents;
    std::multiset<ScheduledEventPtr, DueTimeOrder> m_scheduledEvents;
};

extern EventDispatcher g_dispatcher;
extern EventDispatcher g_foregroundMapDispatcher;
extern EventDispatcher g_mainThreadDispatcher;

// Queues a task on g_dispatcher from any thread: the way to the logic thread
// for the layers below this one (the logger's re-posts and callbacks).
void postToLogicThread(std::function<void()> task);
