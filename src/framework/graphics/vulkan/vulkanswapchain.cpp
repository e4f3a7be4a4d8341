// The backend's swap chain and what hangs on it: the image views, the render
// pass, the framebuffers, the command objects and the frame semaphores and
// fences, and the rebuilds after a resize.

#include "vulkanbackend.h"
#include "vulkanchoices.h"
#include "vulkanfunctions.h"

// Queries the surface, settles format, present mode and extent, then creates the chain and one
// view per image. It must run before createRenderPass and createFramebuffers, which read the
// format, extent and views stored here. No old chain is handed over and m_swapchain is
// overwritten, so destroySwapchain has to come first on a rebuild. A failure part way leaves what
// was already made in the members for destroySwapchain to release.
bool VulkanBackend::createSwapchain(int width, int height)
{
    const SurfaceFunctions& surface = m_surfaceFunctions;
    VkSurfaceCapabilitiesKHR capabilities{};
    if (surface.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(m_physicalDevice, m_surface, &capabilities) != VK_SUCCESS)
        return fail("failed to read the surface capabilities");

    std::vector<VkSurfaceFormatKHR> formats;
    uint32_t count = 0;
    if (surface.vkGetPhysicalDeviceSurfaceFormatsKHR &&
        surface.vkGetPhysicalDeviceSurfaceFormatsKHR(m_physicalDevice, m_surface, &count, nullptr) == VK_SUCCESS && count > 0) {
        formats.resize(count);
        // Only negative results are errors. VK_INCOMPLETE is positive, so a list that grew between
        // the two calls is still used as far as it was filled. On an error the count of 0 empties
        // the list, which ends in the failure below.
        if (surface.vkGetPhysicalDeviceSurfaceFormatsKHR(m_physicalDevice, m_surface, &count, formats.data()) < 0)
            count = 0;
        // The second call writes back how many entries it filled. If 3 were announced and 2
        // arrived, this drops the unfilled third.
        formats.resize(count);
    }
    if (formats.empty())
        return fail("the surface reports no formats");
    const VkSurfaceFormatKHR format = VulkanChoices::chooseSurfaceFormat(formats);

    std::vector<VkPresentModeKHR> modes;
    // Unlike the formats, a missing function or failed query is no error here: the list stays
    // empty and choosePresentMode has to cope with that.
    if (surface.vkGetPhysicalDeviceSurfacePresentModesKHR &&
        surface.vkGetPhysicalDeviceSurfacePresentModesKHR(m_physicalDevice, m_surface, &count, nullptr) == VK_SUCCESS) {
        modes.resize(count);
        if (surface.vkGetPhysicalDeviceSurfacePresentModesKHR(m_physicalDevice, m_surface, &count, modes.data()) < 0)
            count = 0;
        modes.resize(count);
    }
    m_presentMode = VulkanChoices::choosePresentMode(verticalSyncWanted(), modes);

    const VkExtent2D extent = VulkanChoices::chooseExtent(capabilities, width, height);
    // Vulkan does not allow a swap chain with a zero side, so this stops before anything is
    // created.
    if (extent.width == 0 || extent.height == 0)
        return fail("the window has zero size");

    // Screenshots copy the image out: asked for where the surface allows it.
    m_swapchainReadable = (capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;
    const uint32_t families[] = {m_graphicsQueueFamily, m_presentQueueFamily};
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = m_surface;
    info.minImageCount = VulkanChoices::chooseImageCount(capabilities);
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | (m_swapchainReadable ? VK_IMAGE_USAGE_TRANSFER_SRC_BIT : 0);
    // One family doing both jobs can own the images exclusively. With two families, concurrent
    // sharing spares the ownership transfers between drawing and presenting, and Vulkan then wants
    // both distinct indexes listed.
    if (m_graphicsQueueFamily == m_presentQueueFamily) {
        info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    } else {
        info.imageSharingMode = VK_SHARING_MODE_CONCURRENT;
        info.queueFamilyIndexCount = 2;
        info.pQueueFamilyIndices = families;
    }
    // Using the surface's current transform asks the presentation engine for no extra rotation.
    info.preTransform = capabilities.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = m_presentMode;
    info.clipped = VK_TRUE;
    if (m_swapchainFunctions.vkCreateSwapchainKHR(m_device, &info, nullptr, &m_swapchain) != VK_SUCCESS) {
        // destroySwapchain tests this handle, so it must be null after a failed creation.
        m_swapchain = VK_NULL_HANDLE;
        return fail("failed to create the swapchain");
    }

    m_swapchainFormat = format.format;
    m_swapchainExtent = extent;
    // The driver may create more images than minImageCount asked for, for example 4 for a request
    // of 3, so everything per image is sized from this count.
    uint32_t imageCount = 0;
    m_swapchainFunctions.vkGetSwapchainImagesKHR(m_device, m_swapchain, &imageCount, nullptr);
    m_swapchainImages.resize(imageCount);
    m_swapchainFunctions.vkGetSwapchainImagesKHR(m_device, m_swapchain, &imageCount, m_swapchainImages.data());
    m_swapchainImages.resize(imageCount);
    // All entries start null so that cleanup can tell which views exist. If the view at index 1 of
    // 3 fails, view 0 is destroyed later and entries 1 and 2 are skipped.
    m_swapchainImageViews.assign(m_swapchainImages.size(), VK_NULL_HANDLE);
    for (size_t i = 0; i < m_swapchainImages.size(); ++i) {
        VkImageViewCreateInfo view{};
        view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        view.image = m_swapchainImages[i];
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = m_swapchainFormat;
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        if (m_swapchainFunctions.vkCreateImageView(m_device, &view, nullptr, &m_swapchainImageViews[i]) != VK_SUCCESS) {
            m_swapchainImageViews[i] = VK_NULL_HANDLE;
            return fail("failed to create a swapchain image view");
        }
    }
    return true;
}

// Destroys the views before the chain whose images they refer to. The images belong to the chain,
// so their handles are only forgotten. Framebuffers built on the views must already be gone and
// the GPU must have finished with them. A repeated call finds empty lists and a null handle.
void VulkanBackend::destroySwapchain()
{
    if (!m_device)
        return;
    for (VkImageView view : m_swapchainImageViews) {
        if (view && m_swapchainFunctions.vkDestroyImageView)
            m_swapchainFunctions.vkDestroyImageView(m_device, view, nullptr);
    }
    m_swapchainImageViews.clear();
    m_swapchainImages.clear();
    if (m_swapchain && m_swapchainFunctions.vkDestroySwapchainKHR)
        m_swapchainFunctions.vkDestroySwapchainKHR(m_device, m_swapchain, nullptr);
    m_swapchain = VK_NULL_HANDLE;
}

// Describes a single subpass that clears one colour image, draws to it and leaves it ready to
// present. It takes the format from m_swapchainFormat, so createSwapchain has to succeed first.
bool VulkanBackend::createRenderPass()
{
    VkAttachmentDescription attachment{};
    attachment.format = m_swapchainFormat;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // Undefined lets the driver drop the image's old contents, which costs nothing because the
    // pass clears it anyway, and it also fits an image that was never drawn to. The final layout
    // makes the pass itself do the transition needed for presenting.
    attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    attachment.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    const VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;
    // Without this, the transition out of the undefined layout could happen before the acquired
    // image is available. Tying it to the colour output stage lines it up with a submit that waits
    // for the image at that same stage.
    VkSubpassDependency dependency{};
    dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
    dependency.dstSubpass = 0;
    dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;

    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 1;
    info.pAttachments = &attachment;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 1;
    info.pDependencies = &dependency;
    if (m_frameFunctions.vkCreateRenderPass(m_device, &info, nullptr, &m_renderPass) != VK_SUCCESS) {
        m_renderPass = VK_NULL_HANDLE;
        return fail("failed to create the render pass");
    }
    return true;
}

// Entry i wraps the view of swap chain image i, so an acquired image index also selects the
// framebuffer. Needs the render pass and the views; entries after a failed one stay null and are
// skipped by destroyFramebuffers.
bool VulkanBackend::createFramebuffers()
{
    m_framebuffers.assign(m_swapchainImageViews.size(), VK_NULL_HANDLE);
    for (size_t i = 0; i < m_framebuffers.size(); ++i) {
        VkFramebufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        info.renderPass = m_renderPass;
        info.attachmentCount = 1;
        info.pAttachments = &m_swapchainImageViews[i];
        info.width = m_swapchainExtent.width;
        info.height = m_swapchainExtent.height;
        info.layers = 1;
        if (m_frameFunctions.vkCreateFramebuffer(m_device, &info, nullptr, &m_framebuffers[i]) != VK_SUCCESS) {
            m_framebuffers[i] = VK_NULL_HANDLE;
            return fail("failed to create a framebuffer");
        }
    }
    return true;
}

void VulkanBackend::destroyFramebuffers()
{
    // With no device or no destroy function there is nothing to call, so the handles are just
    // dropped.
    if (!m_device || !m_frameFunctions.vkDestroyFramebuffer) {
        m_framebuffers.clear();
        return;
    }
    for (VkFramebuffer framebuffer : m_framebuffers) {
        if (framebuffer)
            m_frameFunctions.vkDestroyFramebuffer(m_device, framebuffer, nullptr);
    }
    m_framebuffers.clear();
}

bool VulkanBackend::createCommandObjects()
{
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Allows each command buffer to be reset alone, so one frame can be recorded again while
    // another from the same pool is still executing.
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = m_graphicsQueueFamily;
    if (m_frameFunctions.vkCreateCommandPool(m_device, &pool, nullptr, &m_commandPool) != VK_SUCCESS) {
        m_commandPool = VK_NULL_HANDLE;
        return fail("failed to create the command pool");
    }
    VkCommandBufferAllocateInfo buffers{};
    buffers.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    buffers.commandPool = m_commandPool;
    buffers.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    buffers.commandBufferCount = kMaxFramesInFlight;
    m_commandBuffers.assign(kMaxFramesInFlight, VK_NULL_HANDLE);
    if (m_frameFunctions.vkAllocateCommandBuffers(m_device, &buffers, m_commandBuffers.data()) != VK_SUCCESS) {
        // A failed allocation yields no usable buffers, so the list is emptied rather than left
        // full of null handles. The pool stays in m_commandPool.
        m_commandBuffers.clear();
        return fail("failed to allocate command buffers");
    }
    return true;
}

// Makes one semaphore and one fence per frame in flight, then one semaphore per swap chain image,
// so the chain must already exist. Handles are appended only once created: if the fence of frame 1
// fails, two semaphores and one fence remain for destroySyncObjects. The lists must be empty on
// entry.
bool VulkanBackend::createSyncObjects()
{
    VkSemaphoreCreateInfo semaphore{};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    VkFenceCreateInfo fence{};
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    // Created signalled, because a wait on a fence that no submit has used yet would otherwise
    // never end.
    fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    for (uint32_t frame = 0; frame < kMaxFramesInFlight; ++frame) {
        VkSemaphore available = VK_NULL_HANDLE;
        if (m_frameFunctions.vkCreateSemaphore(m_device, &semaphore, nullptr, &available) != VK_SUCCESS)
            return fail("failed to create the image-availability semaphore");
        m_imageAvailableSemaphores.push_back(available);
        VkFence inFlight = VK_NULL_HANDLE;
        if (m_frameFunctions.vkCreateFence(m_device, &fence, nullptr, &inFlight) != VK_SUCCESS)
            return fail("failed to create the frame fence");
        m_inFlightFences.push_back(inFlight);
    }
    if (!createRenderFinishedSemaphores())
        return fail("failed to create the render-finished semaphore");
    return true;
}

// These are counted by image, not by frame, because presentation may still be waiting on a
// semaphore after the frame's fence has signalled. Getting the same image again shows that its
// earlier present has let go of it. Returns a plain false so that both callers can report their
// own message.
bool VulkanBackend::createRenderFinishedSemaphores()
{
    VkSemaphoreCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    for (size_t i = 0; i < m_swapchainImages.size(); ++i) {
        VkSemaphore semaphore = VK_NULL_HANDLE;
        if (m_frameFunctions.vkCreateSemaphore(m_device, &info, nullptr, &semaphore) != VK_SUCCESS)
            return false;
        m_renderFinishedSemaphores.push_back(semaphore);
    }
    return true;
}

// Kept apart from destroySyncObjects because resize replaces only this list. The GPU must no
// longer be using the semaphores.
void VulkanBackend::destroyRenderFinishedSemaphores()
{
    for (VkSemaphore semaphore : m_renderFinishedSemaphores) {
        if (semaphore && m_frameFunctions.vkDestroySemaphore)
            m_frameFunctions.vkDestroySemaphore(m_device, semaphore, nullptr);
    }
    m_renderFinishedSemaphores.clear();
}

void VulkanBackend::destroySyncObjects()
{
    for (VkSemaphore semaphore : m_imageAvailableSemaphores) {
        if (semaphore && m_frameFunctions.vkDestroySemaphore)
            m_frameFunctions.vkDestroySemaphore(m_device, semaphore, nullptr);
    }
    m_imageAvailableSemaphores.clear();
    destroyRenderFinishedSemaphores();
    for (VkFence fence : m_inFlightFences) {
        if (fence && m_frameFunctions.vkDestroyFence)
            m_frameFunctions.vkDestroyFence(m_device, fence, nullptr);
    }
    m_inFlightFences.clear();
    // The per-frame lists are now empty, so a newly created set begins again at slot 0.
    m_currentFrame = 0;
}

// Rebuilds only what depends on the window size or the image count; the render pass, command
// buffers, fences and acquire semaphores are kept. A side below 1, as with a minimised window,
// counts as success and leaves the old chain in place.
bool VulkanBackend::resize(int width, int height)
{
    if (!m_initialized)
        return false;
    if (width < 1 || height < 1)
        return true;
    // Frames in flight may still use the framebuffers and views, so the device has to be idle
    // before they go. Framebuffers are destroyed first because they refer to the views.
    g_vk.vkDeviceWaitIdle(m_device);
    destroyFramebuffers();
    destroySwapchain();
    // Both steps report their own failure through fail, so a bare false is enough. Framebuffers
    // come second as they need the new views and extent.
    if (!createSwapchain(width, height) || !createFramebuffers())
        return false;
    // The semaphores depend on the number of images, not their size. Going from 3 images to 3
    // keeps them; going from 3 to 4 replaces the whole list, since the create step appends.
    if (m_renderFinishedSemaphores.size() == m_swapchainImages.size())
        return true;
    destroyRenderFinishedSemaphores();
    if (!createRenderFinishedSemaphores())
        return fail("failed to recreate the render-finished semaphore");
    return true;
}

// For a rebuild when no new window size is at hand: it takes the size from the surface and leaves
// the work to resize.
bool VulkanBackend::recreateSwapchain()
{
    VkSurfaceCapabilitiesKHR capabilities{};
    if (m_surfaceFunctions.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(m_physicalDevice, m_surface, &capabilities) != VK_SUCCESS)
        return fail("failed to read the surface capabilities while recreating the swapchain");
    VkExtent2D extent = capabilities.currentExtent;
    // A zero side leaves nothing to build, so the present chain stays and the call succeeds.
    if (extent.width == 0 || extent.height == 0)
        return true;
    // Vulkan reports 0xFFFFFFFF when the swap chain is to decide the surface's size, so the last
    // extent is used again. This has to happen before the cast below: the value would become -1 as
    // an int, and resize would return true without rebuilding anything.
    if (extent.width == 0xFFFFFFFF)
        extent.width = m_swapchainExtent.width;
    if (extent.height == 0xFFFFFFFF)
        extent.height = m_swapchainExtent.height;
    return resize(static_cast<int>(extent.width), static_cast<int>(extent.height));
}
