// The backend on a real X11 window under the software driver.

#include <framework/graphics/vulkan/vulkanbackend.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>
#include <support/vulkandevice.h>
#include <support/x11windowfixture.h>

#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// What a frame shows where nothing is drawn while the sprite batch is down. With the batch up, the
// last test finds black there instead.
constexpr X11Peer::Rgb kPlainClearColour{13, 26, 64};

// Gives each test a shown window, a directory for files and a backend that is not up yet. The
// tests call bringUp themselves, so that they can install shaders or replace Vulkan functions
// first.
class VulkanBackendOnWindow : public X11WindowFixture, public VfsFixture
{
protected:
    void SetUp() override
    {
        X11WindowFixture::SetUp();
        // A skip in the base's SetUp returns only from that function, so it has to be noticed here
        // before the window is used.
        if (IsSkipped())
            return;
        ASSERT_TRUE(std::filesystem::exists(SoftwareVulkanDriver::manifest())) << "install mesa-vulkan-drivers";
        driver.emplace();
        window.setRenderBackendSource([] { return std::string("vulkan"); });
        openShown();
        // The backend asks the window when it needs the setting, so a change made later in a test
        // reaches the next choice of present mode.
        backend.setVerticalSyncSource([this] { return window.vsyncEnabled(); });
    }

    // The backend goes first, because its surface must not outlive the window it was made for.
    // GoogleTest also calls this after a skipped SetUp, when the backend was never brought up.
    void TearDown() override
    {
        backend.shutdown();
        X11WindowFixture::TearDown();
    }

    bool bringUp() { return backend.init(window.getWindowHandle(), window.getWidth(), window.getHeight()); }

    // Reads the pixel from the window itself, so a test sees what was really presented and not
    // just what the backend reports.
    X11Peer::Rgb shownAt(const Point& point)
    {
        syncWithServer();
        return peer.pixel(nativeWindow(), point);
    }

    // Frames until the window shows the colour at the point.
    bool framesUntilShown(const Point& point, const X11Peer::Rgb& colour)
    {
        // Each poll presents another frame, because a successful present does not mean that the
        // pixels have reached the window yet. A failed frame counts as not shown, and the polling
        // goes on.
        return pollUntil([&] { return backend.renderFrame(false) && shownAt(point) == colour; });
    }

    // The failure test calls this without calling shutdown first, so it proves that the backend
    // itself lets go of what it had made when a step fails.
    void expectShutDown()
    {
        EXPECT_FALSE(backend.isInitialized());
        EXPECT_EQ(backend.getInstance(), VK_NULL_HANDLE);
        EXPECT_EQ(backend.getSurface(), VK_NULL_HANDLE);
        EXPECT_EQ(backend.getPhysicalDevice(), VK_NULL_HANDLE);
        EXPECT_EQ(backend.getDevice(), VK_NULL_HANDLE);
        EXPECT_EQ(backend.getSwapchain(), VK_NULL_HANDLE);
        EXPECT_EQ(backend.getGraphicsQueue(), VK_NULL_HANDLE);
        EXPECT_EQ(backend.getRenderPass(), VK_NULL_HANDLE);
        EXPECT_EQ(backend.getCommandPool(), VK_NULL_HANDLE);
        EXPECT_EQ(backend.getSwapchainImageCount(), 0u);
    }

    // Bring-up passes without any shader; a test that installs none gets frames with nothing but
    // the clear colour.
    void installShader(const std::string& name) const { writeReal("work/data/shaders/vulkan/" + name, builtVulkanShader(name)); }

    // Empty until SetUp has passed its checks. It is declared before the backend and so destroyed
    // after it: the driver has to be there as long as the backend may still hold Vulkan objects.
    std::optional<SoftwareVulkanDriver> driver;
    VulkanBackend backend;
};

// Failing stand-ins; the frame ones fail only while armed, so that the
// bring-up passes.
bool g_armed = false;

