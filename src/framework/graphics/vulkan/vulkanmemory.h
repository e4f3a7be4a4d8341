#pragma once

#include "vulkanheaders.h"

#include <cstdint>
#include <optional>

// The first memory type of the device, by ascending index, that the mask
// allows and that has every wanted property; nothing when none has.
std::optional<uint32_t> findVulkanMemoryType(VkPhysicalDevice device, uint32_t typeMask, VkMemoryPropertyFlags wanted);

// The device functions that make a buffer or give an image its memory.
// Each part of the renderer fetches its own table; vulkanMemoryFunctions
// takes these out of any table that has them.
struct VulkanMemoryFunctions
{
    PFN_vkCreateBuffer vkCreateBuffer = nullptr;
    PFN_vkGetBufferMemoryRequirements vkGetBufferMemoryRequirements = nullptr;
    PFN_vkBindBufferMemory vkBindBufferMemory = nullptr;
    PFN_vkGetImageMemoryRequirements vkGetImageMemoryRequirements = nullptr;
    PFN_vkBindImageMemory vkBindImageMemory = nullptr;
    PFN_vkAllocateMemory vkAllocateMemory = nullptr;
};

template<typename Table>
VulkanMemoryFunctions vulkanMemoryFunctions(const Table& table)
{
    VulkanMemoryFunctions functions;
    if constexpr (requires { table.vkCreateBuffer; }) {
        functions.vkCreateBuffer = table.vkCreateBuffer;
        functions.vkGetBufferMemoryRequirements = table.vkGetBufferMemoryRequirements;
        functions.vkBindBufferMemory = table.vkBindBufferMemory;
    }
    if constexpr (requires { table.vkGetImageMemoryRequirements; }) {
        functions.vkGetImageMemoryRequirements = table.vkGetImageMemoryRequirements;
        functions.vkBindImageMemory = table.vkBindImageMemory;
    }
    functions.vkAllocateMemory = table.vkAllocateMemory;
    return functions;
}

// How giving an image or a buffer its memory ended.
enum class VulkanAllocation { Done, NoMemoryType, Failed };

// A buffer of the size and usage in host-visible, coherent memory, bound to
// it. NOTE: what was made before a failure stays in `buffer` and `memory`
// for the caller's shutdown to destroy; a creation or an allocation that
// failed leaves VK_NULL_HANDLE, and a step not reached leaves its handle
// as it was.
VulkanAllocation createVulkanHostBuffer(const VulkanMemoryFunctions& vk, VkPhysicalDevice physicalDevice, VkDevice device, VkDeviceSize size,
    VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory);

// Memory of the wanted properties for the image, bound to it. As with
// buffers, memory allocated before a failed bind stays in `memory`.
VulkanAllocation allocateVulkanImageMemory(const VulkanMemoryFunctions& vk, VkPhysicalDevice physicalDevice, VkDevice device, VkImage image,
    VkMemoryPropertyFlags wanted, VkDeviceMemory& memory);
