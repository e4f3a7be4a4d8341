/*
 * Collects coloured, textured triangles on the CPU during a frame and turns them into Vulkan draw
 * commands. Callers pick a blend kind with setPipeline, fill the vertices that allocVertices hands
 * out, and then call record with the frame's command buffer and slot. Both calls forward to the
 * shared m_lists, while textures come from m_atlas, whose view reaches the shaders through one
 * descriptor set. init has to come before record, since the pipelines, buffers and descriptor
 * objects have no in-class value but null.
 */
#pragma once

#include "spriteframelists.h"
#include "vulkanfunctions.h"
#include "vulkantextureatlas.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Applies X to each device function the batch calls through m_vk, so adding a name here is enough
// to add its member to Functions. Nothing separates the entries, so the macro passed as X must end
// each declaration itself. The last entry carries no backslash; one there would pull the next line
// into the macro.
#define ZB_SPRITE_BATCH_FUNCTIONS(X)                                                                                                    \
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
    X(vkCmdBindPipeline)                                                                                                               \
    X(vkCmdBindVertexBuffers)                                                                                                          \
    X(vkCmdBindIndexBuffer)                                                                                                            \
    X(vkCmdBindDescriptorSets)                                                                                                         \
    X(vkCmdSetViewport)                                                                                                                \
    X(vkCmdSetScissor)                                                                                                                 \
    X(vkCmdPushConstants)                                                                                                              \
    X(vkCmdDrawIndexed)                                                                                                                \
    X(vkCmdDraw)

// What the Vulkan path shows of the game: coloured triangles textured from
// the atlas, drawn from two persistently mapped vertex buffers (one per
// frame in flight) in ranges of pipeline (NORMAL or MULTIPLY blending) and
// scissor. The feeder fills the frame's lists; record draws them inside the
// frame's render pass, or, when nothing fed the frame, a grid of the work
// directory's test images.
//
// A failure of its own bring-up leaves the backend running without it ("...
// the context keeps running, but without the batch"). Main thread only.
class VulkanSpriteBatch
{
public:
    // Valid slots are 0 and 1, the indexes of the three per-slot arrays below. A third frame in
    // flight would need a third slot, or the CPU could overwrite vertices the GPU is still
    // reading.
    static constexpr uint32_t kFrameSlots = 2;
    static constexpr uint32_t kDefaultLayerSize = 512;
    static constexpr const char* kVertexShaderPath = "/data/shaders/vulkan/sprite.vert.spv";
    static constexpr const char* kFragmentShaderPath = "/data/shaders/vulkan/sprite.frag.spv";
    // Needs its one definition in a source file. The 15 is part of the type: more names will not
    // compile, and fewer leave null pointers at the end.
    static const std::array<const char*, 15> kTestImages;

    VulkanSpriteBatch() = default;
    ~VulkanSpriteBatch();
    // A copy would hold the same raw Vulkan handles as the original, and both could destroy them.
    // Declaring this also removes the implicit move, so the batch stays where it was constructed.
    VulkanSpriteBatch(const VulkanSpriteBatch&) = delete;
    VulkanSpriteBatch& operator=(const VulkanSpriteBatch&) = delete;

    // A layer size of 0 means 512. True at once when already ready.
    bool init(VkPhysicalDevice physicalDevice, VkDevice device, VkRenderPass renderPass, VkQueue queue, VkCommandPool commandPool,
        uint32_t maxAtlasLayerSize);
    // Vulkan requires child objects to go before their device, and not while the GPU uses them.
    // This therefore has to run while the device given to init still exists and its work has
    // finished.
    void shutdown();
    // Points the descriptor at the atlas's current view, after the frames in
    // flight are done with the old one.
    bool updateDescriptor();
    // Inside the frame's render pass; takes the fed flag.
    void record(VkCommandBuffer commandBuffer, uint32_t frameSlot, VkExtent2D extent);

