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
// signal, and the round ends once all of them are through. A thread made
// for each round would time the system's thread start-up instead, which on
// a machine busy with other work waits for the scheduler's next turn.
//
// The start and the end of a round have conditions of their own, and only
// the last poster through signals the end: with one condition for both,
// each poster's end woke every poster already waiting for the next round.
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

    void round()
    {
        std::unique_lock lock(m_mutex);
        ++m_round;
        m_through = 0;
        m_started.notify_all();
        m_ended.wait(lock, [&] { return m_through == m_threads.size(); });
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
            std::lock_guard lock(m_mutex);
            if (++m_through == m_threads.size())
                m_ended.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_started;
    std::condition_variable m_ended;
    uint64_t m_round = 0;
    size_t m_through = 0;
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
            posters->round();
        } else {
            for (int i = 0; i < kEventsPerThread; ++i)
                dispatcher.addEvent([&counter] { ++counter; });
        }
        dispatcher.poll();
    }
    posters.reset();
    dispatcher.shutdown();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kEventsPerThread * threads);
}

}

BENCHMARK(BM_BaselineVectorOfCallables)->Arg(1)->Arg(4)->UseRealTime();
BENCHMARK(BM_DispatcherPostAndDrain)->Arg(1)->Arg(4)->UseRealTime();
