// Events posted and drained per second, against a plain vector of the same
// callables pushed and called in a loop.

#include <framework/events/eventdispatcher.h>

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

constexpr int kEventsPerThread = 10000;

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
    for (auto _ : state) {
        if (threads == 1) {
            for (int i = 0; i < kEventsPerThread; ++i)
                dispatcher.addEvent([&counter] { ++counter; });
        } else {
            std::vector<std::thread> posters;
            for (int t = 0; t < threads; ++t)
                posters.emplace_back([&] {
                    for (int i = 0; i < kEventsPerThread; ++i)
                        dispatcher.addEvent([&counter] { ++counter; });
                });
            for (auto& poster : posters)
                poster.join();
        }
        dispatcher.poll();
    }
    dispatcher.shutdown();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kEventsPerThread * threads);
}

}

BENCHMARK(BM_BaselineVectorOfCallables)->Arg(1)->Arg(4)->UseRealTime();
BENCHMARK(BM_DispatcherPostAndDrain)->Arg(1)->Arg(4)->UseRealTime();
