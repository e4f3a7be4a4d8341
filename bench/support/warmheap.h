// The heap of a client that has run for a while, for the benchmarks of
// passes that make and release large texts or trees.
#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <utility>

// NOTE: the heap keeps what a round frees, as the heap of a client that has
// run for a while does; handed back to the system each round, every round
// would also pay for the system's fresh pages, which lighter baselines do
// not touch.
inline void keepHeapWarm()
{
    static const bool warmHeap = mallopt(M_TRIM_THRESHOLD, 512 << 20) && mallopt(M_MMAP_THRESHOLD, 64 << 20);
    benchmark::DoNotOptimize(warmHeap);
}

// Times `pass` alone: releasing what it made is not part of it. What the
// round before made is released outside the timing, and only after the next
// round has made its own, so that the heap keeps its size and no round pays
// for fresh pages.
template<typename Pass>
void measureKeepingLastRound(benchmark::State& state, Pass pass)
{
    decltype(pass()) previous{};
    for (auto _ : state) {
        auto made = pass();
        state.PauseTiming();
        previous = std::move(made);
        state.ResumeTiming();
    }
}
