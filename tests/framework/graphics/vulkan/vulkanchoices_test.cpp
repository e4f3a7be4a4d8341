/*
 * Checks the decisions taken from what a device and its surface report: the device, surface
 * format, present mode, extent, image count and atlas layer size. All input is plain values,
 * partly built by the helpers device and capabilities, so no driver or window is needed. The tests
 * that loop over cases name the current one through SCOPED_TRACE, which tells a failing row from
 * the others.
 */
#include <framework/graphics/vulkan/vulkanchoices.h>

#include <gtest/gtest.h>

using namespace VulkanChoices;

namespace {

constexpr VkPhysicalDeviceType kDiscrete = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
constexpr VkPhysicalDeviceType kIntegrated = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
constexpr VkPhysicalDeviceType kVirtual = VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU;
constexpr VkPhysicalDeviceType kCpu = VK_PHYSICAL_DEVICE_TYPE_CPU;

// The numbers are queue family indexes, and nullopt means that the device has no such family.
// Equal indexes mean that one family does both: (kIntegrated, 0, 0) scores 550, (kDiscrete, 0, 1)
// scores 1000.
DeviceCandidate device(VkPhysicalDeviceType type, std::optional<uint32_t> graphics, std::optional<uint32_t> present)
{
    return {type, graphics, present};
}

VkSurfaceCapabilitiesKHR capabilities(VkExtent2D current, VkExtent2D minimum, VkExtent2D maximum, uint32_t minImages, uint32_t maxImages)
{
    VkSurfaceCapabilitiesKHR caps{};
    caps.currentExtent = current;
    caps.minImageExtent = minimum;
    caps.maxImageExtent = maximum;
    caps.minImageCount = minImages;
    caps.maxImageCount = maxImages;
    return caps;
}

}

TEST(VulkanChoices, scoresDeviceTypesHigherWhenOneFamilyServesBoth)
{
    const struct Case
    {
        VkPhysicalDeviceType type;
        // One family for both adds 50 in every row. That is less than the gap between any two
        // different type scores, the smallest being 100 - 10 = 90, so it only decides between
        // devices whose types score the same.
        int oneFamily;
        int twoFamilies;
    } cases[] = {
        {kDiscrete, 1050, 1000}, {kIntegrated, 550, 500}, {kVirtual, 150, 100}, {kCpu, 60, 10}, {VK_PHYSICAL_DEVICE_TYPE_OTHER, 60, 10}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(deviceScore(row.type, true), row.oneFamily);
        EXPECT_EQ(deviceScore(row.type, false), row.twoFamilies);
    }
}

TEST(VulkanChoices, picksTheStrictlyBestDeviceThatCanBothDrawAndPresent)
{
    const struct Case
    {
        const char* name;
        std::vector<DeviceCandidate> devices;
        // An index into devices, or nullopt if none of them can be used.
        std::optional<size_t> chosen;
    } cases[] = {
        {"discrete on two families beats integrated on one", {device(kIntegrated, 0, 0), device(kDiscrete, 0, 1)}, 1},
        {"equal scores keep the first", {device(kCpu, 0, 0), device(kCpu, 1, 1)}, 0},
        {"no presentation is never chosen", {device(kDiscrete, 0, std::nullopt), device(kCpu, 0, 0)}, 1},
        {"no graphics is never chosen", {device(kDiscrete, std::nullopt, 0)}, std::nullopt},
        {"no devices", {}, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pickDevice(row.devices), row.chosen);
    }
}

