/*
 * Declares a renderer that owns the Vulkan objects needed for one textured quad, together with the
 * list of device functions it calls. The list is a macro that is expanded once into the fields of
 * a function table and once into the loads that fill it, so the two cannot drift apart. A caller
 * runs init, calls record inside its render pass for each frame, and ends with shutdown while the
 * device still exists. The handles given to init are borrowed; the class creates and destroys the
 * others. After a failure getLastError still holds the reason.
 */
#pragma once

#include "vulkanfunctions.h"

#include <cstdint>
#include <string>

class Image;

// X is applied to each name: ZB_DECLARE_VULKAN_FUNCTION declares the field in Functions, and
// ZB_FETCH in loadFunctions fills it. A further device call needs one more line here, and a name
// that the device lacks makes init fail.
#define ZB_RECTANGLE_FUNCTIONS(X)                                                                                                       \
    X(vkCreateShaderModule)                                                                                                            \
    X(vkDestroyShaderModule)                                                                                                           \
    X(vkCreateBuffer)                                                                                                                  \
    X(vkDestroyBuffer)                                                                                                                 \
    X(vkGetBufferMemoryRequirements)                                                                                                   \
    X(vkBindBufferMemory)                                                                                                              \
    X(vkAllocateMemory)                                                                                                                \
    X(vkFreeMemory)                                                                                                                    \
    X(vkMapMemory)                                                                                                                     \
    X(vkUnmapMemory)                                                                                                                   \
    X(vkCreateImage)                                                                                                                   \
    X(vkDestroyImage)                                                                                                                  \
    X(vkGetImageMemoryRequirements)                                                                                                    \
    X(vkBindImageMemory)                                                                                                               \
    X(vkCreateImageView)                                                                                                               \
    X(vkDestroyImageView)                                                                                                              \
    X(vkCreateSampler)                                                                                                                 \
    X(vkDestroySampler)                                                                                                                \
    X(vkCreateDescriptorSetLayout)                                                                                                     \
    X(vkDestroyDescriptorSetLayout)                                                                                                    \
    X(vkCreateDescriptorPool)                                                                                                          \
    X(vkDestroyDescriptorPool)                                                                                                         \
    X(vkAllocateDescriptorSets)                                                                                                        \
    X(vkUpdateDescriptorSets)                                                                                                          \
    X(vkCreatePipelineLayout)                                                                                                          \
    X(vkDestroyPipelineLayout)                                                                                                         \
    X(vkCreateGraphicsPipelines)                                                                                                       \
    X(vkDestroyPipeline)                                                                                                               \
    X(vkAllocateCommandBuffers)                                                                                                        \
    X(vkFreeCommandBuffers)                                                                                                            \
    X(vkBeginCommandBuffer)                                                                                                            \
    X(vkEndCommandBuffer)                                                                                                              \
    X(vkQueueSubmit)                                                                                                                   \
    X(vkQueueWaitIdle)                                                                                                                 \
    X(vkCmdPipelineBarrier)                                                                                                            \
    X(vkCmdCopyBufferToImage)                                                                                                          \
    X(vkCmdBindPipeline)                                                                                                               \
    X(vkCmdBindVertexBuffers)                                                                                                          \
    X(vkCmdBindIndexBuffer)                                                                                                            \
    X(vkCmdBindDescriptorSets)                                                                                                         \
    X(vkCmdSetViewport)                                                                                                                \
    X(vkCmdSetScissor)                                                                                                                 \
    X(vkCmdPushConstants)                                                                                                              \
    X(vkCmdDrawIndexed)

// The scale and offset that place the unit square in clip space.
struct RectanglePushConstants
{
    // Width and height of the quad in clip units, where 2 covers the whole frame. The four floats
    // go to the vertex shader as raw bytes, so their order and type must match the block there.
    float scaleX = 0;
    float scaleY = 0;
    // Clip-space place of the corner (0, 0). For a centred quad it is minus half the scale: a
    // scale of 0.08 goes with an offset of -0.04.
    float offsetX = 0;
    float offsetY = 0;
};

// The smallest whole drawing path of the Vulkan backend: the client icon,
// "/data/images/clienticon.png", drawn at its own pixel size in the middle of
// every frame. The backend brings it up when its sprite batch cannot come
// up. A failure of its own leaves the backend running without it ("...
// the context keeps running, but without drawing"). Main thread only.
class VulkanRectangleRenderer
{
public:
    static constexpr const char* kIconPath = "/data/images/clienticon.png";
    // Both shaders are loaded as compiled SPIR-V and must have an entry point named "main", which
    // createPipeline asks for.
    static constexpr const char* kVertexShaderPath = "/data/shaders/vulkan/rect.vert.spv";
    static constexpr const char* kFragmentShaderPath = "/data/shaders/vulkan/rect.frag.spv";

