// What the globals hold when main starts, before any manager's init.

#include <framework/core/logger.h>
#include <framework/core/threadindex.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/platform.h>
#include <framework/resources/resourcemanager.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(StartupGlobals, theThreadPoolHasItsDefaultWorkerCount)
{
    EXPECT_EQ(g_threadPool.getThreadCount(), ThreadPool::workerCountFor(std::thread::hardware_concurrency()));
}

TEST(StartupGlobals, theMainThreadTookTheFirstThreadIndex)
{
    EXPECT_EQ(g_mainThreadIndex, 0);
    EXPECT_EQ(stdext::getThreadIndex(), g_mainThreadIndex);
}

TEST(StartupGlobals, nothingIsBoundOrStoppedYet)
{
    for (const EventDispatcher* dispatcher : {&g_dispatcher, &g_foregroundMapDispatcher, &g_mainThreadDispatcher})
        EXPECT_FALSE(dispatcher->isStopped());
    EXPECT_EQ(g_logger.getLogicThreadIndex(), Logger::kNoThread);
    EXPECT_EQ(g_luaThreadIndex.load(), -1);
    EXPECT_FALSE(g_lua.hasState());
}

TEST(StartupGlobals, thePlatformIsThisLinuxDesktop)
{
    EXPECT_EQ(g_platform.getDevice(), (Device{DeviceDesktop, OsLinux}));
}

TEST(StartupGlobals, theResourceManagerHasNoDirectories)
{
    EXPECT_EQ(g_resources.getWorkDir(), "");
    EXPECT_EQ(g_resources.getWriteDir(), "");
    EXPECT_TRUE(g_resources.getSearchPaths().empty());
}

} // namespace
