// Start to first frame, as the program goes through it on the sample work
// directory, in three parts:
//   Window      the X window made from the sample's settings, shown, and
//               reported visible;
//   Context     its EGL context, the graphics context with the painter's
//               programs, the texture atlases and the five draw pools;
//   FirstFrame  the interface pool recorded, every pool replayed, the frame
//               swapped, and GL finished with it.
// Total is the three together. Each iteration starts from nothing and tears
// everything down again; only its part is timed, and each runs a fixed five
// times (a whole start each), so that the shorter parts do not start the
// program hundreds of times. Needs an X server (DISPLAY).
//
// The window is first made without a GL context (as for a Vulkan request),
// so that making the context can be timed apart; the program makes both in
// one step, which costs the same.

#include <framework/core/color.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/textureatlasmanager.h>
#include <framework/graphics/text/ttfloader.h>
#include <framework/resources/graphicssettings.h>
#include <framework/ui/userinterface.h>
#include <framework/window/x11window.h>

#include <support/softwarecontext.h>

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

enum class Part {
    Window,
    Context,
    FirstFrame,
    Total,
};

GraphicsSettings sampleSettings()
{
    std::ifstream in(std::string(ZB_SOURCE_DIR) + "/sample/config.ini");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    GraphicsSettings settings;
    settings.readIni(text);
    return settings;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template<Part timed>
void BM_StartToFirstFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X server (DISPLAY)");
        return;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    startMainThreadDispatcher();
    const GraphicsSettings settings = sampleSettings();
    // The other benchmarks of the run draw on a context of their own.
    const KeptGraphicsContext kept;
    UserInterface ui;

    for (auto _ : state) {
        double seconds[3] = {};
        X11Window window;
        window.setRenderBackendSource([] { return std::string(PlatformWindow::kVulkanBackend); });

        auto start = std::chrono::steady_clock::now();
        window.init();
        window.show();
        while (!window.isVisible()) {
            window.poll();
            std::this_thread::yield();
        }
        seconds[0] = secondsSince(start);

        start = std::chrono::steady_clock::now();
        window.ensureGLContext();
        g_graphics.init(window.getSize());
        TTFLoader::init();
        g_graphics.setViewportSize(window.getSize());
        g_atlas.init(settings.mapAtlasSize, settings.foregroundAtlasSize);
        g_drawPool.init();
        g_drawPool.get(DrawPoolType::ForegroundUI)->resizeFrameBuffer(window.getSize());
        ui.resizeRoot(window.getSize());
        seconds[1] = secondsSince(start);

        start = std::chrono::steady_clock::now();
        ui.render(DrawPoolType::ForegroundUI);
        g_painter->clear(Color::black);
        g_drawPool.draw();
        window.swapBuffers();
        glFinish();
        seconds[2] = secondsSince(start);

        switch (timed) {
        case Part::Window: state.SetIterationTime(seconds[0]); break;
        case Part::Context: state.SetIterationTime(seconds[1]); break;
        case Part::FirstFrame: state.SetIterationTime(seconds[2]); break;
        case Part::Total: state.SetIterationTime(seconds[0] + seconds[1] + seconds[2]); break;
        }

        g_drawPool.terminate();
        g_atlas.terminate();
        g_graphics.terminate();
        window.terminate();
    }
}

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

#define ZB_STARTUP_BENCHMARK(part)                                                                                                         \
    BENCHMARK(BM_StartToFirstFrame<Part::part>)                                                                                            \
        ->Name("BM_StartToFirstFrame/" #part)                                                                                              \
        ->UseManualTime()                                                                                                                  \
        ->Iterations(5)                                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                                    \
        ->ComputeStatistics("min", minimum)

ZB_STARTUP_BENCHMARK(Window);
ZB_STARTUP_BENCHMARK(Context);
ZB_STARTUP_BENCHMARK(FirstFrame);
ZB_STARTUP_BENCHMARK(Total);

} // namespace
