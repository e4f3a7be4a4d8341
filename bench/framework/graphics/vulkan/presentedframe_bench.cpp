// Report only: the map frame (support/mapframe.h) recorded, drawn and
// presented on a real X11 window of 600 x 480 (vertical sync off) by each
// backend on its software driver: by the Vulkan backend, fed from the map
// pool, and by the GL path, the pools replayed and the buffers swapped, as
// the program's main loop does for each. Needs an X server (DISPLAY).

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/vulkan/vulkanbackend.h>
#include <framework/graphics/vulkan/vulkanrenderer.h>

#include <support/mapframe.h>
#include <support/presentwindow.h>
#include <support/softwarevulkan.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The map pool records the frame anew, as when creatures walk.
void recordMapFrame(const std::vector<MapFrame::Quad>& quads, const TexturePtr& texture)
{
    const Rect view(Point(0, 0), MapFrame::kViewSize);
    const auto drawMap = [&] {
        for (const MapFrame::Quad& quad : quads)
            g_drawPool.addTexturedRect(quad.dest, texture, quad.src);
    };
    g_drawPool.repaint(DrawPoolType::Map);
    g_drawPool.preDraw(DrawPoolType::Map, drawMap, nullptr, view, view, Color(0, 0, 0, 255));
}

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
    PresentWindow present(PlatformWindow::kVulkanBackend);
    X11Window& window = present.window();
    VulkanBackend backend;
    if (!present.isVisible() || !backend.init(window.getWindowHandle(), window.getWidth(), window.getHeight()) ||
        !backend.isBatchReady()) {
        state.SkipWithError("the Vulkan backend did not come up with its batch");
        backend.shutdown();
        return;
    }
    const std::vector<MapFrame::Quad> quads = MapFrame::quads(32);
    const auto texture = std::make_shared<Texture>(MapFrame::spriteSheet(), MipmapChain::None);
    g_drawPool.init();
    VulkanRenderer renderer;

    for (auto _ : state) {
        window.poll();
        recordMapFrame(quads, texture);
        renderer.feed(backend.getSpriteBatch(), backend.getExtent());
        if (!backend.renderFrame(true) && !backend.isInitialized()) {
            state.SkipWithError("a frame failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads.size()));
    g_drawPool.terminate();
    backend.shutdown();
}

void BM_PresentedMapFrameGl(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X server (DISPLAY)");
        return;
    }
    PresentWindow present("gl");
    X11Window& window = present.window();
    if (!present.isVisible() || !window.hasGLContext()) {
        state.SkipWithError("the window did not come up with its GL context");
        return;
    }
    const std::vector<MapFrame::Quad> quads = MapFrame::quads(32);
    // Made after the window: it goes first, while the window's context is current.
    const auto texture = std::make_shared<Texture>(MapFrame::spriteSheet(), MipmapChain::None);
    g_drawPool.init();
    g_drawPool.get(DrawPoolType::Map)->resizeFrameBuffer(MapFrame::kViewSize);

    for (auto _ : state) {
        window.poll();
        recordMapFrame(quads, texture);
        g_painter->clear(Color::black);
        g_drawPool.draw();
        window.swapBuffers();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads.size()));
    g_drawPool.terminate();
}

}

BENCHMARK(BM_PresentedMapFrameVulkan)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentedMapFrameGl)->Unit(benchmark::kMicrosecond)->UseRealTime();
