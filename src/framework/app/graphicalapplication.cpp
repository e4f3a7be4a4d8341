#include "graphicalapplication.h"

#include "applicationdrawevents.h"
#include "framerecorder.h"
#include "logiclooptiming.h"

#include <framework/core/clock.h>
#include <framework/core/color.h>
#include <framework/core/logger.h>
#include <framework/core/standin.h>
#include <framework/core/statszone.h>
#include <framework/core/threadindex.h>
#include <framework/core/threadpool.h>
#include <framework/core/timer.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/textureatlasmanager.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/graphics/particles/particlemanager.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/graphics/text/ttfloader.h>
#include <framework/graphics/vulkan/vulkanbackend.h>
#include <framework/graphics/vulkan/vulkanrenderer.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/configmanager.h>
#include <framework/sound/soundsystem.h>
#include <framework/ui/html/htmldocuments.h>
#include <framework/ui/mouse.h>
#include <framework/ui/userinterface.h>
#include <framework/window/platformwindow.h>

#include <exception>
#include <future>
#include <thread>

namespace {

// Marks the application as handling input for as long as it lives, so that
// a handler that throws cannot leave the mark set.
class InputHandlingScope
{
public:
    explicit InputHandlingScope(std::atomic<bool>& handling) : m_handling(handling) { m_handling.store(true, std::memory_order_relaxed); }
    ~InputHandlingScope() { m_handling.store(false, std::memory_order_relaxed); }
    InputHandlingScope(const InputHandlingScope&) = delete;
    InputHandlingScope& operator=(const InputHandlingScope&) = delete;

private:
    std::atomic<bool>& m_handling;
};

}

GraphicalApplication::GraphicalApplication()
    : m_processingFrameCounter(LogicLoopTiming::instance()), m_drawEventsInUse(&standIn<ApplicationDrawEvents>()),
      m_ui(&standIn<UserInterface>()), m_htmlDocuments(&standIn<HtmlDocuments>()), m_sound(&standIn<SoundSystem>()),
      m_thingTextures(&standIn<ThingTextureSource>())
{}

GraphicalApplication::~GraphicalApplication() = default;

void GraphicalApplication::setUserInterface(UserInterface* ui)
{
    m_ui = ui ? ui : &standIn<UserInterface>();
}

void GraphicalApplication::setHtmlDocuments(HtmlDocuments* documents)
{
    m_htmlDocuments = documents ? documents : &standIn<HtmlDocuments>();
}

void GraphicalApplication::setSoundSystem(SoundSystem* sound)
{
    m_sound = sound ? sound : &standIn<SoundSystem>();
}

void GraphicalApplication::setThingTextureSource(ThingTextureSource* source)
{
    m_thingTextures = source ? source : &standIn<ThingTextureSource>();
}

void GraphicalApplication::init(const std::vector<std::string>& arguments, std::unique_ptr<ApplicationContext> context)
{
    Application::init(arguments, std::move(context));
    if (const auto* graphical = dynamic_cast<const GraphicalApplicationContext*>(getContext()))
        m_drawEvents = graphical->getDrawEvents();
    m_drawEventsInUse = m_drawEvents ? m_drawEvents.get() : &standIn<ApplicationDrawEvents>();

    // The window makes its GL context unless "config.ini" asked for Vulkan.
    g_window.setRenderBackendSource([] { return g_configs.getRenderBackend(); });
    g_window.init();
    g_window.hide();
    g_window.setTitleBarColor(Color::black);
    installWindowCallbacks();

    m_ui->createRoot();
    g_graphics.init(g_window.getSize());
    TTFLoader::init();
    if (getContext() && getContext()->getSpriteSize() != 0)
        g_drawPool.setSpriteSize(getContext()->getSpriteSize());
    createAtlasesAndPools();
    resize(g_window.getSize());

    m_sound->init();
    m_processingFrameCounter.restart();
    m_graphicsFrameCounter.restart();
}

