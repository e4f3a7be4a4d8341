/*
 * Draws one textured quad in the centre of the frame with its own pipeline, buffers, texture and
 * descriptor set. init copies the handles it is given, then runs the load and create steps in a
 * fixed order, because later steps use function pointers and objects made by earlier ones. A step
 * that cannot go on calls fail, which stores the reason and tears down through shutdown what is
 * held in the fields. Once init has succeeded, record only binds and draws, and works out the
 * quad's size on each call from the texture size and the frame extent. The pixels reach the device
 * once, through a staging buffer and a submit that waits for the queue.
 */
#include "vulkanrectanglerenderer.h"

#include "vulkandescriptors.h"
#include "vulkanimagepixels.h"
#include "vulkanmemory.h"
#include "vulkanshadermodule.h"

#include <framework/core/logger.h>
#include <framework/graphics/image/image.h>

#include <array>
#include <cstring>
#include <exception>
#include <vector>

namespace {

// One interleaved corner: the position in the unit square, then the texture coordinate.
// createPipeline uses its size as the stride and reads at byte offsets 0 and 8, so a change of
// field order or type must be repeated there.
struct RectangleVertex
{
    float x, y, u, v;
};

// Position and texture coordinate are equal at each corner, so the texture's first row lies along
// the y = 0 edge.
constexpr std::array<RectangleVertex, 4> kVertices = {{{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}}};
// Two triangles, 0-1-2 and 2-3-0, which share the diagonal from corner 0 to corner 2. The element
// type must match the VK_INDEX_TYPE_UINT16 that record binds with.
constexpr std::array<uint16_t, 6> kIndices = {0, 1, 2, 2, 3, 0};
// NOTE: UNORM, as the swap chain and the atlas are: an _SRGB image would
// read the PNG's bytes as sRGB and write them linear into the UNORM swap
// chain, showing the icon darker than its file.
constexpr VkFormat kTextureFormat = VK_FORMAT_R8G8B8A8_UNORM;

}

// The device must still exist here unless shutdown has run before; in that case the handles are
// null and nothing is destroyed.
VulkanRectangleRenderer::~VulkanRectangleRenderer()
{
    shutdown();
}

// The five handles stay the caller's: they are copied here and only forgotten in shutdown, so they
// must outlive the renderer's use of them.
bool VulkanRectangleRenderer::init(VkPhysicalDevice physicalDevice, VkDevice device, VkRenderPass renderPass, VkQueue queue, VkCommandPool commandPool)
{
    // A second call keeps the first context even when other handles are passed. Moving to another
    // device or render pass needs a shutdown first.
    if (m_ready)
        return true;
    // Checked before the fields are written, so on this path the shutdown inside fail finds no
    // device and has nothing to destroy.
    if (!physicalDevice || !device || !renderPass || !queue || !commandPool)
        return fail("incomplete context passed to the rectangle renderer");
    m_physicalDevice = physicalDevice;
    m_device = device;
    m_renderPass = renderPass;
    m_queue = queue;
    m_commandPool = commandPool;
    // The order matters: everything after loadFunctions calls through m_vk, createDescriptors
    // needs the view and sampler from uploadTexture, and createPipeline needs the shaders and the
    // descriptor set layout. The chain stops at the first false, and the step that gave it has
    // already called fail.
    if (!loadFunctions() || !loadShaders() || !createGeometry() || !uploadTexture() || !createDescriptors() || !createPipeline())
        return false;
    // Set last, so record draws nothing until every step has succeeded.
    m_ready = true;
    g_logger.info("[vulkan] rectangle ready: texture {}x{} from {}", m_textureWidth, m_textureHeight, kIconPath);
    return true;
}

// Returns false in every case, so a step can end with "return fail(...)". The reason outlives the
// teardown because shutdown leaves m_lastError alone.
bool VulkanRectangleRenderer::fail(const std::string& reason)
{
    m_lastError = reason;
    g_logger.warning("[vulkan] rectangle: {} - the context keeps running, but without drawing", reason);
    shutdown();
    return false;
}

