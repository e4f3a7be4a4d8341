#include "eventdispatcher.h"

#include "scheduledevent.h"
#include <framework/core/blockpool.h>
#include <framework/core/prefetch.h>
#include <framework/core/statszone.h>
#include <framework/core/statszonebatch.h>
#include <framework/core/threadindex.h>
#include <framework/core/threadpool.h>

#include <mutex>

namespace {

constexpr size_t kReservedHandles = 2000;

// Built once: the unnamed posting operations run on hot paths.
const std::string kEventName = "Event";
const std::string kScheduledEventName = "ScheduledEvent";
const std::string kCycleEventName = "CycleEvent";
const std::string kDeferEventName = "DeferEvent";

// How many events ahead a drain asks for the memory of the events it runs.
constexpr size_t kFetchAhead = 16;
// How many entries ahead a post asks for the room of its queue's list.
constexpr size_t kListFetchAhead = 32;

// The cache lines of a pooled event, whose shared count lies just before it.
void fetchForWrite(const Event* event)
{
    const auto* at = reinterpret_cast<const char*>(event);
    prefetchForWrite(at);
    prefetchForWrite(at + 64);
}

EventPtr detachedEvent()
{
    return std::make_shared<Event>(nullptr, Event::LastingName{&kEventName});
}

// Moves a queue's batch into what a drain has gathered so far. A batch larger
// than the gathered list takes its place instead of being copied, and the
// entries gathered before follow it.
template<typename List>
void mergeInto(List& gathered, List& batch)
{
    if (batch.empty())
        return;
    if (batch.size() > gathered.size())
        gathered.swap(batch);
    gathered.insert(gathered.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    batch.clear();
}

}

struct alignas(64) EventDispatcher::ThreadQueue
{
    ThreadQueue()
    {
        events.reserve(kReservedHandles);
        scheduledEvents.reserve(kReservedHandles);
    }

