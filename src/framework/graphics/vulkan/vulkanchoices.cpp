/*
 * Turns what the driver and the configuration report into single decisions: device, surface
 * format, present mode, image size and count, atlas layer size. The functions keep no state and
 * call no Vulkan function, so the same input gives the same answer.
 */
#include "vulkanchoices.h"

#include <algorithm>

namespace VulkanChoices {

namespace {

// The surface leaves the size to the swap chain.
constexpr uint32_t kUndefinedExtent = 0xFFFFFFFF;

// Zero and negative requests become 0 and so end at the minimum. With limits 1 and 4096, -5 gives
// 1 and 5000 gives 4096. The inner max keeps the upper bound from falling below the lower, which
// std::clamp does not allow.
uint32_t clampRequest(int requested, uint32_t minimum, uint32_t maximum)
{
    const uint32_t wanted = requested > 0 ? static_cast<uint32_t>(requested) : 0;
    return std::clamp(wanted, minimum, std::max(minimum, maximum));
}

}

// The bonus for one family never outweighs the type: a virtual GPU reaches 150 at most, an
// integrated one starts at 500.
int deviceScore(VkPhysicalDeviceType type, bool oneFamily)
{
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return oneFamily ? 1050 : 1000;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return oneFamily ? 550 : 500;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return oneFamily ? 150 : 100;
    default: return oneFamily ? 60 : 10;
    }
}

std::optional<size_t> pickDevice(const std::vector<DeviceCandidate>& candidates)
{
    std::optional<size_t> chosen;
    // Below every score, so the first usable device is always taken.
    int best = -1;
    for (size_t index = 0; index < candidates.size(); ++index) {
        const DeviceCandidate& candidate = candidates[index];
        if (!candidate.graphicsFamily || !candidate.presentFamily)
            continue;
        const int score = deviceScore(candidate.type, *candidate.graphicsFamily == *candidate.presentFamily);
        if (score > best) {
            best = score;
            chosen = index;
        }
    }
    return chosen;
}

VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats)
{
    for (const VkSurfaceFormatKHR& format : formats) {
        if (format.format == VK_FORMAT_B8G8R8A8_UNORM && format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
            return format;
    }
    return formats.front();
}

VkPresentModeKHR choosePresentMode(bool verticalSync, const std::vector<VkPresentModeKHR>& offered)
{
    if (verticalSync)
        return VK_PRESENT_MODE_FIFO_KHR;
    const auto has = [&offered](VkPresentModeKHR mode) { return std::find(offered.begin(), offered.end(), mode) != offered.end(); };
    if (has(VK_PRESENT_MODE_IMMEDIATE_KHR))
        return VK_PRESENT_MODE_IMMEDIATE_KHR;
    if (has(VK_PRESENT_MODE_MAILBOX_KHR))
        return VK_PRESENT_MODE_MAILBOX_KHR;
    // Needs no lookup, as Vulkan requires every surface to support FIFO.
    return VK_PRESENT_MODE_FIFO_KHR;
}

VkExtent2D chooseExtent(const VkSurfaceCapabilitiesKHR& capabilities, int width, int height)
{
    // Testing the width is enough: Vulkan sets both sides to the special value together.
    if (capabilities.currentExtent.width != kUndefinedExtent)
        return capabilities.currentExtent;
    return {clampRequest(width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
        clampRequest(height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height)};
}

uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities)
{
    const uint32_t count = capabilities.minImageCount + 1;
    // A maximum of 0 means no limit. Minimum 2 gives 3 images, but 2 when the maximum is 2.
    if (capabilities.maxImageCount != 0 && capabilities.maxImageCount < count)
        return capabilities.maxImageCount;
    return count;
}

uint32_t atlasLayerSize(int configured)
{
    if (configured <= 0)
        return 2048;
    // Values in range are kept without rounding: 3000 stays 3000, while 512 becomes 1024.
    return static_cast<uint32_t>(std::clamp(configured, 1024, 8192));
}

}
