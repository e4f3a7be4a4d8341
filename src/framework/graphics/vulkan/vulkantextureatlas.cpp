/*
 * Packs RGBA tiles into a layered image: add reserves a spot and queues the bytes, while flush
 * first creates the layers the packer has opened and then copies the queue over. Growth and upload
 * both record through beginCommands, change layouts with transition and end in finishCommands,
 * which blocks until the queue is idle. They update m_layout and m_allocatedLayers only after that
 * work has succeeded. A region is known before its pixels arrive, so flush must run before
 * anything draws with it.
 */
#include "vulkantextureatlas.h"

#include "vulkandescriptors.h"
#include "vulkanmemory.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr VkFormat kAtlasFormat = VK_FORMAT_R8G8B8A8_UNORM;
constexpr uint64_t kBytesPerPixel = 4;

}

VulkanTextureAtlas::~VulkanTextureAtlas()
{
    shutdown();
}

// Divides a quarter of the heap by the bytes of one layer and clamps the result to the device
// limit. With a layer size of 4096 a layer takes 64 MiB, so an 8 GiB heap gives 2 GiB / 64 MiB =
// 32 layers, even where the device allows 2048.
uint32_t VulkanTextureAtlas::layerCap(uint32_t deviceLimit, uint64_t heapBytes, uint32_t layerSize)
{
    const uint64_t layerBytes = uint64_t{layerSize} * layerSize * kBytesPerPixel;
    if (heapBytes == 0 || layerBytes == 0)
        return deviceLimit;
    const uint64_t fitting = std::max<uint64_t>(1, heapBytes / kHeapShareDivisor / layerBytes);
    return static_cast<uint32_t>(std::min<uint64_t>(deviceLimit, fitting));
}

// Lets init undo a half-finished start in one return statement. The text outlives the teardown
// because shutdown leaves m_lastError alone, so getLastError still explains the failure
// afterwards.
bool VulkanTextureAtlas::fail(const std::string& reason)
{
    m_lastError = reason;
    g_logger.warning("[vulkan] atlas: {}", reason);
    shutdown();
    return false;
}

bool VulkanTextureAtlas::init(VkPhysicalDevice physicalDevice, VkDevice device, VkQueue queue, VkCommandPool commandPool, uint32_t requestedLayerSize)
{
    if (m_initialized)
        return true;
    if (!physicalDevice || !device || !queue || !commandPool)
        return fail("incomplete context passed to the atlas");
    m_physicalDevice = physicalDevice;
    m_device = device;
    m_queue = queue;
    m_commandPool = commandPool;
    m_requestedLayerSize = requestedLayerSize;
    if (!fetchFunctions())
        return fail("missing functions required to operate the atlas");
    if (!g_vk.vkGetPhysicalDeviceMemoryProperties || !g_vk.vkGetPhysicalDeviceProperties)
        return fail("missing physical-device property functions");

    VkPhysicalDeviceProperties properties{};
    g_vk.vkGetPhysicalDeviceProperties(m_physicalDevice, &properties);
    // The card may force smaller layers than asked for: a request of 8192 on a card limited to
    // 4096 gives 4096. The original request stays in m_requestedLayerSize for reset.
    m_layerSize = std::min(properties.limits.maxImageDimension2D, requestedLayerSize);
    const uint32_t deviceLimit = properties.limits.maxImageArrayLayers;
    if (m_layerSize == 0 || deviceLimit == 0)
        return fail("the card does not report sensible image limits");
    m_maxLayers = layerCap(deviceLimit, deviceLocalHeapBytes(), m_layerSize);
    if (!createSampler())
        return fail("failed to create the atlas sampler");

    m_packer.emplace(m_layerSize, m_maxLayers);
    // One layer is made up front, so image, view and sampler exist before the first tile is added.
    if (!ensureLayers(1))
        return fail(m_lastError.empty() ? "failed to create the first atlas layer" : m_lastError);
    m_initialized = true;
    return true;
}

bool VulkanTextureAtlas::fetchFunctions()
{
    bool complete = true;
// The fetch stands left of && so that it runs for each name even after one was missing; the other
// way round, the first miss would skip all later ones and leave their pointers null.
#define ZB_FETCH(name) complete = ZB_FETCH_DEVICE_FUNCTION(m_device, m_vk, name) && complete;
    ZB_ATLAS_FUNCTIONS(ZB_FETCH)
#undef ZB_FETCH
    return complete;
}