bool VulkanRectangleRenderer::loadFunctions()
{
    bool complete = true;
// The fetch stands left of &&, so it runs for each name even after one was missing. With the
// operands swapped, the first miss would skip all later fetches.
#define ZB_FETCH(name) complete = ZB_FETCH_DEVICE_FUNCTION(m_device, m_vk, name) && complete;
    ZB_RECTANGLE_FUNCTIONS(ZB_FETCH)
#undef ZB_FETCH
    if (!complete)
        return fail("missing functions required for drawing");
    // This one is an instance-level function that takes the physical device, so it comes from the
    // shared g_vk table and is not in the device list.
    if (!g_vk.vkGetPhysicalDeviceMemoryProperties)
        return fail("missing vkGetPhysicalDeviceMemoryProperties");
    return true;
}

// Each module goes straight into its field, so when the fragment module is missing, the shutdown
// inside fail still destroys the vertex module.
bool VulkanRectangleRenderer::loadShaders()
{
    m_vertexShader = loadVulkanShaderModule(m_device, m_vk.vkCreateShaderModule, kVertexShaderPath);
    if (!m_vertexShader)
        return fail("missing vertex shader module");
    m_fragmentShader = loadVulkanShaderModule(m_device, m_vk.vkCreateShaderModule, kFragmentShaderPath);
    if (!m_fragmentShader)
        return fail("missing fragment shader module");
    return true;
}

// What is made before a false answer stays in the fields, for the shutdown.
bool VulkanRectangleRenderer::createHostBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory)
{
    // Any result but Done becomes false, so callers here cannot tell a missing memory type from a
    // failed allocation, as createTextureImage does.
    return createVulkanHostBuffer(vulkanMemoryFunctions(m_vk), m_physicalDevice, m_device, size, usage, buffer, memory) == VulkanAllocation::Done;
}

// Copies size bytes to the start of the memory, which must be host-visible and at least that
// large. There is no flush, so the device sees the bytes only if the memory is also host-coherent.
bool VulkanRectangleRenderer::fillBuffer(VkDeviceMemory memory, const void* data, VkDeviceSize size)
{
    void* mapped = nullptr;
    if (m_vk.vkMapMemory(m_device, memory, 0, size, 0, &mapped) != VK_SUCCESS)
        return false;
    std::memcpy(mapped, data, static_cast<size_t>(size));
    m_vk.vkUnmapMemory(m_device, memory);
    return true;
}

// Either handle may be null, as after a creation that stopped half-way. The buffer goes before the
// memory bound to it, and both references are nulled so that a second call does nothing.
void VulkanRectangleRenderer::destroyBuffer(VkBuffer& buffer, VkDeviceMemory& memory)
{
    if (buffer)
        m_vk.vkDestroyBuffer(m_device, buffer, nullptr);
    if (memory)
        m_vk.vkFreeMemory(m_device, memory, nullptr);
    buffer = VK_NULL_HANDLE;
    memory = VK_NULL_HANDLE;
}

// The data is tiny, 4 * 16 = 64 bytes of vertices and 6 * 2 = 12 bytes of indices, and is written
// once through a mapping, with no staging copy. Later frames only read it.
bool VulkanRectangleRenderer::createGeometry()
{
    if (!createHostBuffer(sizeof(kVertices), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, m_vertexBuffer, m_vertexMemory))
        return fail("failed to create the vertex buffer");
    if (!fillBuffer(m_vertexMemory, kVertices.data(), sizeof(kVertices)))
        return fail("failed to map the vertex buffer");
    if (!createHostBuffer(sizeof(kIndices), VK_BUFFER_USAGE_INDEX_BUFFER_BIT, m_indexBuffer, m_indexMemory))
        return fail("failed to create the index buffer");
    if (!fillBuffer(m_indexMemory, kIndices.data(), sizeof(kIndices)))
        return fail("failed to map the index buffer");
    return true;
}