void GraphicalApplication::installWindowCallbacks()
{
    // Once the main loop runs, what the window reports is work for the logic
    // thread; before that no logic thread exists and it is done at once.
    g_window.setOnResize([this](const Size& size) {
        if (isRunning())
            g_dispatcher.addEvent([this, size] { resize(size); });
        else
            resize(size);
    });
    g_window.setOnInputEvent([this](const InputEvent& event) { handleInputEvent(event); });
    g_window.setOnClose([this] { g_dispatcher.addEvent([this] { close(); }); });
}

void GraphicalApplication::createAtlasesAndPools()
{
    g_atlas.init(g_configs.getMapAtlasSize(), g_configs.getForegroundAtlasSize());
    g_drawPool.init();
}

void GraphicalApplication::restoreGLRendering()
{
    g_window.ensureGLContext();
    // What init built without a context holds no GL objects.
    g_drawPool.terminate();
    g_atlas.terminate();
    g_graphics.init(g_window.getSize());
    createAtlasesAndPools();
    resize(g_window.getSize());
}

bool GraphicalApplication::startVulkanRendering()
{
    VulkanBackend& backend = VulkanBackend::instance();
    backend.setVerticalSyncSource([] { return g_window.vsyncEnabled(); });
    if (!backend.init(g_window.getWindowHandle(), g_window.getWidth(), g_window.getHeight()))
        return false;
    // A changed vertical sync takes effect with a new swap chain.
    g_window.setVulkanSwapChainResize([](const Size& size) {
        if (VulkanBackend::instance().isInitialized())
            VulkanBackend::instance().resize(size.width, size.height);
    });
    m_vulkanRendering = true;
    return true;
}

void GraphicalApplication::fallBackToGLRendering(std::future<void>& logicTask)
{
    m_vulkanRendering = false;
    g_window.setVulkanSwapChainResize(nullptr);
    g_logger.info("[vulkan] backend unavailable, rendering with OpenGL");
    m_logicPauseRequested.store(true);
    logicTask.wait();
    m_logicPauseRequested.store(false);
    restoreGLRendering();
    logicTask = g_threadPool.submit([this] { runLogicTask(); });
}

void GraphicalApplication::deinit()
{
    g_window.hide();
    // Asked for, but no frame was shown to read them from.
    m_screenshots.clear();
    Application::deinit();
}

void GraphicalApplication::terminate()
{
    g_particles.terminate();
    m_htmlDocuments->terminate();
    m_ui->terminate();
    m_screenshots.waitForWrites();
    Application::terminate();
    m_sound->terminate();
    g_mouse.terminate();
    g_drawPool.terminate();
    g_atlas.terminate();
    g_graphics.releasePainter();
    // FreeType goes only after the fonts it made are gone.
    g_fonts.clearFonts();
    TTFLoader::terminate();
    g_textures.terminate();
    g_graphics.terminate();
    // Its surface lives on the window's X connection.
    VulkanBackend::instance().shutdown();
    g_window.terminate();
}

void GraphicalApplication::run()
{
    g_window.show();
    // Two passes on the main thread, before any other thread touches Lua.
    mainPoll();
    poll();
    mainPoll();
    poll();

    raiseScriptCallback("onRun");

    // The logic thread takes Lua over while it runs; this thread has it back
    // for the shutdown.
    const int16_t luaThread = g_luaThreadIndex.load(std::memory_order_acquire);
    std::future<void> logicTask = g_threadPool.submit([this] { runLogicTask(); });
    setRunning(true);
    m_graphicsFrameCounter.restart();

    while (!isStopping()) {
        mainPoll();
        if (!g_window.isVisible()) {
            std::this_thread::sleep_for(kHiddenLoopSleep);
            continue;
        }
        drawFrame();
        presentFrame();
        if (m_vulkanRendering && !VulkanBackend::instance().isInitialized())
            fallBackToGLRendering(logicTask);
        if (m_graphicsFrameCounter.update())
            onGraphicsSecond();
        if (!g_window.hasFocus())
            std::this_thread::sleep_for(kUnfocusedFrameSleep);
    }

    // The task catches what it throws (runLogicTask); this only waits.
    logicTask.wait();
    setRunning(false);
    clearStopping();
    g_logger.setLogicThreadIndex(Logger::kNoThread);
    g_luaThreadIndex.store(luaThread, std::memory_order_release);
}

