#include "vulkanmemory.h"

#include "vulkanfunctions.h"

std::optional<uint32_t> findVulkanMemoryType(VkPhysicalDevice device, uint32_t typeMask, VkMemoryPropertyFlags wanted)
{
    if (!g_vk.vkGetPhysicalDeviceMemoryProperties)
        return std::nullopt;
    VkPhysicalDeviceMemoryProperties properties{};
    g_vk.vkGetPhysicalDeviceMemoryProperties(device, &properties);
    for (uint32_t index = 0; index < properties.memoryTypeCount; ++index) {
        if ((typeMask & (1u << index)) != 0 && (properties.memoryTypes[index].propertyFlags & wanted) == wanted)
            return index;
    }
    return std::nullopt;
}
