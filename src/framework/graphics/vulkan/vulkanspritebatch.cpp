/*
 * Draws a frame of atlas-textured triangles into the caller's command buffer. Init builds the
 * shaders, atlas, buffers, descriptor and two pipelines in the order in which they depend on one
 * another; a step that fails goes through fail, which tears everything down again. After that,
 * record takes the frame lists when they were fed, or else a grid of test images, writes the
 * vertices to the mapped buffer of the given frame slot and records the draws. Before either path
 * binds anything it brings the descriptor up to the atlas's current generation.
 */
#include "vulkanspritebatch.h"

#include "vulkandescriptors.h"
#include "vulkanimagepixels.h"
#include "vulkanmemory.h"
#include "vulkanshadermodule.h"

#include <framework/core/logger.h>
#include <framework/graphics/image/image.h>
#include <framework/resources/resourcemanager.h>

#include <cstring>
#include <exception>

namespace {

// The size is fixed at the lists' vertex limit, so a buffer never has to grow while frames use it.
constexpr VkDeviceSize kVertexBufferBytes = VkDeviceSize{SpriteFrameLists::kMaxVertices} * sizeof(SpriteVertex);
constexpr uint32_t kIndicesPerQuad = 6;

// Scale from framebuffer pixels to clip space, which is two units wide and high: at a width of 800
// a pixel is 2 / 800 = 0.0025 units. The layout must match the push-constant block of the vertex
// shader.
struct BatchPushConstants
{
    float scaleX;
    float scaleY;
};

}

// The size must equal the number of paths: a shorter list would leave null pointers at the end,
// which loadTestImages would use as paths.
const std::array<const char*, 15> VulkanSpriteBatch::kTestImages = {"/data/images/flags/de.png", "/data/images/flags/en.png",
    "/data/images/flags/es.png", "/data/images/flags/pl.png", "/data/images/flags/pt.png", "/data/images/flags/sv.png",
    "/data/images/clienticon.png", "/data/images/background.png", "/data/images/ui/background.png",
    "/data/images/ui/1pixel-down-frame.png", "/data/images/ui/button.png", "/data/images/ui/panel_flat.png",
    "/data/images/topbuttons/bot.png", "/data/images/topbuttons/battle.png", "/data/images/topbuttons/options.png"};

// The device must still exist here unless shutdown has already run, since the handles are
// destroyed through it.
VulkanSpriteBatch::~VulkanSpriteBatch()
{
    shutdown();
}

// Answers false so that a failing step can end with "return fail(...)". The shutdown clears the
// device and the function table, so nothing may use them after this call; m_lastError outlives it.
bool VulkanSpriteBatch::fail(const std::string& reason)
{
    m_lastError = reason;
    g_logger.warning("[vulkan] sprite batch: {} - the context keeps running, but without the batch", reason);
    shutdown();
    return false;
}

// On a batch that is ready this returns true and ignores the arguments. After a failure it can be
// called again, because fail has reset the fields. The handles stay the caller's: they are stored
// for use and never destroyed here.
bool VulkanSpriteBatch::init(VkPhysicalDevice physicalDevice, VkDevice device, VkRenderPass renderPass, VkQueue queue,
    VkCommandPool commandPool, uint32_t maxAtlasLayerSize)
{
    if (m_ready)
        return true;
    if (!physicalDevice || !device || !renderPass || !queue || !commandPool)
        return fail("incomplete context passed to the sprite batch");
    m_physicalDevice = physicalDevice;
    m_device = device;
    m_renderPass = renderPass;
    m_queue = queue;
    m_commandPool = commandPool;
    if (!fetchFunctions())
        return fail("missing functions required for batched drawing");
    // Both come from the global instance table, not from m_vk. They are tested now because
    // updateDescriptor calls vkDeviceWaitIdle without a check.
    if (!g_vk.vkGetPhysicalDeviceMemoryProperties || !g_vk.vkDeviceWaitIdle)
        return fail("missing instance functions required by the batch");
    // Steps answered with a plain false have called fail themselves; a second call would replace
    // their reason in m_lastError.
    if (!loadShaders())
        return false;
    // A layer size of 0 selects the default.
    if (!m_atlas.init(physicalDevice, device, queue, commandPool, maxAtlasLayerSize != 0 ? maxAtlasLayerSize : kDefaultLayerSize))
        return fail("the atlas failed to initialize: " + m_atlas.getLastError());
    if (!loadTestImages() || !createIndexBuffer() || !createVertexBuffers() || !createDescriptorObjects())
        return false;
    // Needs both the atlas and the descriptor set, hence its place after them. Nothing has been
    // written yet, so this first write does not wait for the device.
    if (!updateDescriptor())
        return fail("failed to write the atlas into the descriptor");
    if (!createPipelines())
        return false;
    m_ready = true;
    return true;
}