// The case table casts these functions to PFN_vkVoidFunction, which hides a wrong signature from
// the compiler. Parameters and calling convention must therefore match the real function exactly.
VKAPI_ATTR VkResult VKAPI_CALL failingCreateXlibSurface(VkInstance, const VkXlibSurfaceCreateInfoKHR*, const VkAllocationCallbacks*, VkSurfaceKHR*)
{
    return VK_ERROR_INITIALIZATION_FAILED;
}

VKAPI_ATTR VkResult VKAPI_CALL failingCreateDevice(VkPhysicalDevice, const VkDeviceCreateInfo*, const VkAllocationCallbacks*, VkDevice*)
{
    return VK_ERROR_INITIALIZATION_FAILED;
}

VKAPI_ATTR VkResult VKAPI_CALL failingCreateSwapchain(VkDevice, const VkSwapchainCreateInfoKHR*, const VkAllocationCallbacks*, VkSwapchainKHR*)
{
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

// Says yes, but the answer is an error: the flag means nothing.
VKAPI_ATTR VkResult VKAPI_CALL unsureSurfaceSupport(VkPhysicalDevice, uint32_t, VkSurfaceKHR, VkBool32* supported)
{
    *supported = VK_TRUE;
    return VK_ERROR_SURFACE_LOST_KHR;
}

// A device function may only be called for the device it was fetched from. Each case brings up a
// new device, so the failure test clears this pointer and g_realSubmit before it does so.
PFN_vkAcquireNextImageKHR g_realAcquire = nullptr;
VKAPI_ATTR VkResult VKAPI_CALL armedAcquire(VkDevice device, VkSwapchainKHR swapchain, uint64_t timeout, VkSemaphore semaphore, VkFence fence, uint32_t* index)
{
    if (g_armed)
        return VK_ERROR_DEVICE_LOST;
    // Fetched at the first call that goes through, since the device does not exist yet when the
    // override is installed.
    if (!g_realAcquire)
        g_realAcquire = reinterpret_cast<PFN_vkAcquireNextImageKHR>(VulkanFunctionOverride::realDevice(device, "vkAcquireNextImageKHR"));
    return g_realAcquire(device, swapchain, timeout, semaphore, fence, index);
}

PFN_vkQueueSubmit g_realSubmit = nullptr;
// vkQueueSubmit is given a queue but no device, and the lookup in armedSubmit needs one. The test
// stores it here after the bring-up and before its first frame.
VkDevice g_submitDevice = VK_NULL_HANDLE;
VKAPI_ATTR VkResult VKAPI_CALL armedSubmit(VkQueue queue, uint32_t count, const VkSubmitInfo* submits, VkFence fence)
{
    if (g_armed)
        return VK_ERROR_DEVICE_LOST;
    if (!g_realSubmit)
        g_realSubmit = reinterpret_cast<PFN_vkQueueSubmit>(VulkanFunctionOverride::realDevice(g_submitDevice, "vkQueueSubmit"));
    return g_realSubmit(queue, count, submits, fence);
}

}

