#pragma once

#include "application.h"
#include "displaysettings.h"
#include "framecounter.h"
#include "mousemovecoalescer.h"
#include "screenshot.h"
#include "thingtexturesweep.h"

#include <framework/core/size.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

class ApplicationDrawEvents;
class HtmlDocuments;
class SoundSystem;
class Timer;
class UserInterface;

// The class of g_app: the application as a windowed, two-threaded program.
//
// The main thread owns the window and the GPU: it runs the main loop (run)
// with its poll (mainPoll), which pumps the window, drains
// g_mainThreadDispatcher and advances animated textures, then replays what
// the draw pools last published, presents the frame and paces itself. One
// thread-pool task, the logic thread, runs for as long as the main loop: it
// polls (Lua, g_dispatcher, the connections, sound, particles and the
// periodic clean-ups) and records the draw pools, some in parallel tasks.
// The two meet only at the draw pools' published frames, the pending mouse
// move, and flags that are atomic.
//
// The neighbours that do not exist yet (the interface toolkit, the HTML
// layer, sound, the game's thing types) take part through the services
// below, which do nothing until their subsystem installs its own.
//
// Order of life: init -> run -> deinit -> terminate, each once, on the main
// thread; "init.lua" and two polls run on the main thread before the logic
// thread starts, and Lua runs only on the logic thread after that.
class GraphicalApplication : public Application
{
public:
    // How long each loop idles per pass while the window is not visible.
    static constexpr std::chrono::milliseconds kHiddenLoopSleep{10};
    // How long the main loop idles after each frame while unfocused.
    static constexpr std::chrono::milliseconds kUnfocusedFrameSleep{33};
    // Periods of the logic thread's clean-ups, in clock milliseconds.
    static constexpr int64_t kThingTextureCleanupInterval = 2000;
    static constexpr int64_t kTextureCacheCleanupInterval = 1'800'000;
    static constexpr int64_t kLuaGarbageCollectionInterval = 900'000;
    // The main loop advances animated textures at most this often.
    static constexpr int64_t kTexturePollInterval = 16;
    // The logic loop's target while the main loop is paced.
    static constexpr uint16_t kPacedProcessingFps = 500;

    GraphicalApplication();
    ~GraphicalApplication() override;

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

    // The window's size changed: the viewport, the interface root and the
    // interface pool's frame buffer follow (logic thread once running).
    void resize(const Size& size);
    // What the window's input callback does with an event (main thread).
    void handleInputEvent(const InputEvent& event);
    // Posts an input event to the logic thread, after the pending move.
    void queueInputEvent(const InputEvent& event);

    // The window has no GL context (a Vulkan renderer was asked for and is
    // not there): makes one and builds the graphics context, the atlases and
    // the pools again on it. Main thread, before run.
    void restoreGLRendering();
    // Brings the Vulkan renderer up on the window ("renderBackend =
    // vulkan"); false when it cannot start. Main thread, before run.
    bool startVulkanRendering();

    // Installed by the subsystems that provide them; null restores the
    // stand-in that does nothing. Set before init.
    void setUserInterface(UserInterface* ui);
    UserInterface& getUserInterface() const { return *m_ui; }
    void setHtmlDocuments(HtmlDocuments* documents);
    HtmlDocuments& getHtmlDocuments() const { return *m_htmlDocuments; }
    void setSoundSystem(SoundSystem* sound);
    SoundSystem& getSoundSystem() const { return *m_sound; }
    void setThingTextureSource(ThingTextureSource* source);
    ThingTextureSource& getThingTextureSource() const { return *m_thingTextures; }
    // The context's draw events, or the program without a game.
    ApplicationDrawEvents& getDrawEvents() const { return *m_drawEventsInUse; }

    // True while an input event, a resize or a window close is being handled.
    bool isOnInputEvent() const { return m_onInputEvent.load(std::memory_order_relaxed); }