    // Forwards without looking at m_ready, as allocVertices does, so lists can be filled even when
    // bring-up failed.
    void setPipeline(SpritePipeline pipeline) { m_lists.setPipeline(pipeline); }
    // Passes on the pointer from m_lists unchecked; how long it stays valid is decided by
    // SpriteFrameLists.
    SpriteVertex* allocVertices(uint32_t count) { return m_lists.allocVertices(count); }
    SpriteFrameLists& getLists() { return m_lists; }
    VulkanTextureAtlas& getAtlas() { return m_atlas; }

    bool isReady() const { return m_ready; }
    // Refers to the live member, so copy the text if it must outlast the batch or a later change.
    const std::string& getLastError() const { return m_lastError; }
    const std::vector<VulkanAtlasRegion>& getTestRegions() const { return m_testRegions; }

private:
    struct Functions
    {
        ZB_SPRITE_BATCH_FUNCTIONS(ZB_DECLARE_VULKAN_FUNCTION)
    };

    bool fail(const std::string& reason);
    bool fetchFunctions();
    bool loadShaders();
    bool loadTestImages();
    // Vulkan keeps a buffer and the memory bound to it as separate objects, so both handles come
    // back and both need releasing.
    bool createHostBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory);
    bool createIndexBuffer();
    bool createVertexBuffers();
    bool createDescriptorObjects();
    bool createPipelines();
    // Blend state is part of a Vulkan pipeline here, hence one pipeline for each kind.
    VkPipeline createPipeline(SpritePipeline kind);
    void bindFrame(VkCommandBuffer commandBuffer, uint32_t frameSlot, VkExtent2D extent);
    void recordFed(VkCommandBuffer commandBuffer, uint32_t frameSlot, VkExtent2D extent);
    void recordTestGrid(VkCommandBuffer commandBuffer, uint32_t frameSlot, VkExtent2D extent);
    // Everything other than Multiply gets the normal pipeline, so a new SpritePipeline value would
    // draw with normal blending until it is handled here.
    VkPipeline pipelineOf(SpritePipeline kind) const { return kind == SpritePipeline::Multiply ? m_multiplyPipeline : m_normalPipeline; }

    // These five handles match init's parameters, and the function list has no call that destroys
    // a device, render pass or command pool. The caller owns them and must keep them alive while
    // the batch uses them.
    VkPhysicalDevice m_physicalDevice = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkRenderPass m_renderPass = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    VkCommandPool m_commandPool = VK_NULL_HANDLE;
    VulkanTextureAtlas m_atlas;
    VkShaderModule m_vertexShader = VK_NULL_HANDLE;
    VkShaderModule m_fragmentShader = VK_NULL_HANDLE;
    std::array<VkBuffer, kFrameSlots> m_vertexBuffers{};
    std::array<VkDeviceMemory, kFrameSlots> m_vertexMemories{};
    // Entry i belongs to m_vertexMemories[i] and dangles once that memory is unmapped or freed.
    // Indexing steps in whole SpriteVertex elements, not bytes.
    std::array<SpriteVertex*, kFrameSlots> m_mappedVertices{};
    VkBuffer m_indexBuffer = VK_NULL_HANDLE;
    VkDeviceMemory m_indexMemory = VK_NULL_HANDLE;
    VkDescriptorSetLayout m_descriptorSetLayout = VK_NULL_HANDLE;
    VkDescriptorPool m_descriptorPool = VK_NULL_HANDLE;
    // Lives until its pool is destroyed or reset; the function list has no call to free a single
    // set.
    VkDescriptorSet m_descriptorSet = VK_NULL_HANDLE;
    // Starts at -1, which equals no generation counted from 0 upwards, so a first comparison
    // cannot mistake the empty descriptor for a current one.
    int64_t m_writtenGeneration = -1;
    VkPipelineLayout m_pipelineLayout = VK_NULL_HANDLE;
    // Both pipelines work only with the render pass they were created against or a compatible one,
    // so another attachment format calls for new pipelines.
    VkPipeline m_normalPipeline = VK_NULL_HANDLE;
    VkPipeline m_multiplyPipeline = VK_NULL_HANDLE;
    std::vector<VulkanAtlasRegion> m_testRegions;
    SpriteFrameLists m_lists;
    bool m_ready = false;
    std::string m_lastError;
    Functions m_vk;
};
