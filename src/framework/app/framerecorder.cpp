/*
 * Chooses what to record in this iteration, then either records at most the interface in place or
 * spreads the pools over the calling thread and thread-pool tasks. The tasks hold references to
 * the events and the interface, so both the normal end and the error path wait for them before
 * leaving. An exception thrown on the calling thread wins over those of the tasks.
 */
#include "framerecorder.h"

#include "applicationdrawevents.h"

#include <framework/core/statszone.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/ui/userinterface.h>

#include <exception>
#include <future>
#include <vector>

namespace {

bool isUnconsumed(DrawPoolType type)
{
    return g_drawPool.hasUnconsumedFrame(type);
}

// Waits for every task in order; the first exception is raised after the last.
void waitForAll(std::vector<std::future<void>>& tasks)
{
    // get() rethrows a task's exception; leaving the loop there would return with later tasks
    // possibly still running.
    std::exception_ptr failure;
    for (std::future<void>& task : tasks) {
        try {
            task.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

}

void FrameRecorder::record(ApplicationDrawEvents& events, UserInterface& ui)
{
    const bool foreground = !isUnconsumed(DrawPoolType::ForegroundUI) && events.canDraw(DrawPoolType::ForegroundUI);
    // The three map pools go together: if only Light is still unconsumed, map is false and none of
    // them is recorded.
    const bool map = events.canDraw(DrawPoolType::Map) && !isUnconsumed(DrawPoolType::Map) && !isUnconsumed(DrawPoolType::Light) &&
        !isUnconsumed(DrawPoolType::ForegroundMap);
    if (foreground || map) {
        const StatsZone zone(StatsCategory::Drawing, "DrawPrepare");
        events.prepareRecording();
    }
    if (!map) {
        g_foregroundMapDispatcher.poll();
        if (foreground) {
            const StatsZone zone(StatsCategory::Drawing, "DrawForegroundUI");
            ui.render(DrawPoolType::ForegroundUI);
        }
        return;
    }

    std::vector<std::future<void>> tasks;
    try {
        if (foreground) {
            tasks.push_back(g_threadPool.submit([&ui] {
                const StatsZone zone(StatsCategory::Drawing, "DrawForegroundUI");
                ui.render(DrawPoolType::ForegroundUI);
            }));
        }
        {
            // The interface task may already be running here; light and foreground map are
            // submitted only after the preload has returned.
            const StatsZone zone(StatsCategory::Drawing, "DrawPreload");
            events.preload();
        }
        for (const DrawPoolType type : {DrawPoolType::Light, DrawPoolType::ForegroundMap}) {
            if (!events.canDraw(type)) {
                if (type == DrawPoolType::ForegroundMap)
                    g_foregroundMapDispatcher.poll();
                continue;
            }
            tasks.push_back(g_threadPool.submit([&events, type] {
                const StatsZone zone(StatsCategory::Drawing, type == DrawPoolType::Light ? "DrawLight" : "DrawForegroundMap");
                events.draw(type);
            }));
        }
        {
            const StatsZone zone(StatsCategory::Drawing, "DrawMap");
            events.draw(DrawPoolType::Map);
        }
    } catch (...) {
        // The tasks started so far still use the events and the interface.
        for (std::future<void>& task : tasks)
            task.wait();
        throw;
    }
    // Outside the try, because get() empties a future and the handler's wait() needs a valid one.
    waitForAll(tasks);
}