bool VulkanSpriteBatch::fetchFunctions()
{
    bool complete = true;
// The fetch stands left of &&, so it runs even after an earlier one has failed. The other way
// round the first missing function would stop the fetching, and shutdown could lack the destroy
// functions behind it.
#define ZB_FETCH(name) complete = ZB_FETCH_DEVICE_FUNCTION(m_device, m_vk, name) && complete;
    ZB_SPRITE_BATCH_FUNCTIONS(ZB_FETCH)
#undef ZB_FETCH
    return complete;
}

bool VulkanSpriteBatch::loadShaders()
{
    // The loader logs the cause, such as an unreadable file; fail then adds which of the two
    // stages is missing. Both modules are kept until shutdown, though Vulkan needs them only while
    // pipelines are created.
    m_vertexShader = loadVulkanShaderModule(m_device, m_vk.vkCreateShaderModule, kVertexShaderPath);
    if (!m_vertexShader)
        return fail("missing sprite vertex shader module");
    m_fragmentShader = loadVulkanShaderModule(m_device, m_vk.vkCreateShaderModule, kFragmentShaderPath);
    if (!m_fragmentShader)
        return fail("missing sprite fragment shader module");
    return true;
}

// NOTE: the test images are decoration: a work directory without them gets
// one info line and frames of the clear colour until the feeder draws, not a
// batch that never comes up.
bool VulkanSpriteBatch::loadTestImages()
{
    m_testRegions.clear();
    for (const char* path : kTestImages) {
        if (!g_resources.fileExists(path))
            continue;
        ImagePtr image;
        try {
            image = Image::load(path);
        } catch (const std::exception& e) {
            g_logger.warning("[vulkan] batch: failed to load {}: {}", path, e.what());
            continue;
        }
        if (!image) {
            g_logger.warning("[vulkan] batch: failed to load {}", path);
            continue;
        }
        // The dimensions are signed and are cast to uint32_t below, where a negative one would
        // become a huge size.
        if (image->getWidth() <= 0 || image->getHeight() <= 0)
            continue;
        // An empty optional means that the image could not be given as RGBA pixels; it costs this
        // one image, not the batch.
        const std::optional<std::vector<uint8_t>> pixels = rgbaPixelsOf(*image);
        if (!pixels) {
            g_logger.warning("[vulkan] atlas: image has {} bytes per pixel - skipping", image->getBpp());
            continue;
        }
        // A region that is not valid is left out, so the grid is laid out from the remaining
        // images without a gap in the list.
        const VulkanAtlasRegion region =
            m_atlas.add(pixels->data(), pixels->size(), static_cast<uint32_t>(image->getWidth()), static_cast<uint32_t>(image->getHeight()));
        if (region.valid)
            m_testRegions.push_back(region);
    }
    // One flush after the loop uploads what the adds have gathered. Unlike a bad image, a failed
    // upload ends the initialization.
    if (!m_atlas.flush())
        return fail("failed to upload the test images to the atlas: " + m_atlas.getLastError());
    if (m_testRegions.empty())
        g_logger.info("[vulkan] batch: no test image in the work directory - unfed frames show the clear colour");
    return true;
}

// What is made before a false answer stays in the fields, for the shutdown.
bool VulkanSpriteBatch::createHostBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory)
{
    // Any result other than Done counts as failure; the callers do not tell the kinds apart.
    return createVulkanHostBuffer(vulkanMemoryFunctions(m_vk), m_physicalDevice, m_device, size, usage, buffer, memory) == VulkanAllocation::Done;
}

