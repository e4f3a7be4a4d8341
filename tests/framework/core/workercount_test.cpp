/*
 * Checks that the worker count is one less than the hardware threads, held between 2 and 12: 3
 * gives 2, 12 gives 11 and 14 gives 12.
 */
#include <framework/core/threadpool.h>

#include <gtest/gtest.h>

TEST(ThreadPoolWorkerCount, OneLessThanTheHardwareThreadsBetweenTwoAndTwelve)
{
    const struct
    {
        unsigned hardwareThreads;
        unsigned workers;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {8, 7}, {12, 11}, {13, 12}, {14, 12}, {64, 12}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.hardwareThreads);
        EXPECT_EQ(ThreadPool::workerCountFor(row.hardwareThreads), row.workers);
    }
}
