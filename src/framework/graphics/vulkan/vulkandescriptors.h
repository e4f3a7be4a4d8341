#pragma once

#include "vulkanheaders.h"

#include <cstdint>

// A colour image's layout change over its first `layerCount` layers.
inline VkImageMemoryBarrier vulkanLayoutBarrier(VkImage image, uint32_t layerCount, VkImageLayout from, VkImageLayout to,
    VkAccessFlags fromAccess, VkAccessFlags toAccess)
{
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = fromAccess;
    barrier.dstAccessMask = toAccess;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, layerCount};
    return barrier;
}

// The one descriptor set every textured pipeline here binds: a combined
// image sampler read by the fragment stage, from a pool of its own. Each
// renderer holds its own function table, hence the template. Returns what
// failed, or nullptr; a handle that failed is left null.
template <class Functions>
const char* createSamplerDescriptorSet(
    const Functions& vk, VkDevice device, VkDescriptorSetLayout& layout, VkDescriptorPool& pool, VkDescriptorSet& set)
{
    VkDescriptorSetLayoutBinding binding{};
    binding.binding = 0;
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    VkDescriptorSetLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    layoutInfo.bindingCount = 1;
    layoutInfo.pBindings = &binding;
    if (vk.vkCreateDescriptorSetLayout(device, &layoutInfo, nullptr, &layout) != VK_SUCCESS) {
        layout = VK_NULL_HANDLE;
        return "failed to create the descriptor set layout";
    }
    const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &size;
    if (vk.vkCreateDescriptorPool(device, &poolInfo, nullptr, &pool) != VK_SUCCESS) {
        pool = VK_NULL_HANDLE;
        return "failed to create the descriptor pool";
    }
    VkDescriptorSetAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocation.descriptorPool = pool;
    allocation.descriptorSetCount = 1;
    allocation.pSetLayouts = &layout;
    if (vk.vkAllocateDescriptorSets(device, &allocation, &set) != VK_SUCCESS) {
        set = VK_NULL_HANDLE;
        return "failed to allocate the descriptor set";
    }
    return nullptr;
}