    VulkanRectangleRenderer() = default;
    ~VulkanRectangleRenderer();
    // A copy would hold the same handles, and both destructors would destroy them.
    VulkanRectangleRenderer(const VulkanRectangleRenderer&) = delete;
    VulkanRectangleRenderer& operator=(const VulkanRectangleRenderer&) = delete;

    // True at once when already ready.
    bool init(VkPhysicalDevice physicalDevice, VkDevice device, VkRenderPass renderPass, VkQueue queue, VkCommandPool commandPool);
    // Inside the frame's render pass.
    void record(VkCommandBuffer commandBuffer, VkExtent2D extent);
    // May be called twice or after a failed init. The objects must no longer be in use by the
    // device; a new init can follow.
    void shutdown();
    // Stores and logs the reason, runs shutdown and returns false. It is public, and a call on a
    // ready renderer takes it down.
    bool fail(const std::string& reason);

    // The icon's size in pixels centred in a frame of that extent.
    static RectanglePushConstants placement(uint32_t textureWidth, uint32_t textureHeight, VkExtent2D extent);

    // Holds from a successful init until the next shutdown or fail.
    bool isReady() const { return m_ready; }
    // Neither shutdown nor a later successful init clears the text, so ask isReady, not this,
    // whether the renderer works.
    const std::string& getLastError() const { return m_lastError; }
    // In pixels; 0 until an icon has been loaded, and kept after shutdown.
    uint32_t getTextureWidth() const { return m_textureWidth; }
    uint32_t getTextureHeight() const { return m_textureHeight; }
    // Null while not ready. The renderer keeps ownership, so the handle is of no use after
    // shutdown.
    VkPipeline getPipeline() const { return m_pipeline; }

private:
    // One pointer for each name in the list, loaded for m_device and reset together with it.
    struct Functions
    {
        ZB_RECTANGLE_FUNCTIONS(ZB_DECLARE_VULKAN_FUNCTION)
    };

    // The bring-up steps, in the order in which init runs them. Each one reports its own failure
    // through fail before it returns false, so init adds no message.
    bool loadFunctions();
    bool loadShaders();
    bool createGeometry();
    bool uploadTexture();
    bool createDescriptors();
    bool createPipeline();
    // This and fillBuffer only answer false and do not call fail, which leaves the caller time to
    // release local buffers and to word the reason.
    bool createHostBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory);
    bool fillBuffer(VkDeviceMemory memory, const void* data, VkDeviceSize size);
    // This and copyIntoTexture are parts of uploadTexture and call fail themselves, so each
    // failure has its own message.
    bool createTextureImage();
    bool copyIntoTexture(VkBuffer staging);
    void recordTextureCopy(VkCommandBuffer commandBuffer, VkBuffer staging);
    // Accepts null for either handle and leaves both null.
    void destroyBuffer(VkBuffer& buffer, VkDeviceMemory& memory);

    // From here to m_commandPool the handles are borrowed from init's caller and are not destroyed
    // by this class.
    VkPhysicalDevice m_physicalDevice = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkRenderPass m_renderPass = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    VkCommandPool m_commandPool = VK_NULL_HANDLE;
    // Vulkan needs the modules only while the pipeline is created; here both are kept until
    // shutdown.
    VkShaderModule m_vertexShader = VK_NULL_HANDLE;
    VkShaderModule m_fragmentShader = VK_NULL_HANDLE;
    // Each buffer, like the texture image, has an allocation of its own beside it, which is freed
    // after it.
    VkBuffer m_vertexBuffer = VK_NULL_HANDLE;
    VkDeviceMemory m_vertexMemory = VK_NULL_HANDLE;
    VkBuffer m_indexBuffer = VK_NULL_HANDLE;
    VkDeviceMemory m_indexMemory = VK_NULL_HANDLE;
    VkImage m_textureImage = VK_NULL_HANDLE;
    VkDeviceMemory m_textureMemory = VK_NULL_HANDLE;
    // The view and the sampler are written into the descriptor set, so both must live as long as
    // the set is drawn with.
    VkImageView m_textureView = VK_NULL_HANDLE;
    VkSampler m_sampler = VK_NULL_HANDLE;
    // Read from the icon in uploadTexture. It sets the extent of the image and of the copy, and
    // record uses it to size the quad.
    uint32_t m_textureWidth = 0;
    uint32_t m_textureHeight = 0;
    VkDescriptorSetLayout m_descriptorSetLayout = VK_NULL_HANDLE;
    VkDescriptorPool m_descriptorPool = VK_NULL_HANDLE;
    // Comes from m_descriptorPool and is freed with it, so it has no destroy call of its own.
    VkDescriptorSet m_descriptorSet = VK_NULL_HANDLE;
    VkPipelineLayout m_pipelineLayout = VK_NULL_HANDLE;
    VkPipeline m_pipeline = VK_NULL_HANDLE;
    // Guards record, and makes a repeated init return early.
    bool m_ready = false;
    std::string m_lastError;
    Functions m_vk;
};
