// The application falling back to OpenGL ES when its Vulkan renderer fails
// while it runs: its own test program, since g_app starts and stops only
// once per process. Needs an X server.

#include <framework/app/applicationcontext.h>
#include <framework/app/graphicalapplication.h>
#include <framework/graphics/vulkan/vulkanbackend.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/ui/userinterface.h>
#include <framework/window/platformwindow.h>

#include <support/logcapture.h>
#include <support/vfsfixture.h>
#include <support/vulkandevice.h>
#include <support/x11peer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>

namespace {

constexpr int kFailingSubmit = 10;
constexpr int kRendersAfterTheFailure = 30;

std::atomic<int> g_renders{0};
std::atomic<int> g_rendersAtTheFailure{-1};
// Submissions are counted from the first frame on: the bring-up submits too.
bool g_counting = false;
int g_submits = 0;
PFN_vkQueueSubmit g_realSubmit = nullptr;

// The tenth frame's submission fails, as a lost device would.
VKAPI_ATTR VkResult VKAPI_CALL failingTenthSubmit(VkQueue queue, uint32_t count, const VkSubmitInfo* submits, VkFence fence)
{
    if (g_counting && ++g_submits == kFailingSubmit) {
        g_rendersAtTheFailure.store(g_renders.load());
        return VK_ERROR_DEVICE_LOST;
    }
    // Through the backend's instance: the loader's entry serves any device.
    if (!g_realSubmit)
        g_realSubmit = reinterpret_cast<PFN_vkQueueSubmit>(VulkanFunctionOverride::real(VulkanBackend::instance().getInstance(), "vkQueueSubmit"));
    return g_realSubmit(queue, count, submits, fence);
}

// Stops the application once it recorded enough frames after the failure.
class CountingInterface : public UserInterface
{
public:
    void render(DrawPoolType type) override
    {
        UserInterface::render(type);
        if (type != DrawPoolType::ForegroundUI)
            return;
        const int renders = ++g_renders;
        const int failedAt = g_rendersAtTheFailure.load();
        if (failedAt >= 0 && renders == failedAt + kRendersAfterTheFailure)
            g_app.exit();
    }
};

class VulkanFallback : public SoftwareVulkanTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the application's window needs an X server (DISPLAY)";
        displayShare.emplace(X11ServerLock::Mode::Shared);
        SoftwareVulkanTest::SetUp();
    }

    std::optional<X11ServerLock> displayShare;
};

}

// NOTE: before, a frame that failed left the window without frames for the
// rest of the process.
TEST_F(VulkanFallback, aFailureWhileRunningFallsBackToOpenGlOnceAndKeepsRecording)
{
    CountingInterface ui;
    g_app.setUserInterface(&ui);
    writeReal("work/config.ini", "[graphics]\nrenderBackend = vulkan\n");
    // The sprite batch comes up: the frames before the failure are fed from
    // the pools while the logic thread records them.
    for (const char* shader : {"sprite.vert.spv", "sprite.frag.spv"})
        writeReal(std::string("work/data/shaders/vulkan/") + shader, builtVulkanShader(shader));
    const auto submit = overrideVulkanFunction("vkQueueSubmit", failingTenthSubmit);
    LogCapture log;
    g_app.init({"zembra"}, std::make_unique<GraphicalApplicationContext>(32, nullptr, registerFrameworkLuaApi));
    ASSERT_FALSE(g_window.hasGLContext());
    ASSERT_TRUE(g_app.startVulkanRendering()) << VulkanBackend::instance().getLastError();
    ASSERT_TRUE(VulkanBackend::instance().isBatchReady());
    g_counting = true;

    g_app.run();

    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "WARNING: [vulkan] vkQueueSubmit failed - staying on the OpenGL path"), 1) << log.text();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[vulkan] backend unavailable, rendering with OpenGL"), 1) << log.text();
    EXPECT_FALSE(VulkanBackend::instance().isInitialized());
    EXPECT_TRUE(g_window.hasGLContext());
    EXPECT_GE(g_renders.load(), g_rendersAtTheFailure.load() + kRendersAfterTheFailure);
    // The last frames are GL's: black, not the Vulkan path's clear colour.
    X11Peer peer;
    const X11Peer::Rgb shown = peer.pixel(g_window.getWindowHandle().window, {10, 10});
    EXPECT_EQ(shown, (X11Peer::Rgb{0, 0, 0}));

    g_app.deinit();
    g_app.terminate();
    g_app.setUserInterface(nullptr);
}
