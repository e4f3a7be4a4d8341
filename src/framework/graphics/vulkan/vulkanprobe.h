#pragma once

#include "vulkanheaders.h"

#include <cstdint>
#include <string>
#include <string_view>

class VulkanLoader;

// What the machine's Vulkan could do, written to the log at start-up when
// another renderer is chosen: a throw-away instance, one info line per
// physical device and a summary. A machine without Vulkan costs one line.
namespace VulkanProbe {

// The number of physical devices found; 0 on any failure. The loader stays loaded.
int run(VulkanLoader& loader);

// "integrated", "discrete", "virtual", "software", or "other" for any other value.
std::string_view deviceTypeName(VkPhysicalDeviceType type);

// The line of one device: "[vulkan]   [0] name (type), API 1.3.230, queue families: 1".
std::string describeDevice(uint32_t index, const VkPhysicalDeviceProperties& properties, uint32_t queueFamilyCount);

}
