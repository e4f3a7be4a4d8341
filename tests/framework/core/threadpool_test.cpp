/*
 * Checks how many workers a pool gets, how results and exceptions come back through futures, and
 * that the destructor and stop() both finish what is queued. The counting tests wait on no future,
 * since the draining itself is what they test.
 */
#include <framework/core/threadpool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(ThreadPool, workerCountIsHardwareThreadsLessOneWithinTwoAndTwelve)
{
    // One hardware thread is left over, so 8 gives 7 workers. The result is held between 2 and 12:
    // 2 would give 1 and is raised to 2. Zero is what the standard library reports for an unknown
    // count.
    const std::pair<unsigned, unsigned> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {8, 7}, {13, 12}, {64, 12}};
    for (auto [hardware, workers] : cases)
        EXPECT_EQ(ThreadPool::workerCountFor(hardware), workers) << hardware << " hardware threads";
}

TEST(ThreadPool, tasksReturnTheirResultsAndExceptionsThroughFutures)
{
    ThreadPool pool(2);
    auto answer = pool.submit([] { return 42; });
    auto failure = pool.submit([]() -> int { throw std::runtime_error("boom"); });
    EXPECT_EQ(answer.get(), 42);
    EXPECT_THROW(failure.get(), std::runtime_error);
}

TEST(ThreadPool, destructionWaitsForEveryQueuedTask)
{
    std::atomic<int> done = 0;
    {
        // The inner scope ends the pool's life before the counter is read.
        ThreadPool pool(2);
        for (int i = 0; i < 100; ++i)
            pool.submit([&done] { ++done; });
    }
    EXPECT_EQ(done.load(), 100);
}

// The program stops the pool before its globals go: what is queued still
// runs, and a task submitted later runs at once rather than never.
TEST(ThreadPool, stopWaitsForEveryTaskAndLaterOnesRunOnTheSubmittingThread)
{
    ThreadPool pool(2);
    std::atomic<int> done = 0;
    for (int i = 0; i < 100; ++i)
        pool.submit([&done] { ++done; });
    pool.stop();
    EXPECT_EQ(done.load(), 100);

    std::thread::id ranOn;
    auto late = pool.submit([&ranOn] {
        ranOn = std::this_thread::get_id();
        return 7;
    });
    EXPECT_EQ(late.get(), 7);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(pool.getThreadCount(), 2U) << "the dispatchers size their queues by it";
}

}