TEST(VulkanChoices, takesBgraUnormInSrgbSpaceElseTheFirstFormat)
{
    const VkSurfaceFormatKHR wanted{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR srgb{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    // Has the wanted format but not the wanted colour space, so it must not count as a match.
    const VkSurfaceFormatKHR otherSpace{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT};

    // The wanted entry stands second, so taking the first one unseen would fail here.
    EXPECT_EQ(chooseSurfaceFormat({srgb, wanted}).format, VK_FORMAT_B8G8R8A8_UNORM);
    const VkSurfaceFormatKHR first = chooseSurfaceFormat({otherSpace, srgb});
    EXPECT_EQ(first.format, otherSpace.format);
    EXPECT_EQ(first.colorSpace, otherSpace.colorSpace);
}

TEST(VulkanChoices, presentModeFollowsVerticalSync)
{
    const struct Case
    {
        const char* name;
        bool verticalSync;
        // The order does not matter. With vertical sync off, immediate is preferred to mailbox and
        // mailbox to FIFO: in the second row immediate comes last and is still chosen.
        std::vector<VkPresentModeKHR> offered;
        // FIFO is the answer even to an empty list, since it is the one mode Vulkan requires of
        // every surface.
        VkPresentModeKHR chosen;
    } cases[] = {
        {"on, immediate offered", true, {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_FIFO_KHR}, VK_PRESENT_MODE_FIFO_KHR},
        {"off, all offered", false, {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR},
            VK_PRESENT_MODE_IMMEDIATE_KHR},
        {"off, mailbox and fifo", false, {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR}, VK_PRESENT_MODE_MAILBOX_KHR},
        {"off, fifo only", false, {VK_PRESENT_MODE_FIFO_KHR}, VK_PRESENT_MODE_FIFO_KHR},
        {"off, nothing reported", false, {}, VK_PRESENT_MODE_FIFO_KHR},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(choosePresentMode(row.verticalSync, row.offered), row.chosen);
    }
}

TEST(VulkanChoices, extentIsTheSurfacesOrTheRequestWithinItsLimits)
{
    // As the current extent, this value means in Vulkan that the surface leaves its size to the
    // swapchain.
    constexpr uint32_t kFree = 0xFFFFFFFF;
    const struct Case
    {
        const char* name;
        VkSurfaceCapabilitiesKHR caps;
        // Signed, so negative sizes can come in. They must be limited before they become unsigned:
        // -5 would turn into 4,294,967,291 and end at the maximum of 700 instead of the minimum of
        // 32.
        int width;
        int height;
        uint32_t expectedWidth;
        uint32_t expectedHeight;
    } cases[] = {
        {"the surface's size", capabilities({800, 600}, {1, 1}, {4096, 4096}, 2, 0), 1024, 768, 800, 600},
        {"free: the request", capabilities({kFree, kFree}, {1, 1}, {4096, 4096}, 2, 0), 1024, 768, 1024, 768},
        {"free: capped at the maximum", capabilities({kFree, kFree}, {1, 1}, {1000, 700}, 2, 0), 5000, 5000, 1000, 700},
        {"free: raised to the minimum", capabilities({kFree, kFree}, {64, 32}, {1000, 700}, 2, 0), 0, -5, 64, 32},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const VkExtent2D extent = chooseExtent(row.caps, row.width, row.height);
        EXPECT_EQ(extent.width, row.expectedWidth);
        EXPECT_EQ(extent.height, row.expectedHeight);
    }
}

TEST(VulkanChoices, imageCountIsOneAboveTheMinimumWithinTheMaximum)
{
    // A maximum of 0 means no upper limit in Vulkan, so 2 + 1 = 3 stands and must not be cut to 0.
    EXPECT_EQ(chooseImageCount(capabilities({}, {}, {}, 2, 0)), 3u);
    EXPECT_EQ(chooseImageCount(capabilities({}, {}, {}, 2, 8)), 3u);
    // 2 + 1 = 3 is over the maximum and is cut back to 2.
    EXPECT_EQ(chooseImageCount(capabilities({}, {}, {}, 2, 2)), 2u);
}

TEST(VulkanChoices, mapAtlasSizeBecomesTheAtlasLayerSize)
{
    // 0 and less give the default of 2048; other sizes are kept between 1024 and 8192. 3000 stays
    // as it is and is not rounded to a power of two.
    const std::pair<int, uint32_t> cases[] = {{0, 2048}, {-1, 2048}, {500, 1024}, {3000, 3000}, {9000, 8192}};
    for (const auto& [configured, layer] : cases) {
        SCOPED_TRACE(configured);
        EXPECT_EQ(atlasLayerSize(configured), layer);
    }
}