    std::vector<EventPtr> events;
    std::vector<Event> deferredEvents;
    std::vector<ScheduledEventPtr> scheduledEvents;
    // The lock sits on a cache line of its own, so that spinning posters do
    // not disturb the lines that hold the lists.
    alignas(64) SpinLock lock;
};

bool EventDispatcher::DueTimeOrder::operator()(const ScheduledEventPtr& a, const ScheduledEventPtr& b) const
{
    return a->dueTime() < b->dueTime();
}

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher()
{
    for (ThreadQueue* queue : m_threadQueues)
        delete queue;
}

void EventDispatcher::init()
{
    // A second init (a part of the program that sets the dispatcher up
    // again) keeps the queues made by the first.
    if (!m_threadQueues.empty())
        return;
    const unsigned workers = g_threadPool.getThreadCount();
    m_takenEvents.resize(workers);
    for (unsigned i = 0; i < workers; ++i) {
        m_threadQueues.push_back(new ThreadQueue);
        // A taken list goes back to its queue at the next merge, with its room.
        m_takenEvents[i].reserve(kReservedHandles);
    }
}

EventDispatcher::ThreadQueue& EventDispatcher::getThreadQueue()
{
    // The calling thread's entry among a number of queues, worked out once
    // for each number: every post asks, and a division costs more than the
    // rest of the choice. The dispatchers usually have the same number.
    struct QueueEntry
    {
        size_t queues = 0;
        size_t entry = 0;
    };
    thread_local QueueEntry t_entry;
    const size_t queues = m_threadQueues.size();
    if (t_entry.queues != queues) {
        // The index is read as unsigned so that a counter past 32767 still picks a queue.
        const auto index = static_cast<uint16_t>(stdext::getThreadIndex());
        t_entry = {queues, index % queues};
    }
    return *m_threadQueues[t_entry.entry];
}

// The unnamed forms keep a pointer to their lasting name; the named ones copy theirs.
EventPtr EventDispatcher::addEvent(std::function<void()> callback)
{
    return post(Event::LastingName{&kEventName}, std::move(callback));
}

EventPtr EventDispatcher::addEventEx(const std::string& name, std::function<void()> callback)
{
    return post(name, std::move(callback));
}

ScheduledEventPtr EventDispatcher::scheduleEvent(std::function<void()> callback, int delay)
{
    return postScheduled(Event::LastingName{&kScheduledEventName}, std::move(callback), delay, 1);
}

ScheduledEventPtr EventDispatcher::scheduleEventEx(const std::string& name, std::function<void()> callback, int delay)
{
    return postScheduled(name, std::move(callback), delay, 1);
}

ScheduledEventPtr EventDispatcher::cycleEvent(std::function<void()> callback, int delay)
{
    return postScheduled(Event::LastingName{&kCycleEventName}, std::move(callback), delay, 0);
}

ScheduledEventPtr EventDispatcher::cycleEventEx(const std::string& name, std::function<void()> callback, int delay)
{
    return postScheduled(name, std::move(callback), delay, 0);
}

void EventDispatcher::deferEvent(std::function<void()> callback)
{
    postDeferred(Event::LastingName{&kDeferEventName}, std::move(callback));
}

void EventDispatcher::deferEventEx(const std::string& name, std::function<void()> callback)
{
    postDeferred(name, std::move(callback));
}

template<typename Name>
EventPtr EventDispatcher::post(const Name& name, std::function<void()>&& callback)
{
    if (isStopped() || m_threadQueues.empty())
        return detachedEvent();

    if (this == &g_mainThreadDispatcher && stdext::getThreadIndex() == g_mainThreadIndex) {
        callback();
        return detachedEvent();
    }

    // Pooled: events are made on the posting threads and released in bulk
    // on the draining one.
    auto event = std::allocate_shared<Event>(PoolAllocator<Event>(), std::move(callback), name);
    ThreadQueue& queue = getThreadQueue();
    std::lock_guard lock(queue.lock);
    // Checked again under the lock: shutdown empties each queue under its
    // lock after it has set the flag, so nothing posted late stays behind.
    if (isStopped())
        return detachedEvent();
    std::vector<EventPtr>& events = queue.events;
    events.push_back(event);
    // The list's room was last written by the draining thread, on another
    // core: its lines are asked for ahead of the posts that fill them.
    if (events.size() + kListFetchAhead < events.capacity())
        prefetchForWrite(events.data() + events.size() + kListFetchAhead);
    return event;
}

template<typename Name>
ScheduledEventPtr EventDispatcher::postScheduled(const Name& name, std::function<void()>&& callback, int delay, int maxCycles)
{
    if (isStopped() || m_threadQueues.empty())
        return ScheduledEvent::create(name, nullptr, delay, maxCycles);

    auto event = ScheduledEvent::create(name, std::move(callback), delay, maxCycles);
    ThreadQueue& queue = getThreadQueue();
    std::lock_guard lock(queue.lock);
    if (isStopped())
        return ScheduledEvent::create(name, nullptr, delay, maxCycles);
    queue.scheduledEvents.push_back(event);
    return event;
}

template<typename Name>
void EventDispatcher::postDeferred(const Name& name, std::function<void()>&& callback)
{
    if (isStopped() || m_threadQueues.empty())
        return;

    Event event(std::move(callback), name);
    ThreadQueue& queue = getThreadQueue();
    std::lock_guard lock(queue.lock);
    if (isStopped())
        return;
    queue.deferredEvents.push_back(std::move(event));
}

// Called with nothing taken: a drain runs (or drops) all it took before it
// merges again. Each queue's list is exchanged for the emptied one taken from
// it before, so the lock is held for a few stores whatever the list's length.
// The lists then run in the order the merge rule would have gathered them in:
// one longer than all taken before it runs first.
//
// A poll passes over a queue whose poster holds its lock: that post is not
// done yet, and on a busy machine its thread may have been put aside for a
// whole time slice. The queue's events, still in their order, wait for the
// next poll. Shutdown waits, so that it takes everything.
void EventDispatcher::mergeEvents(MergeWait wait)
{
    size_t taken = 0;
    for (size_t i = 0; i < m_threadQueues.size(); ++i) {
        ThreadQueue& queue = *m_threadQueues[i];
        std::unique_lock lock(queue.lock, std::defer_lock);
        if (wait == MergeWait::TakeAll)
            lock.lock();
        else if (!lock.try_lock())
            continue;
        std::vector<EventPtr>& events = m_takenEvents[i];
        events.swap(queue.events);
        for (auto& event : queue.scheduledEvents)
            m_scheduledEvents.insert(std::move(event));
        queue.scheduledEvents.clear();
        lock.unlock();
        if (events.empty())
            continue;
        if (events.size() > taken)
            m_takenOrder.insert(m_takenOrder.begin(), i);
        else
            m_takenOrder.push_back(i);
        taken += events.size();
    }
}

void EventDispatcher::mergeDeferredEvents()
{
    for (ThreadQueue* queue : m_threadQueues) {
        std::lock_guard lock(queue->lock);
        mergeInto(m_deferredEvents, queue->deferredEvents);
    }
}

void EventDispatcher::executeEvent(Event& event, StatsZoneBatch& zones, const Event* next)
{
    try {
        event.execute();
    } catch (...) {
        zones.close(event.getName());
        throw;
    }
    zones.close(event.getName(), next && next->sharesNameWith(event));
}

void EventDispatcher::executeEvents()
{
    if (m_takenOrder.empty())
        return;
    // Events posted while the lists run are taken by the next merge.
    struct ReleaseOnExit
    {
        EventDispatcher& dispatcher;
        ~ReleaseOnExit() { dispatcher.releaseTakenEvents(); }
    } releaseOnExit{*this};
    StatsZoneBatch zones(StatsCategory::DispatcherEvents);
    for (size_t n = 0; n < m_takenOrder.size(); ++n) {
        std::vector<EventPtr>& events = m_takenEvents[m_takenOrder[n]];
        const Event* nextListFront = n + 1 < m_takenOrder.size() ? m_takenEvents[m_takenOrder[n + 1]].front().get() : nullptr;
        for (size_t i = 0; i < events.size(); ++i) {
            // Most events were made on other cores: asking for their memory
            // ahead lets those fetches overlap instead of queueing one by one.
            if (i + kFetchAhead < events.size())
                fetchForWrite(events[i + kFetchAhead].get());
            executeEvent(*events[i], zones, i + 1 < events.size() ? events[i + 1].get() : nextListFront);
            // Let go while its memory is at hand, not in a second pass.
            events[i].reset();
        }
    }
}

void EventDispatcher::releaseTakenEvents()
{
    for (size_t i : m_takenOrder)
        m_takenEvents[i].clear();
    m_takenOrder.clear();
    // The events' memory goes back to the posters' pools now, not when the
    // next drain has released enough to send it.
    blockpool::sendReleased();
}

void EventDispatcher::rearm(const ScheduledEventPtr& event)
{
    ThreadQueue& queue = getThreadQueue();
    std::lock_guard lock(queue.lock);
    queue.scheduledEvents.push_back(event);
}

void EventDispatcher::executeDueScheduledEvents()
{
    StatsZoneBatch zones(StatsCategory::DispatcherEvents);
    while (!m_scheduledEvents.empty()) {
        auto first = m_scheduledEvents.begin();
        if (!(*first)->isDue())
            break;
        // Taken out before it runs, so that a throwing callback leaves no
        // walked event behind in the set.
        ScheduledEventPtr event = std::move(m_scheduledEvents.extract(first).value());
        executeEvent(*event, zones, nextDueScheduledEvent());
        if (event->nextCycle())
            rearm(event);
    }
}

const ScheduledEvent* EventDispatcher::nextDueScheduledEvent() const
{
    if (m_scheduledEvents.empty() || !(*m_scheduledEvents.begin())->isDue())
        return nullptr;
    return m_scheduledEvents.begin()->get();
}

void EventDispatcher::executeDeferredEvents()
{
    mergeDeferredEvents();
    for (int pass = 0; pass < kMaxDeferredPasses && !m_deferredEvents.empty(); ++pass) {
        // Swapped out first: a callback may defer again while this batch runs.
        std::vector<Event> batch;
        batch.swap(m_deferredEvents);
        StatsZoneBatch zones(StatsCategory::DispatcherEvents);
        for (size_t i = 0; i < batch.size(); ++i)
            executeEvent(batch[i], zones, i + 1 < batch.size() ? &batch[i + 1] : nullptr);
        mergeDeferredEvents();
    }
}

void EventDispatcher::poll()
{
    StatsZone zone(this == &g_dispatcher ? StatsCategory::Polling : StatsCategory::Drawing, "PollDispatcher");
    mergeEvents(MergeWait::PassOverHeld);
    executeEvents();
    executeDueScheduledEvents();
    executeDeferredEvents();
}

void EventDispatcher::shutdown()
{
    mergeEvents(MergeWait::TakeAll);
    for (int round = 0; round < kMaxShutdownRounds && !m_takenOrder.empty(); ++round) {
        executeEvents();
        mergeEvents(MergeWait::TakeAll);
    }

    m_stopped.store(true, std::memory_order_release);

    releaseTakenEvents();
    m_scheduledEvents.clear();
    m_deferredEvents.clear();
    // The queue records themselves stay until destruction: a poster that read
    // the flag before it was set may still be waiting for a queue's lock.
    for (ThreadQueue* queue : m_threadQueues) {
        std::vector<EventPtr> events;
        std::vector<Event> deferredEvents;
        std::vector<ScheduledEventPtr> scheduledEvents;
        {
            std::lock_guard lock(queue->lock);
            events.swap(queue->events);
            deferredEvents.swap(queue->deferredEvents);
            scheduledEvents.swap(queue->scheduledEvents);
        }
    }
}

void postToLogicThread(std::function<void()> task)
{
    g_dispatcher.addEvent(std::move(task));
}
