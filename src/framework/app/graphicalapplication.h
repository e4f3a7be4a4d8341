#pragma once

#include "application.h"
#include "framecounter.h"

#include <chrono>

class Timer;

// The class of g_app: the application as a two-threaded program. The main
// thread runs the main loop (run) and its poll (mainPoll); one thread-pool
// task, the logic thread, runs Lua and everything scripts drive (poll) for as
// long as the main loop runs.
//
// Until the program has a window it runs headless: both loops go on as they
// do while the window is hidden, nothing is drawn, and the application runs
// until a script or a termination signal asks it to stop.
class GraphicalApplication : public Application
{
public:
    // How long each loop idles per pass while nothing is shown.
    static constexpr std::chrono::milliseconds kHiddenLoopSleep{10};
    // Periods of the logic thread's clean-ups, in clock milliseconds.
    static constexpr int64_t kLuaGarbageCollectionInterval = 900'000;
    static constexpr int64_t kTextureCacheCleanupInterval = 1'800'000;
    // The main loop advances animated textures at most this often.
    static constexpr int64_t kTexturePollInterval = 16;

    void init(const std::vector<std::string>& arguments, std::unique_ptr<ApplicationContext> context) override;
    void deinit() override;
    void terminate() override;
    void run() override;
    // One pass of the logic thread; also run on the main thread before the
    // logic thread starts and after it has ended.
    void poll() override;
    void close() override;

    // One pass of the main thread.
    void mainPoll();

    // True while an input event or a window close is being handled.
    bool isOnInputEvent() const { return m_onInputEvent; }

    // Drawing switches that scripts set and the drawing code reads.
    void optimize(bool on) { m_optimize = on; }
    bool isOptimized() const { return m_optimize; }
    void forceEffectOptimization(bool on) { m_forceEffectOptimization = on; }
    bool isEffectOptimizationForced() const { return m_forceEffectOptimization; }
    void setDrawEffectOnTop(bool on) { m_drawEffectOnTop = on; }
    bool isDrawingEffectsOnTop() const { return m_drawEffectOnTop; }
    void setDrawTexts(bool on) { m_drawTexts = on; }
    bool isDrawingTexts() const { return m_drawTexts; }
    bool isLoadingAsyncTexture() const { return m_loadingAsyncTexture; }
    // FIXME: forced on while the client draws from sprite sheets, and told to
    // the client's draw events, once they exist.
    void setLoadingAsyncTexture(bool on) { m_loadingAsyncTexture = on; }
    // Nothing this program ships is encrypted.
    bool isEncrypted() const { return false; }

    void setCreatureInformationScale(float scale) { m_creatureInformationScale = scale; }
    float getCreatureInformationScale() const { return m_creatureInformationScale; }
    void setAnimatedTextScale(float scale) { m_animatedTextScale = scale; }
    float getAnimatedTextScale() const { return m_animatedTextScale; }
    void setStaticTextScale(float scale) { m_staticTextScale = scale; }
    float getStaticTextScale() const { return m_staticTextScale; }

    // The scale between window pixels and interface coordinates.
    // FIXME: the window holds it, and a change lays the interface out again,
    // once the window exists.
    void setHUDScale(float scale) { m_displayDensity = scale; }
    bool isScaled() const { return m_displayDensity != 1.0f; }

    // The frame rates of the main loop (graphics) and of the logic task
    // (processing); the limits are the main loop's.
    uint16_t getFps() const { return m_graphicsFrameCounter.getFps(); }
    uint16_t getProcessingFps() const { return m_processingFrameCounter.getFps(); }
    uint16_t getMaxFps() const { return m_graphicsFrameCounter.getMaxFps(); }
    void setMaxFps(uint16_t maxFps) { m_graphicsFrameCounter.setMaxFps(maxFps); }
    uint16_t getTargetFps() const { return m_graphicsFrameCounter.getTargetFps(); }
    void setTargetFps(uint16_t targetFps) { m_graphicsFrameCounter.setTargetFps(targetFps); }
    void resetTargetFps() { m_graphicsFrameCounter.resetTargetFps(); }

    // A picture of the whole window, written later; an empty name is
    // "screenshot.png".
    void doScreenshot(std::string file);
    // A picture of the map alone, taken by the client.
    void doMapScreenshot(std::string file);

private:
    void runLogicTask();
    void runPeriodicCleanups();

    bool m_onInputEvent = false;
    // Clock milliseconds of the main loop's last texture poll.
    int64_t m_lastTexturePoll = 0;
    bool m_optimize = true;
    bool m_forceEffectOptimization = true;
    bool m_drawEffectOnTop = false;
    bool m_drawTexts = true;
    bool m_loadingAsyncTexture = false;
    float m_creatureInformationScale = 1.0f;
    float m_animatedTextScale = 1.0f;
    float m_staticTextScale = 1.0f;
    float m_displayDensity = 1.0f;
    FrameCounter m_processingFrameCounter;
    FrameCounter m_graphicsFrameCounter;
};

extern GraphicalApplication g_app;

// The clocks of the logic thread's periodic clean-ups: the Lua garbage
// collection, the texture cache and the textures of unused thing types.
extern Timer g_luaGcTimer;
extern Timer g_textureCacheTimer;
extern Timer g_thingTextureTimer;