TEST_F(VulkanBackendOnWindow, bringsUpAndPresentsClearedFramesFromAlternatingSlots)
{
    ASSERT_TRUE(bringUp()) << backend.getLastError();

    EXPECT_TRUE(backend.isInitialized());
    EXPECT_NE(backend.getSurface(), VK_NULL_HANDLE);
    EXPECT_NE(backend.getDevice(), VK_NULL_HANDLE);
    EXPECT_NE(backend.getSwapchain(), VK_NULL_HANDLE);
    EXPECT_EQ(backend.getSwapchainFormat(), VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(backend.getExtent().width, static_cast<uint32_t>(window.getWidth()));
    EXPECT_EQ(backend.getExtent().height, static_cast<uint32_t>(window.getHeight()));
    EXPECT_EQ(backend.getAtlasLayerSize(), 2048u);

    // The slot is read before the frame that uses it, and renderFrame then moves on to the other
    // one: three frames use 0, 1 and 0.
    for (uint32_t slot : {0u, 1u, 0u}) {
        EXPECT_EQ(backend.getCurrentFrame(), slot);
        EXPECT_TRUE(backend.renderFrame(false)) << backend.getLastError();
    }
    EXPECT_TRUE(framesUntilShown({window.getWidth() / 2, window.getHeight() / 2}, kPlainClearColour));

    // A second bring-up makes nothing new.
    const VkDevice device = backend.getDevice();
    const VkSwapchainKHR swapchain = backend.getSwapchain();
    EXPECT_TRUE(bringUp());
    EXPECT_EQ(backend.getDevice(), device);
    EXPECT_EQ(backend.getSwapchain(), swapchain);
}

TEST_F(VulkanBackendOnWindow, aResizedWindowGetsFramesOfItsNewSize)
{
    ASSERT_TRUE(bringUp()) << backend.getLastError();
    const Size larger(window.getWidth() + 120, window.getHeight() + 80);

    window.resize(larger);
    ASSERT_TRUE(pollUntil([&] { return window.getSize() == larger; }));

    // No resize callback is installed here, so renderFrame has to find the new size by itself. The
    // first frames may still have the old one, hence the polling.
    EXPECT_TRUE(pollUntil([&] {
        return backend.renderFrame(false) && backend.getExtent().width == static_cast<uint32_t>(larger.width) &&
            backend.getExtent().height == static_cast<uint32_t>(larger.height);
    })) << backend.getLastError();
    // This point lies outside the old window, which was 120 pixels narrower and 80 lower, so only
    // a frame of the new size can colour it.
    EXPECT_TRUE(framesUntilShown({larger.width - 3, larger.height - 3}, kPlainClearColour));
    // A minimised size changes nothing.
    EXPECT_TRUE(backend.resize(0, 300));
    EXPECT_EQ(backend.getExtent().width, static_cast<uint32_t>(larger.width));
}

TEST_F(VulkanBackendOnWindow, aVerticalSyncChangeRebuildsTheSwapChainWithFifo)
{
    ASSERT_TRUE(bringUp()) << backend.getLastError();
    // If FIFO were in use already, the change below would prove nothing.
    EXPECT_NE(backend.getPresentMode(), VK_PRESENT_MODE_FIFO_KHR);
    // The window calls this from within setVerticalSync: the new mode is checked right after it,
    // with no frame in between. The swapchain has to be rebuilt although the size is the same.
    window.setVulkanSwapChainResize([this](const Size& size) { backend.resize(size.width, size.height); });

    window.setVerticalSync(true);

    EXPECT_TRUE(window.hasVerticalSyncApplied());
    EXPECT_EQ(backend.getPresentMode(), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_TRUE(backend.renderFrame(false)) << backend.getLastError();
}

TEST_F(VulkanBackendOnWindow, eachFailureIsLoggedOnceAndLeavesNothingBehind)
{
    const struct Case
    {
        const char* function;
        PFN_vkVoidFunction replacement;
        // False means that bringUp itself must fail. True means that bringUp and one frame pass
        // and the next frame, with g_armed set, fails.
        bool duringFrames;
        const char* reason;
    } cases[] = {
        {"vkCreateXlibSurfaceKHR", reinterpret_cast<PFN_vkVoidFunction>(failingCreateXlibSurface), false, "failed to create the window surface"},
        {"vkGetPhysicalDeviceSurfaceSupportKHR", reinterpret_cast<PFN_vkVoidFunction>(unsureSurfaceSupport), false,
            "no device supports both graphics and presentation to this window"},
        {"vkCreateDevice", reinterpret_cast<PFN_vkVoidFunction>(failingCreateDevice), false, "failed to create the logical device"},
        {"vkCreateSwapchainKHR", reinterpret_cast<PFN_vkVoidFunction>(failingCreateSwapchain), false, "failed to create the swapchain"},
        {"vkAcquireNextImageKHR", reinterpret_cast<PFN_vkVoidFunction>(armedAcquire), true, "vkAcquireNextImageKHR failed"},
        {"vkQueueSubmit", reinterpret_cast<PFN_vkVoidFunction>(armedSubmit), true, "vkQueueSubmit failed"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.function);
        g_armed = false;
        g_realAcquire = nullptr;
        g_realSubmit = nullptr;
        // Lives for one round of the loop, so that the next case starts with the real function
        // again.
        const VulkanFunctionOverride replaced(row.function, row.replacement);
        const LogCapture log;

        const bool up = bringUp();
        if (row.duringFrames) {
            ASSERT_TRUE(up) << backend.getLastError();
            g_submitDevice = backend.getDevice();
            // Shows that the replacement passes calls on while not armed, so the failure that
            // follows comes from arming alone.
            EXPECT_TRUE(backend.renderFrame(false));
            g_armed = true;
            EXPECT_FALSE(backend.renderFrame(false));
            // Disarmed before the checks: the last renderFrame below must fail because the backend
            // is down, not because the replacement still refuses.
            g_armed = false;
        } else {
            EXPECT_FALSE(up);
        }

        // The reason has to stay readable after the backend has dropped its handles.
        EXPECT_EQ(backend.getLastError(), row.reason);
        const std::string warning = std::string("[vulkan] ") + row.reason + " - staying on the OpenGL path";
        const std::vector<std::string> lines = log.lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "WARNING: " + warning), 1) << log.text();
        expectShutDown();
        EXPECT_FALSE(backend.renderFrame(false));
    }
}