void GraphicalApplication::drawFrame()
{
    const StatsZone zone(StatsCategory::Drawing, "DrawPool");
    VulkanBackend& vulkan = VulkanBackend::instance();
    m_vulkanBatchActive = m_vulkanRendering && vulkan.isBatchReady();
    if (m_vulkanBatchActive) {
        VulkanRenderer::instance().feed(vulkan.getSpriteBatch(), vulkan.getExtent());
        return;
    }
    if (!g_window.hasGLContext() || !g_painter) {
        // Nothing draws the pools: the logic thread records on all the same.
        VulkanRenderer::instance().discardPools();
        return;
    }
    // After a swap the back buffer holds nothing defined: each frame starts
    // from black.
    g_painter->clear(Color::black);
    g_drawPool.draw();
    // The frame is complete and not yet swapped: the one moment its pixels
    // can be read.
    m_screenshots.readFrame(g_graphics.getViewportSize());
}

void GraphicalApplication::presentFrame()
{
    const StatsZone zone(StatsCategory::Drawing, "SwapBuffers");
    if (m_vulkanRendering && presentVulkanFrame())
        return;
    // The frame the batch was fed is lost: every pool records anew.
    if (m_vulkanBatchActive) {
        for (uint8_t type = 0; type < kDrawPoolCount; ++type)
            g_drawPool.repaint(static_cast<DrawPoolType>(type));
    }
    g_window.swapBuffers();
}

bool GraphicalApplication::presentVulkanFrame()
{
    VulkanBackend& backend = VulkanBackend::instance();
    if (!backend.isInitialized())
        return false;
    const bool capturing = m_screenshots.hasPending();
    if (capturing)
        backend.requestCapture();
    const bool presented = backend.renderFrame(m_vulkanBatchActive);
    Size size;
    std::vector<uint8_t> pixels;
    if (backend.takeCapture(size, pixels))
        m_screenshots.saveFrame(size, pixels);
    else if (capturing && !backend.isCaptureRequested())
        m_screenshots.clear(); // tried, and dropped with its reason logged
    return presented;
}

void GraphicalApplication::onGraphicsSecond()
{
    // An unpaced main loop leaves the logic loop unpaced too.
    const bool paced = g_window.vsyncEnabled() || getMaxFps() != 0 || getTargetFps() != 0;
    const uint16_t processingTarget = paced ? kPacedProcessingFps : 0;
    if (m_processingFrameCounter.getTargetFps() != processingTarget)
        m_processingFrameCounter.setTargetFps(processingTarget);

    const uint16_t fps = getFps();
    g_dispatcher.addEvent([fps] {
        if (g_lua.hasState())
            g_lua.callGlobalField<bool>("g_app", "onFps", fps);
    });
}

void GraphicalApplication::runLogicTask()
{
    const int16_t index = stdext::getThreadIndex();
    g_logger.setLogicThreadIndex(index);
    g_luaThreadIndex.store(index, std::memory_order_release);

    // NOTE: a main loop without its logic thread would show the last frames
    // forever, deaf to scripts and to the window's close button: a failure
    // here stops the application.
    try {
        runLogicLoop();
    } catch (const std::exception& e) {
        g_logger.error("The logic thread stopped: {}", e.what());
        requestStop();
    } catch (...) {
        g_logger.error("The logic thread stopped on an exception that is no std::exception");
        requestStop();
    }
}

