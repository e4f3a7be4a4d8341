// Report only: the map frame (support/mapframe.h) recorded, fed, drawn and
// presented by the Vulkan backend on a real X11 window (vertical sync off),
// on the software driver. Needs an X server (DISPLAY).

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/vulkan/vulkanbackend.h>
#include <framework/graphics/vulkan/vulkanrenderer.h>
#include <framework/window/x11window.h>

#include <support/mapframe.h>
#include <support/softwarevulkan.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

void BM_PresentedMapFrameVulkan(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X server (DISPLAY)");
        return;
    }
    // The software driver forced, and the build's shaders mounted.
    if (!SoftwareVulkan::get()) {
        state.SkipWithError("no software Vulkan device");
        return;
    }
    g_mainThreadDispatcher.init();
    X11Window window;
    window.setRenderBackendSource([] { return std::string("vulkan"); });
    window.init();
    window.show();
    for (int i = 0; i < 200 && !window.isVisible(); ++i) {
        window.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    VulkanBackend backend;
    if (!backend.init(window.getWindowHandle(), window.getWidth(), window.getHeight()) || !backend.isBatchReady()) {
        state.SkipWithError("the Vulkan backend did not come up with its batch");
        backend.shutdown();
        window.terminate();
        return;
    }
    const std::vector<MapFrame::Quad> quads = MapFrame::quads(32);
    const auto texture = std::make_shared<Texture>(MapFrame::spriteSheet(), MipmapChain::None);
    g_drawPool.init();
    const Rect view(Point(0, 0), MapFrame::kViewSize);
    const auto drawMap = [&] {
        for (const MapFrame::Quad& quad : quads)
            g_drawPool.addTexturedRect(quad.dest, texture, quad.src);
    };
    VulkanRenderer renderer;

    for (auto _ : state) {
        window.poll();
        g_drawPool.repaint(DrawPoolType::Map);
        g_drawPool.preDraw(DrawPoolType::Map, drawMap, nullptr, view, view, Color(0, 0, 0, 255));
        renderer.feed(backend.getSpriteBatch(), backend.getExtent());
        if (!backend.renderFrame(true) && !backend.isInitialized()) {
            state.SkipWithError("a frame failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads.size()));
    g_drawPool.terminate();
    backend.shutdown();
    window.terminate();
}

}

BENCHMARK(BM_PresentedMapFrameVulkan)->Unit(benchmark::kMicrosecond)->UseRealTime();