TEST_F(VulkanBackendOnWindow, theSpriteBatchComesUpFirstAndTheRectangleOnlyWithoutIt)
{
    installShader("rect.vert.spv");
    installShader("rect.frag.spv");
    // Starts as transparent black; setting bytes 0 and 3 of each pixel makes it opaque red, which
    // neither clear colour can be mistaken for.
    std::vector<uint8_t> red(16 * 16 * 4);
    for (size_t pixel = 0; pixel < red.size(); pixel += 4)
        red[pixel] = red[pixel + 3] = 255;
    const Bytes icon = PngBuilder::rgbaImage(16, 16, red);
    writeReal("work/data/images/clienticon.png", std::string(icon.begin(), icon.end()));
    const LogCapture log;

    // Without the sprite shaders: the rectangle, centred on the plain clear colour.
    ASSERT_TRUE(bringUp()) << backend.getLastError();
    EXPECT_FALSE(backend.getSpriteBatch().isReady());
    EXPECT_TRUE(log.saw("[vulkan] sprite batch: missing sprite vertex shader module - the context keeps running, but without the batch"));
    EXPECT_TRUE(backend.getRectangle().isReady());
    EXPECT_TRUE(framesUntilShown({window.getWidth() / 2, window.getHeight() / 2}, X11Peer::Rgb{255, 0, 0}));
    EXPECT_EQ(shownAt({2, 2}), kPlainClearColour);
    // Needed because bringUp does nothing on a backend that is already up and so would not pick up
    // the sprite shaders installed next.
    backend.shutdown();

    // With them: the batch, and the rectangle stays down.
    installShader("sprite.vert.spv");
    installShader("sprite.frag.spv");
    ASSERT_TRUE(bringUp()) << backend.getLastError();
    EXPECT_TRUE(backend.getSpriteBatch().isReady());
    EXPECT_FALSE(backend.getRectangle().isReady());
    // An unfed frame shows the test grid: the icon is one of its images.
    EXPECT_TRUE(pollUntil([&] { return backend.renderFrame(true) && shownAt({20, 20}) == X11Peer::Rgb{255, 0, 0}; }));
    // The grid starts 16 pixels in from the top left, so 20, 20 falls into its first box, while
    // this far corner lies beyond the images.
    EXPECT_EQ(shownAt({window.getWidth() - 2, window.getHeight() - 2}), (X11Peer::Rgb{0, 0, 0}));
}
