/*
 * Builds a minimal Vulkan stack on the lavapipe driver: instance, device, one queue, and a single
 * colour image wrapped in a render pass and framebuffer, with no window or swapchain. The first
 * get() runs make(), which goes strictly downwards, since each object is created from the handles
 * before it. After that renderAndWait() reuses the one command buffer, framebuffer and fence for
 * every frame. This works because it blocks until the queue has finished, so frames never overlap;
 * it also means that calls must not run concurrently.
 */
#include "softwarevulkan.h"

#include "mapframe.h"

#include <framework/graphics/vulkan/vulkanfunctions.h>
#include <framework/graphics/vulkan/vulkanloader.h>
#include <framework/graphics/vulkan/vulkanmemory.h>
#include <framework/resources/resourcemanager.h>

#include <cstdlib>

namespace {

// Looks a device function up by name on each use, for the entry points called here through the
// device rather than through g_vk. It needs g_vk.vkGetDeviceProcAddr, so it is usable only once
// the loader has loaded its functions.
template<typename Function>
Function call(VkDevice device, const char* name)
{
    return reinterpret_cast<Function>(g_vk.vkGetDeviceProcAddr(device, name));
}

// Takes both the pointer type and the lookup string from one name, so they cannot disagree:
// ZB_CALL(m_device, vkCreateFence) becomes call<PFN_vkCreateFence>(m_device, "vkCreateFence").
#define ZB_CALL(device, name) call<PFN_##name>(device, #name)

}

SoftwareVulkan* SoftwareVulkan::get()
{
    static SoftwareVulkan vulkan;
    // A function static runs make() once, even with several threads calling, and remembers a
    // failure too: after a failed first call every later one returns null without trying again.
    static const bool made = vulkan.make();
    return made ? &vulkan : nullptr;
}