// Fills the buffer once for all frame slots, as its content depends on no frame. Only the test
// grid draws with it; fed frames are drawn without indices.
bool VulkanSpriteBatch::createIndexBuffer()
{
    std::vector<uint32_t> indices;
    indices.reserve(size_t{SpriteFrameLists::kMaxQuads} * kIndicesPerQuad);
    for (uint32_t quad = 0; quad < SpriteFrameLists::kMaxQuads; ++quad) {
        const uint32_t first = quad * 4;
        // Two triangles share the diagonal from the first to the third corner: quad 1 starts at
        // vertex 4 and gets 4, 5, 6 and 6, 7, 4. The corners must therefore run around the quad,
        // as recordTestGrid writes them.
        indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    }
    const VkDeviceSize bytes = indices.size() * sizeof(uint32_t);
    if (!createHostBuffer(bytes, VK_BUFFER_USAGE_INDEX_BUFFER_BIT, m_indexBuffer, m_indexMemory))
        return fail("failed to create the index buffer");
    void* mapped = nullptr;
    if (m_vk.vkMapMemory(m_device, m_indexMemory, 0, bytes, 0, &mapped) != VK_SUCCESS)
        return fail("failed to map the index buffer");
    // No flush follows the copy, so createHostBuffer has to supply host-coherent memory.
    std::memcpy(mapped, indices.data(), bytes);
    m_vk.vkUnmapMemory(m_device, m_indexMemory);
    return true;
}

// A buffer per frame slot lets the CPU fill one while the GPU still reads another. The caller of
// record must not reuse a slot before the GPU has finished its previous frame.
bool VulkanSpriteBatch::createVertexBuffers()
{
    for (uint32_t slot = 0; slot < kFrameSlots; ++slot) {
        if (!createHostBuffer(kVertexBufferBytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, m_vertexBuffers[slot], m_vertexMemories[slot]))
            return fail("failed to create the dynamic vertex buffer");
        void* mapped = nullptr;
        if (m_vk.vkMapMemory(m_device, m_vertexMemories[slot], 0, kVertexBufferBytes, 0, &mapped) != VK_SUCCESS)
            return fail("failed to persistently map the vertex buffer");
        // The mapping lasts until shutdown. The pointer also marks the slot as usable: record
        // refuses a slot without one, and shutdown unmaps only where it is set.
        m_mappedVertices[slot] = static_cast<SpriteVertex*>(mapped);
    }
    return true;
}

bool VulkanSpriteBatch::createDescriptorObjects()
{
    // The helper returns null on success and the text of the reason otherwise, so a non-null
    // pointer is the failure here.
    if (const char* error = createSamplerDescriptorSet(m_vk, m_device, m_descriptorSetLayout, m_descriptorPool, m_descriptorSet))
        return fail(error);
    return true;
}