void GraphicalApplication::runLogicLoop()
{
    m_processingFrameCounter.restart();
    while (!isStopping() && !m_logicPauseRequested.load()) {
        poll();
        if (!g_window.isVisible()) {
            std::this_thread::sleep_for(kHiddenLoopSleep);
            continue;
        }
        FrameRecorder::record(*m_drawEventsInUse, *m_ui);
        m_processingFrameCounter.update();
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
    {
        const StatsZone windowZone(StatsCategory::Polling, "WindowPoll");
        g_window.poll();
        if (m_pendingMouseMove.isPending())
            g_dispatcher.addEvent([this] { deliverPendingMouseMove(); });
    }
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
    {
        const StatsZone zone(StatsCategory::Polling, "PollSounds");
        m_sound->poll();
    }
    g_particles.poll();

    // While the window is visible the foreground-map recording drains it.
    if (!g_window.isVisible())
        g_foregroundMapDispatcher.poll();
}

void GraphicalApplication::runPeriodicCleanups()
{
    if (g_thingTextureTimer.ticksElapsed() >= kThingTextureCleanupInterval) {
        m_thingTextureSweep.run(*m_thingTextures, g_clock.millis());
        g_thingTextureTimer.restart();
    }
    if (g_textureCacheTimer.ticksElapsed() >= kTextureCacheCleanupInterval) {
        g_textures.removeUnused();
        g_textureCacheTimer.restart();
    }
    if (g_luaGcTimer.ticksElapsed() >= kLuaGarbageCollectionInterval) {
        g_lua.collectGarbage();
        g_luaGcTimer.restart();
    }
}

void GraphicalApplication::handleInputEvent(const InputEvent& event)
{
    // A released button reads as held until the release is handled.
    const uint32_t presses = event.type == Fw::MouseReleaseInputEvent ? g_window.getMousePressCount(event.mouseButton) : 0;
    if (!isRunning()) {
        if (event.type == Fw::MouseReleaseInputEvent)
            g_window.confirmMouseRelease(event.mouseButton, presses);
        deliverInputEvent(event);
        return;
    }
    if (event.type == Fw::MouseMoveInputEvent) {
        m_pendingMouseMove.add(event);
        return;
    }
    if (event.type == Fw::MouseReleaseInputEvent)
        g_dispatcher.addEvent([button = event.mouseButton, presses] { g_window.confirmMouseRelease(button, presses); });
    queueInputEvent(event);
}

void GraphicalApplication::queueInputEvent(const InputEvent& event)
{
    g_dispatcher.addEvent([this, event] {
        // A click is seen after the moves that came before it.
        deliverPendingMouseMove();
        deliverInputEvent(event);
    });
}

void GraphicalApplication::deliverPendingMouseMove()
{
    // Several deliveries may be queued for one move; the first takes it.
    if (const std::optional<InputEvent> move = m_pendingMouseMove.take())
        deliverInputEvent(*move);
}

void GraphicalApplication::deliverInputEvent(const InputEvent& event)
{
    const InputHandlingScope handling(m_onInputEvent);
    m_ui->inputEvent(event);
}

void GraphicalApplication::resize(const Size& size)
{
    const float scale = g_window.getDisplayDensity();
    g_graphics.setViewportSize(size);
    const Size root(static_cast<int>(static_cast<float>(size.width) / scale), static_cast<int>(static_cast<float>(size.height) / scale));

    {
        const InputHandlingScope handling(m_onInputEvent);
        m_ui->resizeRoot(root);
    }

    g_mainThreadDispatcher.addEvent([root] {
        if (DrawPool* pool = g_drawPool.get(DrawPoolType::ForegroundUI))
            pool->resizeFrameBuffer(root);
    });
}

void GraphicalApplication::setHUDScale(float scale)
{
    if (scale != g_window.getDisplayDensity()) {
        g_window.setDisplayDensity(scale);
        g_window.displayDensityChanged(scale);
    }
    resize(g_graphics.getViewportSize());
}

bool GraphicalApplication::isScaled() const
{
    return g_window.getDisplayDensity() != 1.0f;
}

void GraphicalApplication::setLoadingAsyncTexture(bool on)
{
    m_loadingAsyncTexture.store(m_drawEventsInUse->forcesAsyncTextureLoading() || on, std::memory_order_relaxed);
    m_drawEventsInUse->onLoadingAsyncTextureChanged();
}

void GraphicalApplication::doScreenshot(std::string file)
{
    if (file.empty())
        file = "screenshot.png";
    // Read where the GPU is owned, once the next frame is drawn.
    g_mainThreadDispatcher.addEvent([this, file = std::move(file)] { m_screenshots.add(file); });
}

void GraphicalApplication::doMapScreenshot(std::string file)
{
    m_drawEventsInUse->doMapScreenshot(std::move(file));
}

void GraphicalApplication::close()
{
    const InputHandlingScope handling(m_onInputEvent);
    Application::close();
}
