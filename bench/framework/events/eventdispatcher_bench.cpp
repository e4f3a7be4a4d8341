// Events posted and drained per second, against a plain vector of the same
// callables pushed and called in a loop.

#include <framework/events/eventdispatcher.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kEventsPerThread = 10000;

// Threads that post to the dispatcher and live across the rounds, as the
// client's posting threads do: each round they post their events at a
// signal, while the draining thread polls. A thread made for each round
// would time the system's thread start-up instead, which on a machine busy
// with other work waits for the scheduler's next turn.
class Posters
{
public:
    Posters(int count, EventDispatcher& dispatcher, int64_t& counter)
    {
        for (int t = 0; t < count; ++t)
            m_threads.emplace_back([this, &dispatcher, &counter] { postEachRound(dispatcher, counter); });
    }
    ~Posters()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_started.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    void start()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_round;
        }
        m_started.notify_all();
    }

private:
    void postEachRound(EventDispatcher& dispatcher, int64_t& counter)
    {
        uint64_t posted = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_started.wait(lock, [&] { return m_stopping || m_round != posted; });
                if (m_stopping)
                    return;
                posted = m_round;
            }
            for (int i = 0; i < kEventsPerThread; ++i)
                dispatcher.addEvent([&counter] { ++counter; });
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_started;
    uint64_t m_round = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

void BM_BaselineVectorOfCallables(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    int64_t counter = 0;
    std::vector<std::function<void()>> callables;
    for (auto _ : state) {
        for (int i = 0; i < kEventsPerThread * threads; ++i)
            callables.emplace_back([&counter] { ++counter; });
        for (auto& callable : callables)
            callable();
        callables.clear();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kEventsPerThread * threads);
}

void BM_DispatcherPostAndDrain(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    EventDispatcher dispatcher;
    dispatcher.init();
    // The callables run on the draining thread only, so a plain counter serves.
    int64_t counter = 0;
    std::optional<Posters> posters;
    if (threads > 1)
        posters.emplace(threads, dispatcher, counter);
    for (auto _ : state) {
        if (posters) {
            // The draining thread polls while the posters post, as the
            // client's logic thread does, until all of the round has run:
            // the polls take the queues from under posts in progress.
            const int64_t roundEnd = counter + int64_t{kEventsPerThread} * threads;
            posters->start();
            while (counter != roundEnd) {
                const int64_t before = counter;
                dispatcher.poll();
                // A poll that ran nothing gives the processor up, as an idle
                // logic thread does: a poster may be waiting for it.
                if (counter == before)
                    std::this_thread::yield();
            }
        } else {
            for (int i = 0; i < kEventsPerThread; ++i)
                dispatcher.addEvent([&counter] { ++counter; });
            dispatcher.poll();
        }
    }
    posters.reset();
    dispatcher.shutdown();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kEventsPerThread * threads);
}

}

BENCHMARK(BM_BaselineVectorOfCallables)->Arg(1)->Arg(4)->UseRealTime();
BENCHMARK(BM_DispatcherPostAndDrain)->Arg(1)->Arg(4)->UseRealTime();