    // Drawing switches and text scales that scripts set on g_app and the
    // drawing code reads; the calls below are the script-facing names.
    DisplaySettings& getDisplaySettings() { return m_display; }
    const DisplaySettings& getDisplaySettings() const { return m_display; }
    void optimize(bool on) { m_display.optimize(on); }
    bool isOptimized() const { return m_display.isOptimized(); }
    void forceEffectOptimization(bool on) { m_display.forceEffectOptimization(on); }
    bool isEffectOptimizationForced() const { return m_display.isEffectOptimizationForced(); }
    void setDrawEffectOnTop(bool on) { m_display.setDrawEffectOnTop(on); }
    bool isDrawingEffectsOnTop() const { return m_display.isDrawingEffectsOnTop(); }
    void setDrawTexts(bool on) { m_display.setDrawTexts(on); }
    bool isDrawingTexts() const { return m_display.isDrawingTexts(); }
    void setCreatureInformationScale(float scale) { m_display.setCreatureInformationScale(scale); }
    float getCreatureInformationScale() const { return m_display.getCreatureInformationScale(); }
    void setAnimatedTextScale(float scale) { m_display.setAnimatedTextScale(scale); }
    float getAnimatedTextScale() const { return m_display.getAnimatedTextScale(); }
    void setStaticTextScale(float scale) { m_display.setStaticTextScale(scale); }
    float getStaticTextScale() const { return m_display.getStaticTextScale(); }

    bool isLoadingAsyncTexture() const { return m_loadingAsyncTexture.load(std::memory_order_relaxed); }
    // Forced on while the client's draw events require it; the draw events
    // are told afterwards.
    void setLoadingAsyncTexture(bool on);
    // Nothing this program ships is encrypted.
    bool isEncrypted() const { return false; }

    // The window's display density: window pixels per interface unit. A
    // change tells the window; the layout is applied again in every case.
    void setHUDScale(float scale);
    bool isScaled() const;

    // The frame rates of the main loop (graphics) and of the logic task
    // (processing); the limits are the main loop's.
    uint16_t getFps() const { return m_graphicsFrameCounter.getFps(); }
    uint16_t getProcessingFps() const { return m_processingFrameCounter.getFps(); }
    uint16_t getMaxFps() const { return m_graphicsFrameCounter.getMaxFps(); }
    void setMaxFps(uint16_t maxFps) { m_graphicsFrameCounter.setMaxFps(maxFps); }
    uint16_t getTargetFps() const { return m_graphicsFrameCounter.getTargetFps(); }
    void setTargetFps(uint16_t targetFps) { m_graphicsFrameCounter.setTargetFps(targetFps); }
    void resetTargetFps() { m_graphicsFrameCounter.resetTargetFps(); }
    uint16_t getProcessingTargetFps() const { return m_processingFrameCounter.getTargetFps(); }

    // A picture of the whole window, written later; an empty name is
    // "screenshot.png".
    void doScreenshot(std::string file);
    // A picture of the map alone, taken by the client's draw events.
    void doMapScreenshot(std::string file);

private:
    void installWindowCallbacks();
    void createAtlasesAndPools();
    void runLogicTask();
    void runLogicLoop();
    void drawFrame();
    void presentFrame();
    // The Vulkan frame cycle; false when the frame still needs the GL path.
    bool presentVulkanFrame();
    // The Vulkan renderer failed while running: the logic thread stops
    // recording while the GL context and the pools are built, then goes on.
    void fallBackToGLRendering(std::future<void>& logicTask);
    void onGraphicsSecond();
    void deliverPendingMouseMove();
    void deliverInputEvent(const InputEvent& event);
    void runPeriodicCleanups();

    std::atomic<bool> m_onInputEvent{false};
    std::atomic<bool> m_loadingAsyncTexture{false};
    DisplaySettings m_display;
    // Its waits serve the game connections (LogicLoopTiming).
    FrameCounter m_processingFrameCounter;
    FrameCounter m_graphicsFrameCounter;
    MouseMoveCoalescer m_pendingMouseMove;
    std::shared_ptr<ApplicationDrawEvents> m_drawEvents;
    ApplicationDrawEvents* m_drawEventsInUse;
    UserInterface* m_ui;
    HtmlDocuments* m_htmlDocuments;
    SoundSystem* m_sound;
    ThingTextureSource* m_thingTextures;
    ThingTextureSweep m_thingTextureSweep;
    // Main thread only.
    ScreenshotQueue m_screenshots;
    int64_t m_lastTexturePoll = 0;
    // Main thread: whether Vulkan draws the frames, and whether its sprite
    // batch was fed for the frame being drawn.
    bool m_vulkanRendering = false;
    bool m_vulkanBatchActive = false;
    // Asks the logic loop to end without stopping the application.
    std::atomic<bool> m_logicPauseRequested{false};
};

extern GraphicalApplication g_app;

// The clocks of the logic thread's periodic clean-ups: the Lua garbage
// collection, the texture cache and the textures of unused thing types.
extern Timer g_luaGcTimer;
extern Timer g_textureCacheTimer;
extern Timer g_thingTextureTimer;
