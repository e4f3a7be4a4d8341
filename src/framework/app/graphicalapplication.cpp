#include "graphicalapplication.h"

#include "mouse.h"

#include <framework/core/clock.h>
#include <framework/core/events/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/core/statszone.h>
#include <framework/core/threadindex.h>
#include <framework/core/threadpool.h>
#include <framework/core/timer.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/particles/particlemanager.h>
#include <framework/graphics/texturemanager.h>
#include <framework/graphics/ttfloader.h>
#include <framework/lua/luainterface.h>

#include <exception>
#include <future>
#include <thread>

void GraphicalApplication::init(const std::vector<std::string>& arguments, std::unique_ptr<ApplicationContext> context)
{
    Application::init(arguments, std::move(context));
    // FIXME: the window (hidden), its callbacks, the UI root, the graphics
    // context, the atlases, the draw pools and the sound device.
}

void GraphicalApplication::deinit()
{
    // FIXME: hide the window.
    Application::deinit();
}

void GraphicalApplication::terminate()
{
    g_particles.terminate();
    // FIXME: the HTML documents and the UI go next, once they exist.
    Application::terminate();
    // FIXME: then the sound device.
    g_mouse.terminate();
    // FIXME: then the draw pools and the painter; the window after the
    // textures.
    // FreeType goes only after the fonts it made are gone.
    g_fonts.clearFonts();
    TTFLoader::terminate();
    g_textures.terminate();
}

void GraphicalApplication::run()
{
    // Two passes on the main thread, before any other thread touches Lua.
    mainPoll();
    poll();
    mainPoll();
    poll();

    raiseScriptCallback("onRun");

    std::future<void> logicTask = g_threadPool.submit([this] { runLogicTask(); });
    setRunning(true);

    while (!isStopping()) {
        mainPoll();
        std::this_thread::sleep_for(kHiddenLoopSleep);
    }

    std::exception_ptr failure;
    try {
        logicTask.get();
    } catch (...) {
        failure = std::current_exception();
    }
    setRunning(false);
    clearStopping();
    g_logger.setLogicThreadIndex(Logger::kNoThread);
    g_luaThreadIndex.store(-1, std::memory_order_release);
    if (failure)
        std::rethrow_exception(failure);
}

void GraphicalApplication::runLogicTask()
{
    const int16_t index = stdext::getThreadIndex();
    g_logger.setLogicThreadIndex(index);
    g_luaThreadIndex.store(index, std::memory_order_release);

    while (!isStopping()) {
        poll();
        std::this_thread::sleep_for(kHiddenLoopSleep);
    }
}

void GraphicalApplication::mainPoll()
{
    const StatsZone zone(StatsCategory::Polling, "MainPoll");
    {
        const StatsZone clockZone(StatsCategory::Polling, "ClockUpdate");
        g_clock.update();
    }
    {
        const StatsZone dispatcherZone(StatsCategory::Polling, "DispatcherPoll");
        g_mainThreadDispatcher.poll();
    }
    // FIXME: the window's messages and the pending mouse move, once they exist.
    if (g_clock.millis() - m_lastTexturePoll >= kTexturePollInterval) {
        const StatsZone textureZone(StatsCategory::Polling, "TexturePoll");
        m_lastTexturePoll = g_clock.millis();
        g_textures.updateAnimatedTextures();
    }
}

void GraphicalApplication::poll()
{
    runPeriodicCleanups();
    Application::poll();
    // FIXME: the sounds first, once they exist.
    g_particles.poll();

    // Without a shown window nothing records the foreground map, whose
    // events would otherwise run there.
    g_foregroundMapDispatcher.poll();
}

void GraphicalApplication::runPeriodicCleanups()
{
    // FIXME: every 2 s (g_thingTextureTimer), the textures of thing types
    // unused for a minute, once the thing types exist.
    if (g_textureCacheTimer.ticksElapsed() >= kTextureCacheCleanupInterval) {
        g_textures.removeUnused();
        g_textureCacheTimer.restart();
    }
    if (g_luaGcTimer.ticksElapsed() >= kLuaGarbageCollectionInterval) {
        g_lua.collectGarbage();
        g_luaGcTimer.restart();
    }
}

void GraphicalApplication::doScreenshot(std::string file)
{
    if (file.empty())
        file = "screenshot.png";
    // The pixels are read where the GPU is owned.
    g_mainThreadDispatcher.addEvent([file = std::move(file)] {
        // FIXME: read the viewport's pixels and write them as PNG on the
        // thread pool, once the window and the graphics context exist.
        g_logger.error("Can't do screenshot: {} needs a window, and the application runs without one", file);
    });
}

void GraphicalApplication::doMapScreenshot(std::string file)
{
    // FIXME: handed to the client's draw events, once they exist; without
    // them nothing happens.
    (void)file;
}

void GraphicalApplication::close()
{
    m_onInputEvent = true;
    Application::close();
    m_onInputEvent = false;
}