// Points the descriptor set at the atlas's present view and sampler, and does nothing while the
// generation is unchanged. It must run before the set is bound, because updating a bound set would
// invalidate the command buffer being recorded. On false during recording the frame's draws are
// skipped, but the batch stays up.
bool VulkanSpriteBatch::updateDescriptor()
{
    if (!m_descriptorSet || !m_atlas.isInitialized())
        return false;
    if (m_atlas.getGeneration() == m_writtenGeneration)
        return true;
    // The set may be in use by a frame in flight.
    if (m_writtenGeneration != -1)
        g_vk.vkDeviceWaitIdle(m_device);
    if (!m_atlas.getView() || !m_atlas.getSampler())
        return false;
    // The atlas image must be in this layout whenever the draws sample it.
    const VkDescriptorImageInfo image{m_atlas.getSampler(), m_atlas.getView(), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = m_descriptorSet;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    m_vk.vkUpdateDescriptorSets(m_device, 1, &write, 0, nullptr);
    // Stored only after the write, so a call that found no view or sampler is tried again on the
    // next frame.
    m_writtenGeneration = m_atlas.getGeneration();
    return true;
}

// The descriptor set layout must exist by now. Both pipelines share one pipeline layout, which
// keeps the bound descriptor set and the push constants valid when a frame switches between them.
bool VulkanSpriteBatch::createPipelines()
{
    const VkPushConstantRange pushConstants{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(BatchPushConstants)};
    VkPipelineLayoutCreateInfo layout{};
    layout.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layout.setLayoutCount = 1;
    layout.pSetLayouts = &m_descriptorSetLayout;
    layout.pushConstantRangeCount = 1;
    layout.pPushConstantRanges = &pushConstants;
    if (m_vk.vkCreatePipelineLayout(m_device, &layout, nullptr, &m_pipelineLayout) != VK_SUCCESS) {
        // Shutdown destroys any handle that is not null, so whatever the failed call left here
        // must not remain.
        m_pipelineLayout = VK_NULL_HANDLE;
        return fail("failed to create the pipeline layout");
    }
    m_normalPipeline = createPipeline(SpritePipeline::Normal);
    if (!m_normalPipeline)
        return fail("failed to create the sprite graphics pipeline");
    m_multiplyPipeline = createPipeline(SpritePipeline::Multiply);
    if (!m_multiplyPipeline)
        return fail("failed to create the MULTIPLY pipeline");
    return true;
}

// The two kinds differ only in their source blend factors. A failure is returned as null without
// calling fail, so that createPipelines can say which pipeline it was.
VkPipeline VulkanSpriteBatch::createPipeline(SpritePipeline kind)
{
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = m_vertexShader;
    stages[0].pName = "main";
    // The copy brings the structure type and the entry point "main"; only stage and module differ.
    stages[1] = stages[0];
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = m_fragmentShader;
    const VkVertexInputBindingDescription binding{0, sizeof(SpriteVertex), VK_VERTEX_INPUT_RATE_VERTEX};
    // Locations 0 to 3 must match the vertex shader's inputs. Each format reads on from its
    // offset, so x and y, u and v, and the four colour bytes from r must lie next to each other in
    // SpriteVertex. UNORM turns a byte of 255 into 1.0.
    const VkVertexInputAttributeDescription attributes[4] = {{0, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(SpriteVertex, x)},
        {1, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(SpriteVertex, u)}, {2, 0, VK_FORMAT_R32_SFLOAT, offsetof(SpriteVertex, layer)},
        {3, 0, VK_FORMAT_R8G8B8A8_UNORM, offsetof(SpriteVertex, r)}};
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = 1;
    vertexInput.pVertexBindingDescriptions = &binding;
    vertexInput.vertexAttributeDescriptionCount = 4;
    vertexInput.pVertexAttributeDescriptions = attributes;
    VkPipelineInputAssemblyStateCreateInfo inputAssembly{};
    inputAssembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    // Only the counts are fixed here. The values are dynamic state set while recording, so a new
    // extent needs no new pipeline.
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo rasterization{};
    rasterization.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    // Without culling the winding does not matter, and mirrored triangles are drawn too.
    rasterization.cullMode = VK_CULL_MODE_NONE;
    rasterization.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    rasterization.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState blend{};
    blend.blendEnable = VK_TRUE;
    const bool multiply = kind == SpritePipeline::Multiply;
    // Normal is source-over: source 1.0 at alpha 0.5 over 0.2 gives 0.5 + 0.1 = 0.6. Multiply adds
    // source * destination to the same remainder: an opaque 0.5 over 0.8 gives 0.4, while 0.5 at
    // alpha 0.5 gives 0.4 + 0.4 = 0.8.
    blend.srcColorBlendFactor = multiply ? VK_BLEND_FACTOR_DST_COLOR : VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    // Normal accumulates coverage: alpha 0.5 over 1.0 stays 1.0. Multiply leaves the destination
    // alpha as it was: 0.25 over 0.8 gives 0.2 + 0.6 = 0.8.
    blend.srcAlphaBlendFactor = multiply ? VK_BLEND_FACTOR_DST_ALPHA : VK_BLEND_FACTOR_ONE;
    blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.alphaBlendOp = VK_BLEND_OP_ADD;
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    VkPipelineColorBlendStateCreateInfo colourBlend{};
    colourBlend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    colourBlend.attachmentCount = 1;
    colourBlend.pAttachments = &blend;
    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &inputAssembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &rasterization;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &colourBlend;
    info.pDynamicState = &dynamic;
    info.layout = m_pipelineLayout;
    info.renderPass = m_renderPass;
    info.subpass = 0;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (m_vk.vkCreateGraphicsPipelines(m_device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return pipeline;
}

// The caller must have begun a render pass compatible with the one given to init, as the draws are
// recorded straight into it.
void VulkanSpriteBatch::record(VkCommandBuffer commandBuffer, uint32_t frameSlot, VkExtent2D extent)
{
    // The flag is taken and cleared before the checks, so one feed serves at most one record call,
    // even if that call draws nothing. Otherwise stale lists would be drawn again in a later
    // frame.
    const bool fed = m_lists.fed;
    m_lists.fed = false;
    // A zero extent would divide by zero in bindFrame, and the slot's range is tested before it is
    // used as an index.
    if (!m_ready || !commandBuffer || extent.width == 0 || extent.height == 0 || frameSlot >= kFrameSlots || !m_mappedVertices[frameSlot])
        return;
    if (fed)
        recordFed(commandBuffer, frameSlot, extent);
    else
        recordTestGrid(commandBuffer, frameSlot, extent);
}

// Sets what both kinds of frame have in common. Pipeline and scissor are left to the caller, who
// must set both before the first draw.
void VulkanSpriteBatch::bindFrame(VkCommandBuffer commandBuffer, uint32_t frameSlot, VkExtent2D extent)
{
    const VkViewport viewport{0, 0, static_cast<float>(extent.width), static_cast<float>(extent.height), 0, 1};
    m_vk.vkCmdSetViewport(commandBuffer, 0, 1, &viewport);
    const VkDeviceSize offset = 0;
    m_vk.vkCmdBindVertexBuffers(commandBuffer, 0, 1, &m_vertexBuffers[frameSlot], &offset);
    m_vk.vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipelineLayout, 0, 1, &m_descriptorSet, 0, nullptr);
    const BatchPushConstants constants{2.0f / static_cast<float>(extent.width), 2.0f / static_cast<float>(extent.height)};
    m_vk.vkCmdPushConstants(commandBuffer, m_pipelineLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(constants), &constants);
}

// The lists hold finished triangles, so the vertices are copied as they are and drawn without the
// index buffer.
void VulkanSpriteBatch::recordFed(VkCommandBuffer commandBuffer, uint32_t frameSlot, VkExtent2D extent)
{
    // The empty test comes first, so a frame with nothing to draw never waits for the device in
    // updateDescriptor.
    if (m_lists.vertices.empty() || !updateDescriptor())
        return;
    // This count is the copy's only bound: it must exceed neither the list nor kMaxVertices. The
    // draw plan gets the same count, so that ranges can be held to what was copied.
    const uint32_t vertices = usableSpriteVertices(m_lists.vertices.size());
    std::memcpy(m_mappedVertices[frameSlot], m_lists.vertices.data(), size_t{vertices} * sizeof(SpriteVertex));
    bindFrame(commandBuffer, frameSlot, extent);
    // The copy starts at the beginning of the buffer, so firstVertex in the list is also
    // firstVertex in the buffer. The pipeline is bound only where the plan asks for it; the
    // scissor is set for every draw.
    for (const SpriteDraw& draw : planSpriteDraws(m_lists.drawRanges, vertices)) {
        if (draw.bindsPipeline)
            m_vk.vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineOf(draw.pipeline));
        m_vk.vkCmdSetScissor(commandBuffer, 0, 1, &draw.scissor);
        m_vk.vkCmdDraw(commandBuffer, draw.vertexCount, 1, draw.firstVertex, 0);
    }
}

// The grid is laid out anew on each call from the current width, so it follows a resize.
void VulkanSpriteBatch::recordTestGrid(VkCommandBuffer commandBuffer, uint32_t frameSlot, VkExtent2D extent)
{
    std::vector<TestTileQuad> quads = layoutTestGrid(m_testRegions, extent.width);
    if (quads.empty() || !updateDescriptor())
        return;
    // The index buffer has entries for kMaxQuads quads and no more.
    if (quads.size() > SpriteFrameLists::kMaxQuads) {
        g_logger.warning("[vulkan] batch: {} tiles exceed the {} limit - excess skipped", quads.size(), SpriteFrameLists::kMaxQuads);
        quads.resize(SpriteFrameLists::kMaxQuads);
    }
    SpriteVertex* out = m_mappedVertices[frameSlot];
    for (const TestTileQuad& quad : quads) {
        // Colour bytes of 255 stand for opaque white. The corners go around the quad as the index
        // buffer expects: a tile of 32 by 32 at (10, 20) gives (10, 20), (42, 20), (42, 52), (10,
        // 52).
        const auto vertex = [&quad](float x, float y, float u, float v) { return SpriteVertex{x, y, u, v, quad.layer, 255, 255, 255, 255}; };
        *out++ = vertex(quad.x, quad.y, quad.uMin, quad.vMin);
        *out++ = vertex(quad.x + quad.w, quad.y, quad.uMax, quad.vMin);
        *out++ = vertex(quad.x + quad.w, quad.y + quad.h, quad.uMax, quad.vMax);
        *out++ = vertex(quad.x, quad.y + quad.h, quad.uMin, quad.vMax);
    }
    bindFrame(commandBuffer, frameSlot, extent);
    // The scissor is dynamic and must be set even though the grid is not clipped; it covers the
    // whole extent.
    const VkRect2D scissor{{0, 0}, extent};
    m_vk.vkCmdSetScissor(commandBuffer, 0, 1, &scissor);
    m_vk.vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, m_normalPipeline);
    m_vk.vkCmdBindIndexBuffer(commandBuffer, m_indexBuffer, 0, VK_INDEX_TYPE_UINT32);
    m_vk.vkCmdDrawIndexed(commandBuffer, static_cast<uint32_t>(quads.size()) * kIndicesPerQuad, 1, 0, 0, 0);
}

