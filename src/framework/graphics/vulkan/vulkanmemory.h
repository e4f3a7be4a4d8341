#pragma once

#include "vulkanheaders.h"

#include <cstdint>
#include <optional>

// The first memory type of the device, by ascending index, that the mask
// allows and that has every wanted property; nothing when none has.
std::optional<uint32_t> findVulkanMemoryType(VkPhysicalDevice device, uint32_t typeMask, VkMemoryPropertyFlags wanted);