// Loads the icon, converts it to RGBA, moves it through a staging buffer into the texture image,
// then makes the view and sampler that createDescriptors puts into the set.
bool VulkanRectangleRenderer::uploadTexture()
{
    ImagePtr image;
    // A std::exception from the load is logged with its own text and leaves the pointer null, so
    // the check below handles a throw and a null result alike.
    try {
        image = Image::load(kIconPath);
    } catch (const std::exception& e) {
        g_logger.warning("[vulkan] rectangle: cannot load {}: {}", kIconPath, e.what());
    }
    // Sizes below 1 are refused before the casts: -1 would turn into 4294967295, and Vulkan allows
    // no image extent of 0.
    if (!image || image->getWidth() < 1 || image->getHeight() < 1)
        return fail(std::string("failed to load texture ") + kIconPath);
    m_textureWidth = static_cast<uint32_t>(image->getWidth());
    m_textureHeight = static_cast<uint32_t>(image->getHeight());
    // The texture format takes four bytes per texel, so a 32x32 icon needs 32 * 32 * 4 = 4096
    // bytes here, whatever channel count the file had.
    const std::optional<std::vector<uint8_t>> pixels = rgbaPixelsOf(*image);
    if (!pixels)
        return fail("texture has an unsupported channel count");

    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
    if (!createHostBuffer(pixels->size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, staging, stagingMemory)) {
        // The staging pair is local and unknown to shutdown, so it is released here, while
        // m_device and m_vk are still set; fail clears both.
        destroyBuffer(staging, stagingMemory);
        return fail("failed to create the texture staging buffer");
    }
    if (!fillBuffer(stagingMemory, pixels->data(), pixels->size())) {
        // Released before fail for the same reason as above.
        destroyBuffer(staging, stagingMemory);
        return fail("failed to map the texture staging buffer");
    }
    const bool copied = createTextureImage() && copyIntoTexture(staging);
    destroyBuffer(staging, stagingMemory);
    if (!copied)
        return false;

    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = m_textureImage;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = kTextureFormat;
    // One mip level and one layer, the same as the image was created with.
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (m_vk.vkCreateImageView(m_device, &view, nullptr, &m_textureView) != VK_SUCCESS) {
        // Vulkan does not promise a usable output value after a failed create call. Nulling the
        // field keeps shutdown from destroying a handle that was never made; the other create
        // calls here do the same.
        m_textureView = VK_NULL_HANDLE;
        return fail("failed to create the texture view");
    }
    VkSamplerCreateInfo sampler{};
    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    // The icon is drawn at its own pixel size, about one texel per pixel, so nearest filtering
    // keeps it sharp.
    sampler.magFilter = VK_FILTER_NEAREST;
    sampler.minFilter = VK_FILTER_NEAREST;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    // At the quad's far edges the coordinate reaches 1.0. Clamping holds it on the last texel,
    // where a repeating mode would wrap round to the opposite side.
    sampler.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    if (m_vk.vkCreateSampler(m_device, &sampler, nullptr, &m_sampler) != VK_SUCCESS) {
        m_sampler = VK_NULL_HANDLE;
        return fail("failed to create the sampler");
    }
    return true;
}

