/*
 * Gives buffers and images their device memory. Both public creators follow the same path: ask
 * Vulkan for the requirements, let allocateMemory choose a type through findVulkanMemoryType and
 * allocate, then bind at offset 0. The creating and binding functions come from the caller's
 * table, but the query for memory types goes through g_vk, so the loader's instance tier has to be
 * filled first.
 */
#include "vulkanmemory.h"

#include "vulkanfunctions.h"

namespace {

VulkanAllocation allocateMemory(const VulkanMemoryFunctions& vk, VkPhysicalDevice physicalDevice, VkDevice device,
    const VkMemoryRequirements& requirements, VkMemoryPropertyFlags wanted, VkDeviceMemory& memory)
{
    // The lack of a suitable type is reported apart from a failed allocation, so a caller can tell
    // the two and try other properties. `memory` is not touched in this case.
    const std::optional<uint32_t> type = findVulkanMemoryType(physicalDevice, requirements.memoryTypeBits, wanted);
    if (!type)
        return VulkanAllocation::NoMemoryType;
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    // The size comes from the requirements, as Vulkan may ask for more than the resource's own
    // size.
    allocation.allocationSize = requirements.size;
    allocation.memoryTypeIndex = *type;
    if (vk.vkAllocateMemory(device, &allocation, nullptr, &memory) != VK_SUCCESS) {
        memory = VK_NULL_HANDLE;
        return VulkanAllocation::Failed;
    }
    return VulkanAllocation::Done;
}

}

std::optional<uint32_t> findVulkanMemoryType(VkPhysicalDevice device, uint32_t typeMask, VkMemoryPropertyFlags wanted)
{
    if (!g_vk.vkGetPhysicalDeviceMemoryProperties)
        return std::nullopt;
    VkPhysicalDeviceMemoryProperties properties{};
    g_vk.vkGetPhysicalDeviceMemoryProperties(device, &properties);
    for (uint32_t index = 0; index < properties.memoryTypeCount; ++index) {
        // Bit i of the mask stands for type i, and a type may have more properties than wanted.
        // With mask 6 (binary 110), type 0 is passed over even if its flags fit, and types 1 and 2
        // are tested in turn.
        if ((typeMask & (1u << index)) != 0 && (properties.memoryTypes[index].propertyFlags & wanted) == wanted)
            return index;
    }
    return std::nullopt;
}

VulkanAllocation createVulkanHostBuffer(const VulkanMemoryFunctions& vk, VkPhysicalDevice physicalDevice, VkDevice device, VkDeviceSize size,
    VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory)
{
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vk.vkCreateBuffer(device, &info, nullptr, &buffer) != VK_SUCCESS) {
        buffer = VK_NULL_HANDLE;
        return VulkanAllocation::Failed;
    }
    VkMemoryRequirements requirements{};
    vk.vkGetBufferMemoryRequirements(device, buffer, &requirements);
    // Coherent memory spares the users of the buffer explicit flushes and invalidations around
    // their mapped access.
    const VulkanAllocation allocated = allocateMemory(
        vk, physicalDevice, device, requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, memory);
    if (allocated != VulkanAllocation::Done)
        return allocated;
    return vk.vkBindBufferMemory(device, buffer, memory, 0) == VK_SUCCESS ? VulkanAllocation::Done : VulkanAllocation::Failed;
}

VulkanAllocation allocateVulkanImageMemory(const VulkanMemoryFunctions& vk, VkPhysicalDevice physicalDevice, VkDevice device, VkImage image,
    VkMemoryPropertyFlags wanted, VkDeviceMemory& memory)
{
    VkMemoryRequirements requirements{};
    // The table has to come from one with the image functions: vulkanMemoryFunctions leaves these
    // entries null otherwise, and they are called untested.
    vk.vkGetImageMemoryRequirements(device, image, &requirements);
    const VulkanAllocation allocated = allocateMemory(vk, physicalDevice, device, requirements, wanted, memory);
    if (allocated != VulkanAllocation::Done)
        return allocated;
    return vk.vkBindImageMemory(device, image, memory, 0) == VK_SUCCESS ? VulkanAllocation::Done : VulkanAllocation::Failed;
}
