#pragma once

// The Vulkan declarations without the prototypes: nothing of the program
// links the Vulkan loader, whose functions all come through VulkanLoader.
#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <vulkan/vulkan_core.h>