// Makes the image and binds device-local memory to it. Both handles are fields, so a failure of
// the second step still lets shutdown release the image.
bool VulkanRectangleRenderer::createTextureImage()
{
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = kTextureFormat;
    info.extent = {m_textureWidth, m_textureHeight, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    // Both uses must be declared at creation: the target of the staged copy, and the source for
    // the fragment shader.
    info.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // The first barrier in recordTextureCopy starts from this same layout.
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (m_vk.vkCreateImage(m_device, &info, nullptr, &m_textureImage) != VK_SUCCESS) {
        m_textureImage = VK_NULL_HANDLE;
        return fail("failed to create the texture image");
    }
    // The two failures get their own messages. Failed leaves the switch and reaches the last
    // return, as would any value without a case.
    switch (allocateVulkanImageMemory(
        vulkanMemoryFunctions(m_vk), m_physicalDevice, m_device, m_textureImage, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, m_textureMemory)) {
    case VulkanAllocation::Done: return true;
    case VulkanAllocation::NoMemoryType: return fail("no device memory available for the texture");
    case VulkanAllocation::Failed: break;
    }
    return fail("failed to allocate texture memory");
}

// The one synchronous upload: it waits for the queue once, at bring-up.
bool VulkanRectangleRenderer::copyIntoTexture(VkBuffer staging)
{
    // The command buffer serves this one copy and is freed on each path that follows its
    // allocation. Vulkan requires that no other thread uses the pool or the queue meanwhile.
    VkCommandBufferAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocation.commandPool = m_commandPool;
    allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocation.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    if (m_vk.vkAllocateCommandBuffers(m_device, &allocation, &commandBuffer) != VK_SUCCESS)
        return fail("failed to create a command buffer for the texture upload");
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (m_vk.vkBeginCommandBuffer(commandBuffer, &begin) != VK_SUCCESS) {
        m_vk.vkFreeCommandBuffers(m_device, m_commandPool, 1, &commandBuffer);
        return fail("failed to create a command buffer for the texture upload");
    }
    recordTextureCopy(commandBuffer, staging);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    // The chain stops at the first failure, so a buffer that could not be ended is not submitted.
    // The wait is what allows the command buffer, and after it the staging buffer, to be freed:
    // the device reads both until the copy is done.
    const bool uploaded = m_vk.vkEndCommandBuffer(commandBuffer) == VK_SUCCESS &&
        m_vk.vkQueueSubmit(m_queue, 1, &submit, VK_NULL_HANDLE) == VK_SUCCESS && m_vk.vkQueueWaitIdle(m_queue) == VK_SUCCESS;
    m_vk.vkFreeCommandBuffers(m_device, m_commandPool, 1, &commandBuffer);
    if (!uploaded)
        return fail("uploading the texture to device memory failed");
    return true;
}

// Records three commands whose order is fixed: into the transfer layout, copy, into the
// shader-read layout. That last layout is the one createDescriptors names for the image.
void VulkanRectangleRenderer::recordTextureCopy(VkCommandBuffer commandBuffer, VkBuffer staging)
{
    // Starting from UNDEFINED drops the old contents, and as nothing was written before, there is
    // no access to wait for. The copy's write waits for the layout change.
    const VkImageMemoryBarrier toTransfer =
        vulkanLayoutBarrier(m_textureImage, 1, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT);
    m_vk.vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1,
        &toTransfer);
    // Row length and image height stay 0, which tells Vulkan that the rows are tightly packed at
    // the width of the extent. Padded rows in the staging buffer would come out sheared.
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {m_textureWidth, m_textureHeight, 1};
    m_vk.vkCmdCopyBufferToImage(commandBuffer, staging, m_textureImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    // Makes the copy's writes visible to the fragment shader and changes the layout. Without it a
    // later draw could sample before the copy is finished.
    const VkImageMemoryBarrier toShader = vulkanLayoutBarrier(m_textureImage, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT);
    m_vk.vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0, nullptr,
        1, &toShader);
}