bool VulkanTextureAtlas::createSampler()
{
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_NEAREST;
    info.minFilter = VK_FILTER_NEAREST;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    if (m_vk.vkCreateSampler(m_device, &info, nullptr, &m_sampler) != VK_SUCCESS) {
        m_sampler = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Takes the largest device-local heap rather than the sum, because the image's memory comes from
// one heap. This is total size, not free space; with no such heap it is 0, and layerCap falls back
// to the device limit.
uint64_t VulkanTextureAtlas::deviceLocalHeapBytes() const
{
    VkPhysicalDeviceMemoryProperties memory{};
    g_vk.vkGetPhysicalDeviceMemoryProperties(m_physicalDevice, &memory);
    uint64_t largest = 0;
    for (uint32_t heap = 0; heap < memory.memoryHeapCount; ++heap) {
        if ((memory.memoryHeaps[heap].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) != 0)
            largest = std::max<uint64_t>(largest, memory.memoryHeaps[heap].size);
    }
    return largest;
}

bool VulkanTextureAtlas::reset()
{
    if (!m_initialized)
        return false;
    // shutdown nulls these members, so they are copied first to be passed back to init;
    // m_requestedLayerSize survives it and is read directly.
    const VkPhysicalDevice physicalDevice = m_physicalDevice;
    const VkDevice device = m_device;
    const VkQueue queue = m_queue;
    const VkCommandPool commandPool = m_commandPool;
    const uint32_t generation = m_generation;
    // The image may be read by a frame in flight.
    if (g_vk.vkDeviceWaitIdle)
        g_vk.vkDeviceWaitIdle(device);
    shutdown();
    // Counting goes on across the restart, and creating the first layer in init raises it again,
    // so a reader holding the old number sees that the view changed.
    m_generation = generation;
    return init(physicalDevice, device, queue, commandPool, m_requestedLayerSize);
}

// Returns a primary command buffer already recording, or null with nothing left allocated. The
// caller must pass a non-null one to finishCommands, which is where it is freed.
VkCommandBuffer VulkanTextureAtlas::beginCommands()
{
    VkCommandBufferAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocation.commandPool = m_commandPool;
    allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocation.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    if (m_vk.vkAllocateCommandBuffers(m_device, &allocation, &commandBuffer) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (m_vk.vkBeginCommandBuffer(commandBuffer, &begin) != VK_SUCCESS) {
        m_vk.vkFreeCommandBuffers(m_device, m_commandPool, 1, &commandBuffer);
        return VK_NULL_HANDLE;
    }
    return commandBuffer;
}

// Ends, submits and waits, stopping at the first step that fails. Waiting for the whole queue
// stands in for a fence, and it is what allows callers to free the staging buffer or the old image
// straight after.
bool VulkanTextureAtlas::finishCommands(VkCommandBuffer commandBuffer)
{
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    const bool done = m_vk.vkEndCommandBuffer(commandBuffer) == VK_SUCCESS &&
        m_vk.vkQueueSubmit(m_queue, 1, &submit, VK_NULL_HANDLE) == VK_SUCCESS && m_vk.vkQueueWaitIdle(m_queue) == VK_SUCCESS;
    m_vk.vkFreeCommandBuffers(m_device, m_commandPool, 1, &commandBuffer);
    return done;
}

// Records a single image barrier: fromStage and fromAccess must finish before toStage and toAccess
// begin, with the layout change in between. from must be the image's actual layout, or UNDEFINED
// when its contents may be lost.
void VulkanTextureAtlas::transition(VkCommandBuffer commandBuffer, VkImage image, uint32_t layerCount, VkImageLayout from, VkImageLayout to,
    VkAccessFlags fromAccess, VkAccessFlags toAccess, VkPipelineStageFlags fromStage, VkPipelineStageFlags toStage)
{
    const VkImageMemoryBarrier barrier = vulkanLayoutBarrier(image, layerCount, from, to, fromAccess, toAccess);
    m_vk.vkCmdPipelineBarrier(commandBuffer, fromStage, toStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

// Failures here only leave their text: the caller decides what they mean.
bool VulkanTextureAtlas::ensureLayers(uint32_t count)
{
    if (count <= m_allocatedLayers)
        return true;
    if (count > m_maxLayers) {
        m_lastError = "array image layer limit exceeded";
        g_logger.warning("[vulkan] atlas: {} layers needed, the card allows at most {}", count, m_maxLayers);
        return false;
    }
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = kAtlasFormat;
    info.extent = {m_layerSize, m_layerSize, 1};
    info.mipLevels = 1;
    info.arrayLayers = count;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    // TRANSFER_SRC is needed because this image becomes the copy source at the next growth;
    // TRANSFER_DST serves both that copy and tile uploads.
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage image = VK_NULL_HANDLE;
    if (m_vk.vkCreateImage(m_device, &info, nullptr, &image) != VK_SUCCESS) {
        m_lastError = "failed to create the atlas image";
        return false;
    }
    return growInto(image, count);
}

// Takes over image: a failure before the swap destroys it, and after the swap it is m_image. Until
// the copy has finished on the GPU, the members still describe the old atlas.
bool VulkanTextureAtlas::growInto(VkImage image, uint32_t count)
{
    VkDeviceMemory memory = VK_NULL_HANDLE;
    const auto release = [&] {
        if (memory)
            m_vk.vkFreeMemory(m_device, memory, nullptr);
        m_vk.vkDestroyImage(m_device, image, nullptr);
    };
    if (allocateVulkanImageMemory(vulkanMemoryFunctions(m_vk), m_physicalDevice, m_device, image, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, memory) !=
        VulkanAllocation::Done) {
        release();
        m_lastError = "failed to allocate atlas memory";
        return false;
    }

    const VkCommandBuffer commands = beginCommands();
    if (!commands) {
        release();
        m_lastError = "failed to create a command buffer for atlas growth";
        return false;
    }
    // Starting from UNDEFINED needs no earlier access to wait for, as a fresh image holds nothing
    // worth keeping. All count layers are moved, so the image has one layout throughout.
    transition(commands, image, count, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT,
        VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    // Skipped on the first growth out of init, when there is no old image. Going from 2 layers to
    // 3 copies layers 0 and 1 to the same indices at the same size, so regions handed out before
    // stay valid; layer 2 has no defined contents until tiles are uploaded.
    if (m_allocatedLayers > 0) {
        transition(commands, m_image, m_allocatedLayers, m_layout, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_SHADER_READ_BIT,
            VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
        VkImageCopy copy{};
        copy.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, m_allocatedLayers};
        copy.dstSubresource = copy.srcSubresource;
        copy.extent = {m_layerSize, m_layerSize, 1};
        m_vk.vkCmdCopyImage(commands, m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    }
    transition(commands, image, count, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
        VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    if (!finishCommands(commands)) {
        release();
        m_lastError = "copying layers during atlas growth failed";
        // NOTE: the old image's layout after a failed submission is whatever
        // it was: nothing ran.
        return false;
    }

    if (m_view)
        m_vk.vkDestroyImageView(m_device, m_view, nullptr);
    if (m_image)
        m_vk.vkDestroyImage(m_device, m_image, nullptr);
    if (m_memory)
        m_vk.vkFreeMemory(m_device, m_memory, nullptr);
    m_view = VK_NULL_HANDLE;
    m_image = image;
    m_memory = memory;
    m_allocatedLayers = count;
    m_layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;

    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = m_image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    view.format = kAtlasFormat;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, count};
    if (m_vk.vkCreateImageView(m_device, &view, nullptr, &m_view) != VK_SUCCESS) {
        m_view = VK_NULL_HANDLE;
        m_lastError = "failed to create the atlas view";
        return false;
    }
    ++m_generation;
    return true;
}

VulkanAtlasRegion VulkanTextureAtlas::add(const uint8_t* pixels, size_t byteCount, uint32_t width, uint32_t height)
{
    if (!m_initialized || !pixels || width == 0 || height == 0)
        return {};
    const uint64_t bytes = uint64_t{width} * height * kBytesPerPixel;
    if (byteCount < bytes) {
        g_logger.warning("[vulkan] atlas: {}x{} needs {} bytes of pixels, got {} - skipping", width, height, bytes, byteCount);
        return {};
    }
    const std::optional<VulkanAtlasPacker::Placement> placement = m_packer->place(width, height);
    if (!placement) {
        g_logger.warning(
            "[vulkan] atlas: {}x{} does not fit in the {}x{} atlas (or we ran out of layers)", width, height, m_layerSize, m_layerSize);
        return {};
    }

    VkBufferImageCopy copy{};
    // The offset is taken before the pixels are appended, so it points at this tile's first byte:
    // after a 3x5 tile of 60 bytes the next one starts at 60. Each tile is a multiple of 4 bytes,
    // which keeps the offsets aligned to a texel as Vulkan requires.
    copy.bufferOffset = m_staging.size();
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, placement->layer, 1};
    copy.imageOffset = {static_cast<int32_t>(placement->x), static_cast<int32_t>(placement->y), 0};
    copy.imageExtent = {width, height, 1};
    m_staging.insert(m_staging.end(), pixels, pixels + bytes);
    m_pendingCopies.push_back(copy);
    const VulkanAtlasRegion region = m_packer->regionOf(*placement, width, height);
    // A 2048x2048 tile alone is 16777216 bytes, one over the limit, and goes out at once. The
    // result is ignored because a failed flush leaves the queue in place for the next one.
    if (m_staging.size() > kMaxPendingBytes)
        (void)flush();
    return region;
}

bool VulkanTextureAtlas::flush()
{
    if (!m_initialized)
        return false;
    // Growth comes before the upload, as the queued copies may name layers that exist only in the
    // packer so far.
    if (!ensureLayers(m_packer->getLayerCount()))
        return false;
    if (m_pendingCopies.empty())
        return true;
    if (!upload())
        return false;
    m_layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    std::vector<uint8_t>().swap(m_staging);
    std::vector<VkBufferImageCopy>().swap(m_pendingCopies);
    return true;
}

bool VulkanTextureAtlas::createStagingBuffer(VkBuffer& buffer, VkDeviceMemory& memory)
{
    return createVulkanHostBuffer(vulkanMemoryFunctions(m_vk), m_physicalDevice, m_device, m_staging.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
               buffer, memory) == VulkanAllocation::Done;
}

// Takes null handles, so upload can call it after a creation that got only part of the way.
void VulkanTextureAtlas::destroyStagingBuffer(VkBuffer buffer, VkDeviceMemory memory)
{
    if (buffer)
        m_vk.vkDestroyBuffer(m_device, buffer, nullptr);
    if (memory)
        m_vk.vkFreeMemory(m_device, memory, nullptr);
}

// Failures leave their text and keep the tiles pending.
bool VulkanTextureAtlas::upload()
{
    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (!createStagingBuffer(staging, memory)) {
        destroyStagingBuffer(staging, memory);
        m_lastError = "failed to create the atlas staging buffer";
        return false;
    }
    void* mapped = nullptr;
    if (m_vk.vkMapMemory(m_device, memory, 0, m_staging.size(), 0, &mapped) != VK_SUCCESS) {
        destroyStagingBuffer(staging, memory);
        m_lastError = "failed to map the atlas staging buffer";
        return false;
    }
    std::memcpy(mapped, m_staging.data(), m_staging.size());
    m_vk.vkUnmapMemory(m_device, memory);

    const VkCommandBuffer commands = beginCommands();
    if (!commands) {
        destroyStagingBuffer(staging, memory);
        m_lastError = "failed to create a command buffer for uploading tiles";
        return false;
    }
    // Covers all layers, even those without new tiles, because m_layout stands for the image as a
    // whole. It also makes the copy wait for fragment shaders that still sample the atlas.
    transition(commands, m_image, m_allocatedLayers, m_layout, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_ACCESS_SHADER_READ_BIT,
        VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    m_vk.vkCmdCopyBufferToImage(commands, staging, m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, static_cast<uint32_t>(m_pendingCopies.size()),
        m_pendingCopies.data());
    transition(commands, m_image, m_allocatedLayers, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
        VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    const bool uploaded = finishCommands(commands);
    destroyStagingBuffer(staging, memory);
    if (!uploaded) {
        m_lastError = "uploading tiles to the atlas failed";
        return false;
    }
    return true;
}

// May be called at any stage of init and more than once, as the destructor does after an explicit
// call. It does not wait for the GPU: frames that sample the atlas must have finished, which is
// why reset waits for the device first.
void VulkanTextureAtlas::shutdown()
{
    if (m_device) {
        // The function pointers are checked too, since init can fail with some of them unfetched.
        if (m_view && m_vk.vkDestroyImageView)
            m_vk.vkDestroyImageView(m_device, m_view, nullptr);
        if (m_sampler && m_vk.vkDestroySampler)
            m_vk.vkDestroySampler(m_device, m_sampler, nullptr);
        if (m_image && m_vk.vkDestroyImage)
            m_vk.vkDestroyImage(m_device, m_image, nullptr);
        if (m_memory && m_vk.vkFreeMemory)
            m_vk.vkFreeMemory(m_device, m_memory, nullptr);
    }
    m_view = VK_NULL_HANDLE;
    m_sampler = VK_NULL_HANDLE;
    m_image = VK_NULL_HANDLE;
    m_memory = VK_NULL_HANDLE;
    m_packer.reset();
    std::vector<uint8_t>().swap(m_staging);
    std::vector<VkBufferImageCopy>().swap(m_pendingCopies);
    m_allocatedLayers = 0;
    m_layout = VK_IMAGE_LAYOUT_UNDEFINED;
    m_physicalDevice = VK_NULL_HANDLE;
    m_device = VK_NULL_HANDLE;
    m_queue = VK_NULL_HANDLE;
    m_commandPool = VK_NULL_HANDLE;
    m_vk = {};
    m_initialized = false;
}