bool SoftwareVulkan::make()
{
    // Must be set before the instance is created, because the Vulkan loader picks its drivers from
    // this variable then. The last argument overwrites a value already in the environment, so a
    // hardware driver is not chosen instead.
    setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
    g_resources.init("zb_bench");
    g_resources.addSearchPath(ZB_BUILD_DIR);
    VulkanLoader& loader = VulkanLoader::instance();
    if (!loader.load())
        return false;
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo instance{};
    instance.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instance.pApplicationInfo = &application;
    if (g_vk.vkCreateInstance(&instance, nullptr, &m_instance) != VK_SUCCESS || !loader.loadInstanceFunctions(m_instance))
        return false;
    // Goes in as the room for one handle and comes out as the number written, so the first device
    // is taken and 0 means that the driver offers none.
    uint32_t count = 1;
    g_vk.vkEnumeratePhysicalDevices(m_instance, &count, &m_physicalDevice);
    if (count == 0)
        return false;
    const float priority = 1.0f;
    // The queue family index stays 0 from the zeroed struct; vkGetDeviceQueue and the command pool
    // below use the same family, and all three have to change together.
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkDeviceCreateInfo device{};
    device.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    device.queueCreateInfoCount = 1;
    device.pQueueCreateInfos = &queue;
    if (g_vk.vkCreateDevice(m_physicalDevice, &device, nullptr, &m_device) != VK_SUCCESS || !loader.loadDeviceFunctions(m_device))
        return false;
    g_vk.vkGetDeviceQueue(m_device, 0, 0, &m_queue);
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Without this flag a command buffer could not be reset on its own, as renderAndWait() does at
    // the start of each frame.
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    ZB_CALL(m_device, vkCreateCommandPool)(m_device, &pool, nullptr, &m_commandPool);

    m_extent = {static_cast<uint32_t>(MapFrame::kViewSize.width), static_cast<uint32_t>(MapFrame::kViewSize.height)};
    VkImageCreateInfo image{};
    image.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    image.imageType = VK_IMAGE_TYPE_2D;
    image.format = VK_FORMAT_B8G8R8A8_UNORM;
    image.extent = {m_extent.width, m_extent.height, 1};
    image.mipLevels = 1;
    image.arrayLayers = 1;
    image.samples = VK_SAMPLE_COUNT_1_BIT;
    // Colour attachment is the only use declared, so reading the picture back or sampling it would
    // need further usage bits here.
    image.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    ZB_CALL(m_device, vkCreateImage)(m_device, &image, nullptr, &m_image);
    VkMemoryRequirements requirements{};
    ZB_CALL(m_device, vkGetImageMemoryRequirements)(m_device, m_image, &requirements);
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.allocationSize = requirements.size;
    allocation.memoryTypeIndex = findVulkanMemoryType(m_physicalDevice, requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT).value_or(0);
    ZB_CALL(m_device, vkAllocateMemory)(m_device, &allocation, nullptr, &m_memory);
    // The memory has to be bound before the view is made, as a view may not be created on an image
    // without memory.
    ZB_CALL(m_device, vkBindImageMemory)(m_device, m_image, m_memory, 0);
    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = m_image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = VK_FORMAT_B8G8R8A8_UNORM;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    ZB_CALL(m_device, vkCreateImageView)(m_device, &view, nullptr, &m_view);

    VkAttachmentDescription attachment{};
    attachment.format = VK_FORMAT_B8G8R8A8_UNORM;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    // The initial layout is left at zero, which is undefined: the old pixels may be discarded at
    // the start of each frame. That suits a clear, and lets the same image be drawn again without
    // a barrier.
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    const VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;
    VkRenderPassCreateInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    pass.attachmentCount = 1;
    pass.pAttachments = &attachment;
    pass.subpassCount = 1;
    pass.pSubpasses = &subpass;
    ZB_CALL(m_device, vkCreateRenderPass)(m_device, &pass, nullptr, &m_renderPass);
    VkFramebufferCreateInfo framebuffer{};
    framebuffer.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    framebuffer.renderPass = m_renderPass;
    framebuffer.attachmentCount = 1;
    framebuffer.pAttachments = &m_view;
    framebuffer.width = m_extent.width;
    framebuffer.height = m_extent.height;
    framebuffer.layers = 1;
    ZB_CALL(m_device, vkCreateFramebuffer)(m_device, &framebuffer, nullptr, &m_framebuffer);
    VkCommandBufferAllocateInfo commands{};
    commands.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    commands.commandPool = m_commandPool;
    commands.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commands.commandBufferCount = 1;
    ZB_CALL(m_device, vkAllocateCommandBuffers)(m_device, &commands, &m_commandBuffer);
    // Made without the signalled flag, since the first submit needs an unsignalled fence.
    VkFenceCreateInfo fence{};
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    return ZB_CALL(m_device, vkCreateFence)(m_device, &fence, nullptr, &m_fence) == VK_SUCCESS;
}

// The callback runs once, synchronously, between the start and end of the render pass, so it may
// record only commands that are allowed there, and its pipelines must be compatible with
// renderPass().
void SoftwareVulkan::renderAndWait(const std::function<void(VkCommandBuffer)>& draw)
{
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    ZB_CALL(m_device, vkResetCommandBuffer)(m_commandBuffer, 0);
    ZB_CALL(m_device, vkBeginCommandBuffer)(m_commandBuffer, &begin);
    VkClearValue clear{};
    clear.color = {{0, 0, 0, 1}};
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = m_renderPass;
    pass.framebuffer = m_framebuffer;
    pass.renderArea = {{0, 0}, m_extent};
    pass.clearValueCount = 1;
    // Entry 0 belongs to attachment 0, the colour image, which starts out opaque black.
    pass.pClearValues = &clear;
    ZB_CALL(m_device, vkCmdBeginRenderPass)(m_commandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);
    draw(m_commandBuffer);
    ZB_CALL(m_device, vkCmdEndRenderPass)(m_commandBuffer);
    ZB_CALL(m_device, vkEndCommandBuffer)(m_commandBuffer);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &m_commandBuffer;
    ZB_CALL(m_device, vkQueueSubmit)(m_queue, 1, &submit, m_fence);
    // Waits without a time limit. Only after this may the command buffer be reset for the next
    // frame.
    ZB_CALL(m_device, vkWaitForFences)(m_device, 1, &m_fence, VK_TRUE, UINT64_MAX);
    // Puts the fence back to unsignalled, as the next submit requires.
    ZB_CALL(m_device, vkResetFences)(m_device, 1, &m_fence);
}