// Also cleans up after an init that stopped halfway, and may be called repeatedly. The GPU must
// have finished with these objects, and the device must still be alive.
void VulkanSpriteBatch::shutdown()
{
    if (!m_device) {
        m_ready = false;
        return;
    }
    // The function can be null when fetchFunctions was the step that failed. Clearing the handle
    // keeps a later call from destroying it twice.
    const auto destroy = [this](auto function, auto& handle) {
        if (handle && function)
            function(m_device, handle, nullptr);
        handle = VK_NULL_HANDLE;
    };
    destroy(m_vk.vkDestroyPipeline, m_normalPipeline);
    destroy(m_vk.vkDestroyPipeline, m_multiplyPipeline);
    destroy(m_vk.vkDestroyPipelineLayout, m_pipelineLayout);
    destroy(m_vk.vkDestroyDescriptorPool, m_descriptorPool);
    // Destroying the pool has already freed the set, so only the handle is dropped. The generation
    // goes back to -1 so that a new init writes its new set even if the atlas reports the same
    // number.
    m_descriptorSet = VK_NULL_HANDLE;
    m_writtenGeneration = -1;
    destroy(m_vk.vkDestroyDescriptorSetLayout, m_descriptorSetLayout);
    m_atlas.shutdown();
    for (uint32_t slot = 0; slot < kFrameSlots; ++slot) {
        // Unmapping needs the memory handle, so it comes before the memory is freed; the buffer
        // goes before the memory it is bound to.
        if (m_mappedVertices[slot] && m_vk.vkUnmapMemory)
            m_vk.vkUnmapMemory(m_device, m_vertexMemories[slot]);
        m_mappedVertices[slot] = nullptr;
        destroy(m_vk.vkDestroyBuffer, m_vertexBuffers[slot]);
        destroy(m_vk.vkFreeMemory, m_vertexMemories[slot]);
    }
    destroy(m_vk.vkDestroyBuffer, m_indexBuffer);
    destroy(m_vk.vkFreeMemory, m_indexMemory);
    destroy(m_vk.vkDestroyShaderModule, m_vertexShader);
    destroy(m_vk.vkDestroyShaderModule, m_fragmentShader);
    // Swapping with an empty vector gives back the storage, which clear alone would keep.
    std::vector<VulkanAtlasRegion>().swap(m_testRegions);
    m_lists.clear();
    std::vector<SpriteVertex>().swap(m_lists.vertices);
    std::vector<SpriteDrawRange>().swap(m_lists.drawRanges);
    m_physicalDevice = VK_NULL_HANDLE;
    m_device = VK_NULL_HANDLE;
    m_renderPass = VK_NULL_HANDLE;
    m_queue = VK_NULL_HANDLE;
    m_commandPool = VK_NULL_HANDLE;
    // The table goes after the last destroy call, which reads it. With the device null, another
    // shutdown returns at once and init can start afresh.
    m_vk = {};
    m_ready = false;
}