bool VulkanRectangleRenderer::createDescriptors()
{
    // The helper answers with an error text, or null for success, so the branch is taken on
    // failure.
    if (const char* error = createSamplerDescriptorSet(m_vk, m_device, m_descriptorSetLayout, m_descriptorPool, m_descriptorSet))
        return fail(error);
    const VkDescriptorImageInfo image{m_sampler, m_textureView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    // Binding and array element stay 0 from the zeroed struct, so the layout must hold its sampler
    // at binding 0.
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = m_descriptorSet;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    m_vk.vkUpdateDescriptorSets(m_device, 1, &write, 0, nullptr);
    return true;
}

// The pipeline is built against subpass 0 of m_renderPass and can be used only in render passes
// compatible with it. Replacing the pass by an incompatible one needs shutdown and a new init.
bool VulkanRectangleRenderer::createPipeline()
{
    // Four floats, 16 bytes from offset 0, for the vertex stage only. The vertex shader's block
    // and the push in record must agree with this range.
    const VkPushConstantRange pushConstants{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(RectanglePushConstants)};
    VkPipelineLayoutCreateInfo layout{};
    layout.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layout.setLayoutCount = 1;
    layout.pSetLayouts = &m_descriptorSetLayout;
    layout.pushConstantRangeCount = 1;
    layout.pPushConstantRanges = &pushConstants;
    if (m_vk.vkCreatePipelineLayout(m_device, &layout, nullptr, &m_pipelineLayout) != VK_SUCCESS) {
        m_pipelineLayout = VK_NULL_HANDLE;
        return fail("failed to create the pipeline layout");
    }

    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = m_vertexShader;
    stages[0].pName = "main";
    // Takes over the structure type and the entry point "main"; only stage and module differ.
    stages[1] = stages[0];
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = m_fragmentShader;
    const VkVertexInputBindingDescription binding{0, sizeof(RectangleVertex), VK_VERTEX_INPUT_RATE_VERTEX};
    // Location 0 reads x and y at byte 0; location 1 reads u and v at byte 8, behind two 4-byte
    // floats.
    const VkVertexInputAttributeDescription attributes[2] = {{0, 0, VK_FORMAT_R32G32_SFLOAT, 0}, {1, 0, VK_FORMAT_R32G32_SFLOAT, 8}};
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = 1;
    vertexInput.pVertexBindingDescriptions = &binding;
    vertexInput.vertexAttributeDescriptionCount = 2;
    vertexInput.pVertexAttributeDescriptions = attributes;
    VkPipelineInputAssemblyStateCreateInfo inputAssembly{};
    inputAssembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    // Only the counts are fixed here. The rectangles are dynamic state that record sets, so a new
    // frame size needs no new pipeline.
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo rasterization{};
    rasterization.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    // With no culling, the winding of kIndices does not affect whether the quad is seen.
    rasterization.cullMode = VK_CULL_MODE_NONE;
    rasterization.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    rasterization.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    // Ordinary "over" blending with straight alpha: a source of 1.0 at alpha 0.25 over 0.2 gives
    // 0.25 + 0.2 * 0.75 = 0.4. Alpha itself uses factor ONE, so an opaque target stays opaque:
    // 0.25 + 1 * 0.75 = 1.
    VkPipelineColorBlendAttachmentState blend{};
    blend.blendEnable = VK_TRUE;
    blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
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

    // No depth-stencil state is given, which Vulkan allows only if the subpass has no
    // depth-stencil attachment.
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
    if (m_vk.vkCreateGraphicsPipelines(m_device, VK_NULL_HANDLE, 1, &info, nullptr, &m_pipeline) != VK_SUCCESS) {
        m_pipeline = VK_NULL_HANDLE;
        return fail("failed to create the graphics pipeline");
    }
    return true;
}

// Clip space is 2 units wide, from -1 to 1, so a texture takes 2 * texture / frame of it, and an
// offset of minus half that puts its middle at 0. For 32 pixels in a frame of 800, scaleX is 64 /
// 800 = 0.08 and offsetX is -0.04, so the quad runs from -0.04 to 0.04. A texture larger than the
// frame gives a scale above 2 and is cut at the edges. Neither extent may be 0.
RectanglePushConstants VulkanRectangleRenderer::placement(uint32_t textureWidth, uint32_t textureHeight, VkExtent2D extent)
{
    RectanglePushConstants constants;
    constants.scaleX = 2.0f * static_cast<float>(textureWidth) / static_cast<float>(extent.width);
    constants.scaleY = 2.0f * static_cast<float>(textureHeight) / static_cast<float>(extent.height);
    constants.offsetX = -0.5f * constants.scaleX;
    constants.offsetY = -0.5f * constants.scaleY;
    return constants;
}

void VulkanRectangleRenderer::record(VkCommandBuffer commandBuffer, VkExtent2D extent)
{
    // The zero test also protects placement, which divides by both extents.
    if (!m_ready || extent.width == 0 || extent.height == 0)
        return;
    const VkViewport viewport{0, 0, static_cast<float>(extent.width), static_cast<float>(extent.height), 0, 1};
    const VkRect2D scissor{{0, 0}, extent};
    // The pipeline declares both as dynamic, so they must be set in this command buffer before the
    // draw.
    m_vk.vkCmdSetViewport(commandBuffer, 0, 1, &viewport);
    m_vk.vkCmdSetScissor(commandBuffer, 0, 1, &scissor);
    m_vk.vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipeline);
    const VkDeviceSize offset = 0;
    m_vk.vkCmdBindVertexBuffers(commandBuffer, 0, 1, &m_vertexBuffer, &offset);
    m_vk.vkCmdBindIndexBuffer(commandBuffer, m_indexBuffer, 0, VK_INDEX_TYPE_UINT16);
    m_vk.vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipelineLayout, 0, 1, &m_descriptorSet, 0, nullptr);
    const RectanglePushConstants constants = placement(m_textureWidth, m_textureHeight, extent);
    // Worked out anew on each call, so the icon keeps its pixel size and its place in the middle
    // when the frame size changes.
    m_vk.vkCmdPushConstants(commandBuffer, m_pipelineLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(constants), &constants);
    m_vk.vkCmdDrawIndexed(commandBuffer, static_cast<uint32_t>(kIndices.size()), 1, 0, 0, 0);
}

