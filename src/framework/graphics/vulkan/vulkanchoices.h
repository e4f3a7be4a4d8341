#pragma once

#include "vulkanheaders.h"

#include <cstdint>
#include <optional>
#include <vector>

// The backend's choices among what the device and the surface offer, as
// pure functions of what they reported.
namespace VulkanChoices {

// One physical device as the choice sees it: its type and the first queue
// family of each kind, when it has one.
struct DeviceCandidate
{
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    std::optional<uint32_t> graphicsFamily;
    std::optional<uint32_t> presentFamily;
};

// Discrete before integrated before virtual before the rest; a device that
// serves both kinds from one family scores a little higher.
int deviceScore(VkPhysicalDeviceType type, bool oneFamily);
// The index of the device with the strictly greatest score, the first on
// ties; devices without both families never win. Nothing when none can.
std::optional<size_t> pickDevice(const std::vector<DeviceCandidate>& candidates);

// B8G8R8A8_UNORM with the sRGB non-linear colour space, else the first
// entry. The list must not be empty.
VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);
// FIFO with vertical sync; without it IMMEDIATE, MAILBOX, then FIFO.
VkPresentModeKHR choosePresentMode(bool verticalSync, const std::vector<VkPresentModeKHR>& offered);
// The surface's current size, or the request within the surface's limits
// when the surface leaves the size to the swap chain.
VkExtent2D chooseExtent(const VkSurfaceCapabilitiesKHR& capabilities, int width, int height);
// One more than the minimum, within the maximum when there is one.
uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities);

// The atlas layer size for "mapAtlasSize": 2048 for 0 or less, else
// within 1024..8192.
uint32_t atlasLayerSize(int configured);

}
