#pragma once

#include "vulkanatlaspacker.h"
#include "vulkanatlastarget.h"
#include "vulkanfunctions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#define ZB_ATLAS_FUNCTIONS(X)                                                                                                           \
    X(vkCreateImage)                                                                                                                   \
    X(vkDestroyImage)                                                                                                                  \
    X(vkGetImageMemoryRequirements)                                                                                                    \
    X(vkBindImageMemory)                                                                                                               \
    X(vkCreateImageView)                                                                                                               \
    X(vkDestroyImageView)                                                                                                              \
    X(vkCreateSampler)                                                                                                                 \
    X(vkDestroySampler)                                                                                                                \
    X(vkCreateBuffer)                                                                                                                  \
    X(vkDestroyBuffer)                                                                                                                 \
    X(vkGetBufferMemoryRequirements)                                                                                                   \
    X(vkBindBufferMemory)                                                                                                              \
    X(vkAllocateMemory)                                                                                                                \
    X(vkFreeMemory)                                                                                                                    \
    X(vkMapMemory)                                                                                                                     \
    X(vkUnmapMemory)                                                                                                                   \
    X(vkAllocateCommandBuffers)                                                                                                        \
    X(vkFreeCommandBuffers)                                                                                                            \
    X(vkBeginCommandBuffer)                                                                                                            \
    X(vkEndCommandBuffer)                                                                                                              \
    X(vkQueueSubmit)                                                                                                                   \
    X(vkQueueWaitIdle)                                                                                                                 \
    X(vkCmdPipelineBarrier)                                                                                                            \
    X(vkCmdCopyBufferToImage)                                                                                                          \
    X(vkCmdCopyImage)

// Every image the Vulkan path draws, in one RGBA8 array image of square
// layers. add packs a tile and queues its pixels; flush grows the image
// (copying its layers into a larger one) and uploads what is pending in one
// transfer. The atlas owns the sampler through which the sprite batch reads
// it; generation counts the views it made, so that readers know when to
// write their descriptors again.
//
// NOTE: space is never reclaimed. The layers are capped by memory as well
// as by the device's limit: once full, add answers invalid regions.
//
// Main thread only; every transfer waits for the queue before it returns.
class VulkanTextureAtlas : public VulkanAtlasTarget
{
public:
    // Staging beyond this many bytes is uploaded at once, inside add.
    static constexpr size_t kMaxPendingBytes = 0xFFFFFF;
    // The share of the device-local heap the atlas may take: growth holds the
    // old and the new image at once.
    static constexpr uint64_t kHeapShareDivisor = 4;

    VulkanTextureAtlas() = default;
    ~VulkanTextureAtlas() override;
    VulkanTextureAtlas(const VulkanTextureAtlas&) = delete;
    VulkanTextureAtlas& operator=(const VulkanTextureAtlas&) = delete;

    bool init(VkPhysicalDevice physicalDevice, VkDevice device, VkQueue queue, VkCommandPool commandPool, uint32_t requestedLayerSize);
    // Copies width x height RGBA pixels (byteCount bytes of them); an invalid
    // region when the buffer is short, the tile cannot fit or the atlas is full.
    VulkanAtlasRegion add(const uint8_t* pixels, size_t byteCount, uint32_t width, uint32_t height) override;
    // True also when nothing is pending. A failed upload keeps the tiles
    // pending; a failed growth keeps the old image.
    bool flush() override;
    void shutdown();
    bool isFull() const override { return m_packer && m_packer->isFull(); }
    // Shuts down and comes up again with the same device and layer size.
    bool reset() override;

    // The layers that fit a share of the heap, within the device's limit.
    static uint32_t layerCap(uint32_t deviceLimit, uint64_t heapBytes, uint32_t layerSize);

    bool isInitialized() const { return m_initialized; }
    const std::string& getLastError() const override { return m_lastError; }
    VkImage getImage() const { return m_image; }
    VkImageView getView() const { return m_view; }
    VkSampler getSampler() const { return m_sampler; }
    uint32_t getGeneration() const { return m_generation; }
    uint32_t getLayerSize() const override { return m_layerSize; }
    uint32_t getMaxLayers() const { return m_maxLayers; }
    uint32_t getAllocatedLayers() const { return m_allocatedLayers; }
    size_t getPendingTiles() const { return m_pendingCopies.size(); }

private:
    struct Functions
    {
        ZB_ATLAS_FUNCTIONS(ZB_DECLARE_VULKAN_FUNCTION)
    };

    bool fail(const std::string& reason);
    bool fetchFunctions();
    bool createSampler();
    uint64_t deviceLocalHeapBytes() const;
    bool ensureLayers(uint32_t count);
    bool growInto(VkImage image, uint32_t count);
    VkCommandBuffer beginCommands();
    bool finishCommands(VkCommandBuffer commandBuffer);
    void transition(VkCommandBuffer commandBuffer, VkImage image, uint32_t layerCount, VkImageLayout from, VkImageLayout to,
        VkAccessFlags fromAccess, VkAccessFlags toAccess, VkPipelineStageFlags fromStage, VkPipelineStageFlags toStage);
    bool upload();
    bool createStagingBuffer(VkBuffer& buffer, VkDeviceMemory& memory);
    void destroyStagingBuffer(VkBuffer buffer, VkDeviceMemory memory);

    VkPhysicalDevice m_physicalDevice = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    VkCommandPool m_commandPool = VK_NULL_HANDLE;
    VkImage m_image = VK_NULL_HANDLE;
    VkDeviceMemory m_memory = VK_NULL_HANDLE;
    VkImageView m_view = VK_NULL_HANDLE;
    VkSampler m_sampler = VK_NULL_HANDLE;
    VkImageLayout m_layout = VK_IMAGE_LAYOUT_UNDEFINED;
    uint32_t m_requestedLayerSize = 0;
    uint32_t m_layerSize = 0;
    uint32_t m_maxLayers = 0;
    uint32_t m_allocatedLayers = 0;
    uint32_t m_generation = 0;
    std::optional<VulkanAtlasPacker> m_packer;
    std::vector<uint8_t> m_staging;
    std::vector<VkBufferImageCopy> m_pendingCopies;
    bool m_initialized = false;
    std::string m_lastError;
    Functions m_vk;
};