// Destroys what was made, users before the things they use: the view before its image, the image
// before its memory. Null handles are skipped, so it also serves a half-built renderer and a
// second call. Nothing here waits, so the device must have finished all work that uses these
// objects.
void VulkanRectangleRenderer::shutdown()
{
    // Objects are created only after the whole function table has loaded, so one pointer stands
    // for the rest. Without a device or a table there is nothing to destroy, and only the fields
    // are reset.
    if (m_device && m_vk.vkDestroyPipeline) {
        if (m_pipeline)
            m_vk.vkDestroyPipeline(m_device, m_pipeline, nullptr);
        if (m_pipelineLayout)
            m_vk.vkDestroyPipelineLayout(m_device, m_pipelineLayout, nullptr);
        if (m_descriptorPool)
            m_vk.vkDestroyDescriptorPool(m_device, m_descriptorPool, nullptr);
        if (m_descriptorSetLayout)
            m_vk.vkDestroyDescriptorSetLayout(m_device, m_descriptorSetLayout, nullptr);
        if (m_sampler)
            m_vk.vkDestroySampler(m_device, m_sampler, nullptr);
        if (m_textureView)
            m_vk.vkDestroyImageView(m_device, m_textureView, nullptr);
        if (m_textureImage)
            m_vk.vkDestroyImage(m_device, m_textureImage, nullptr);
        if (m_textureMemory)
            m_vk.vkFreeMemory(m_device, m_textureMemory, nullptr);
        destroyBuffer(m_indexBuffer, m_indexMemory);
        destroyBuffer(m_vertexBuffer, m_vertexMemory);
        if (m_fragmentShader)
            m_vk.vkDestroyShaderModule(m_device, m_fragmentShader, nullptr);
        if (m_vertexShader)
            m_vk.vkDestroyShaderModule(m_device, m_vertexShader, nullptr);
    }
    m_pipeline = VK_NULL_HANDLE;
    m_pipelineLayout = VK_NULL_HANDLE;
    m_descriptorPool = VK_NULL_HANDLE;
    // Destroying the pool has freed the set as well, so only the handle is left to clear.
    m_descriptorSet = VK_NULL_HANDLE;
    m_descriptorSetLayout = VK_NULL_HANDLE;
    m_sampler = VK_NULL_HANDLE;
    m_textureView = VK_NULL_HANDLE;
    m_textureImage = VK_NULL_HANDLE;
    m_textureMemory = VK_NULL_HANDLE;
    m_indexBuffer = VK_NULL_HANDLE;
    m_indexMemory = VK_NULL_HANDLE;
    m_vertexBuffer = VK_NULL_HANDLE;
    m_vertexMemory = VK_NULL_HANDLE;
    m_fragmentShader = VK_NULL_HANDLE;
    m_vertexShader = VK_NULL_HANDLE;
    // These belong to the caller and are forgotten, not destroyed.
    m_physicalDevice = VK_NULL_HANDLE;
    m_device = VK_NULL_HANDLE;
    m_renderPass = VK_NULL_HANDLE;
    m_queue = VK_NULL_HANDLE;
    m_commandPool = VK_NULL_HANDLE;
    // The pointers were loaded for the device just dropped. The texture size and m_lastError are
    // left as they are.
    m_vk = {};
    m_ready = false;
}
