// The software Vulkan driver's device for the Vulkan benchmarks, with an
// offscreen target of the map view's size; made once for the run.
#pragma once

#include <framework/graphics/vulkan/vulkanheaders.h>

#include <functional>

class SoftwareVulkan
{
public:
    // Null when the driver, the device or the target cannot be made. The
    // build's data folder (the SPIR-V files) is mounted for the batch.
    static SoftwareVulkan* get();

    VkPhysicalDevice physicalDevice() const { return m_physicalDevice; }
    VkDevice device() const { return m_device; }
    VkQueue queue() const { return m_queue; }
    VkCommandPool commandPool() const { return m_commandPool; }
    VkRenderPass renderPass() const { return m_renderPass; }
    VkExtent2D extent() const { return m_extent; }

    // One frame: cleared, drawn inside the render pass, submitted, waited for.
    void renderAndWait(const std::function<void(VkCommandBuffer)>& draw);

private:
    bool make();

    VkInstance m_instance = VK_NULL_HANDLE;
    VkPhysicalDevice m_physicalDevice = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    VkCommandPool m_commandPool = VK_NULL_HANDLE;
    VkImage m_image = VK_NULL_HANDLE;
    VkDeviceMemory m_memory = VK_NULL_HANDLE;
    VkImageView m_view = VK_NULL_HANDLE;
    VkRenderPass m_renderPass = VK_NULL_HANDLE;
    VkFramebuffer m_framebuffer = VK_NULL_HANDLE;
    VkCommandBuffer m_commandBuffer = VK_NULL_HANDLE;
    VkFence m_fence = VK_NULL_HANDLE;
    VkExtent2D m_extent{};
};
