// Every global manager of the program is built here, before main, in one
// fixed order, and destroyed after main returns in the reverse order.
// NOTE: the order within this file is the order of construction; a manager
// that reads another during construction must come after it.

#include <client/client.h>
#include <framework/core/clock.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/core/threadindex.h>
#include <framework/core/threadpool.h>
#include <framework/core/time.h>
#include <framework/platform/platform.h>
#include <framework/resources/resourcemanager.h>

// The platform holds fixed data only and depends on nothing; it comes first
// so that it outlives every other global.
Platform g_platform;
Client g_client;
ThreadPool g_threadPool(ThreadPool::defaultWorkerCount());
EventDispatcher g_dispatcher;
EventDispatcher g_foregroundMapDispatcher;
EventDispatcher g_mainThreadDispatcher;
int16_t g_mainThreadIndex = stdext::getThreadIndex();
Logger g_logger;
ResourceManager g_resources;
const std::chrono::steady_clock::time_point stdext::g_startTime = std::chrono::steady_clock::now();
