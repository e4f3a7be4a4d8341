// The backend's frame cycle: wait for the slot, acquire, record, submit,
// present; two frames in flight. Also the copy of a frame for a screenshot.

#include "vulkanbackend.h"
#include "vulkanfunctions.h"
#include "vulkanmemory.h"

#include <framework/core/logger.h>

#include <cstring>

namespace {

// The alpha of 1 makes either clear opaque. recordFrame picks the colour by batchActive, so a
// frame without an active batch shows dark blue where nothing is drawn.
constexpr VkClearColorValue kBatchClearColour = {{0.0f, 0.0f, 0.0f, 1.0f}};
constexpr VkClearColorValue kPlainClearColour = {{0.05f, 0.1f, 0.25f, 1.0f}};

// The UNORM and sRGB variants of a format share one byte order, which is what matters here:
// finishCapture has to swap red and blue for both.
bool isBgra(VkFormat format)
{
    return format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_B8G8R8A8_SRGB;
}

bool isRgba(VkFormat format)
{
    return format == VK_FORMAT_R8G8B8A8_UNORM || format == VK_FORMAT_R8G8B8A8_SRGB;
}

}

bool VulkanBackend::renderFrame(bool batchActive)
{
    if (!m_swapchain)
        return false;
    const FrameFunctions& f = m_frameFunctions;
    const uint32_t frame = m_currentFrame;
    // The fence tells that the GPU is done with this slot's last submission; without the wait, the
    // command buffer reset below could hit one still executing.
    if (f.vkWaitForFences(m_device, 1, &m_inFlightFences[frame], VK_TRUE, UINT64_MAX) != VK_SUCCESS)
        return fail("waiting on the frame fence failed");

    uint32_t imageIndex = 0;
    const VkResult acquired =
        f.vkAcquireNextImageKHR(m_device, m_swapchain, UINT64_MAX, m_imageAvailableSemaphores[frame], VK_NULL_HANDLE, &imageIndex);
    // No image was acquired and the fence is not yet reset, so it stays signalled and the next
    // call's wait on this same slot returns at once.
    if (acquired == VK_ERROR_OUT_OF_DATE_KHR)
        return recreateSwapchain();
    if (acquired != VK_SUCCESS && acquired != VK_SUBOPTIMAL_KHR)
        return fail("vkAcquireNextImageKHR failed");

    // The reset comes only after an image is in hand, because just the submission below signals
    // the fence again. Resetting before the out-of-date return would leave the next wait, which
    // has no timeout, hanging.
    if (f.vkResetFences(m_device, 1, &m_inFlightFences[frame]) != VK_SUCCESS)
        return fail("resetting the frame fence failed");
    const VkCommandBuffer commandBuffer = m_commandBuffers[frame];
    if (f.vkResetCommandBuffer(commandBuffer, 0) != VK_SUCCESS)
        return fail("resetting the command buffer failed");
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (f.vkBeginCommandBuffer(commandBuffer, &begin) != VK_SUCCESS)
        return fail("beginning the command buffer failed");
    const bool capturing = recordFrame(commandBuffer, imageIndex, batchActive);
    if (f.vkEndCommandBuffer(commandBuffer) != VK_SUCCESS)
        return fail("ending the command buffer failed");

    // The wait on the acquired image holds back colour output only; pipeline stages before it may
    // run earlier.
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &m_imageAvailableSemaphores[frame];
    submit.pWaitDstStageMask = &waitStage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    submit.signalSemaphoreCount = 1;
    // This semaphore is picked by image, not by frame slot: the slot's fence says nothing about
    // when presentation has finished waiting on it, whereas acquiring the same image again does.
    submit.pSignalSemaphores = &m_renderFinishedSemaphores[imageIndex];
    if (f.vkQueueSubmit(m_graphicsQueue, 1, &submit, m_inFlightFences[frame]) != VK_SUCCESS)
        return fail("vkQueueSubmit failed");
    // This has to run before m_currentFrame advances, since finishCapture waits on the fence of
    // the current slot. It stalls the CPU until the GPU has finished, so a captured frame costs
    // more than others.
    if (capturing)
        finishCapture();

    VkPresentInfoKHR present{};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &m_renderFinishedSemaphores[imageIndex];
    present.swapchainCount = 1;
    present.pSwapchains = &m_swapchain;
    present.pImageIndices = &imageIndex;
    const VkResult presented = f.vkQueuePresentKHR(m_presentQueue, &present);
    if (presented == VK_SUCCESS) {
        m_currentFrame = (m_currentFrame + 1) % kMaxFramesInFlight;
        // A suboptimal image is still usable, so it is drawn and presented first, which also
        // consumes its semaphore; the swap chain is replaced afterwards.
        return acquired == VK_SUBOPTIMAL_KHR ? recreateSwapchain() : true;
    }
    // The frame was submitted in either case, so the slot advances as after a success: with two
    // slots the index goes 0, 1, 0.
    if (presented == VK_SUBOPTIMAL_KHR || presented == VK_ERROR_OUT_OF_DATE_KHR) {
        m_currentFrame = (m_currentFrame + 1) % kMaxFramesInFlight;
        return recreateSwapchain();
    }
    return fail("vkQueuePresentKHR failed");
}

// Records the render pass and, when a capture was asked for and can be
// made, the copy of the image after it; answers whether it copies.
bool VulkanBackend::recordFrame(VkCommandBuffer commandBuffer, uint32_t imageIndex, bool batchActive)
{
    VkClearValue clear{};
    clear.color = batchActive ? kBatchClearColour : kPlainClearColour;
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = m_renderPass;
    pass.framebuffer = m_framebuffers[imageIndex];
    pass.renderArea = {{0, 0}, m_swapchainExtent};
    pass.clearValueCount = 1;
    pass.pClearValues = &clear;
    m_frameFunctions.vkCmdBeginRenderPass(commandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);
    // The rectangle's commands follow the batch's. Vulkan blends in recorded order, so exchanging
    // the two can change which one covers the other.
    if (m_spriteBatch.isReady())
        m_spriteBatch.record(commandBuffer, m_currentFrame, m_swapchainExtent);
    if (m_rectangle.isReady() && m_swapchainExtent.width != 0 && m_swapchainExtent.height != 0)
        m_rectangle.record(commandBuffer, m_swapchainExtent);
    m_frameFunctions.vkCmdEndRenderPass(commandBuffer);

    if (!m_captureRequested)
        return false;
    // Cleared before the attempt, so a capture that cannot be made is dropped with one warning
    // instead of being retried every frame.
    m_captureRequested = false;
    return recordCapture(commandBuffer, imageIndex);
}

// Only sets a flag, so several requests before the next recorded frame yield one capture. A frame
// that returns before recording leaves the request standing; takeCapture later hands out the
// result.
void VulkanBackend::requestCapture()
{
    m_captureRequested = true;
}

// The format test keeps to four-byte pixels of a known channel order, which the buffer size and
// the swap in finishCapture rely on.
bool VulkanBackend::canCapture() const
{
    const CaptureFunctions& c = m_captureFunctions;
    return m_swapchainReadable && (isBgra(m_swapchainFormat) || isRgba(m_swapchainFormat)) && c.vkCreateBuffer && c.vkDestroyBuffer &&
        c.vkGetBufferMemoryRequirements && c.vkAllocateMemory && c.vkFreeMemory && c.vkBindBufferMemory && c.vkMapMemory &&
        c.vkUnmapMemory && c.vkCmdPipelineBarrier && c.vkCmdCopyImageToBuffer;
}

// Must be called after the render pass has ended, as Vulkan forbids image copies inside one. On
// false nothing was recorded, so the frame goes on without its screenshot.
bool VulkanBackend::recordCapture(VkCommandBuffer commandBuffer, uint32_t imageIndex)
{
    if (!canCapture()) {
        g_logger.warning("[vulkan] the swap chain's images cannot be read - screenshot dropped");
        return false;
    }
    const VkExtent2D extent = m_swapchainExtent;
    if (!createCaptureBuffer(extent)) {
        g_logger.warning("[vulkan] no host memory for a screenshot - dropped");
        destroyCaptureBuffer();
        return false;
    }
    const CaptureFunctions& c = m_captureFunctions;
    // Set only after createCaptureBuffer, which starts by resetting the whole of m_capture and
    // would wipe the extent.
    m_capture.extent = extent;

    // Makes the copy wait for the colour writes and moves the image to a readable layout. The old
    // layout has to match the one the render pass leaves the image in.
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = m_swapchainImages[imageIndex];
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    c.vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
        nullptr, 1, &barrier);
    // The row length and image height stay zero, which means tightly packed rows; finishCapture
    // depends on there being no padding.
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {extent.width, extent.height, 1};
    c.vkCmdCopyImageToBuffer(commandBuffer, barrier.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, m_capture.buffer, 1, &region);
    // The same barrier, turned round, returns the image to the layout that presenting requires. No
    // later access needs naming, as the present waits on the semaphore.
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.dstAccessMask = 0;
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    c.vkCmdPipelineBarrier(
        commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0, nullptr, 1, &barrier);
    return true;
}

bool VulkanBackend::createCaptureBuffer(VkExtent2D extent)
{
    destroyCaptureBuffer();
    // Widening the first factor keeps the product in 64 bits: 32768 x 32768 x 4 is 4294967296,
    // which would wrap to 0 in 32 bits.
    const VkDeviceSize size = static_cast<VkDeviceSize>(extent.width) * extent.height * 4;
    return createVulkanHostBuffer(vulkanMemoryFunctions(m_captureFunctions), m_physicalDevice, m_device, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
               m_capture.buffer, m_capture.memory) == VulkanAllocation::Done;
}

// After the submission: waits for the frame, then reads the copy as RGBA.
void VulkanBackend::finishCapture()
{
    const CaptureFunctions& c = m_captureFunctions;
    void* mapped = nullptr;
    // The fence is waited on but not reset, so the slot's next frame still finds it signalled. The
    // memory is host-coherent, so the mapped bytes need no invalidation.
    if (m_frameFunctions.vkWaitForFences(m_device, 1, &m_inFlightFences[m_currentFrame], VK_TRUE, UINT64_MAX) != VK_SUCCESS ||
        c.vkMapMemory(m_device, m_capture.memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS) {
        g_logger.warning("[vulkan] the frame could not be read - screenshot dropped");
        destroyCaptureBuffer();
        return;
    }
    const size_t bytes = static_cast<size_t>(m_capture.extent.width) * m_capture.extent.height * 4;
    m_captured.resize(bytes);
    std::memcpy(m_captured.data(), mapped, bytes);
    c.vkUnmapMemory(m_device, m_capture.memory);
    // Swapping bytes 0 and 2 of each pixel turns BGRA into RGBA: 10, 20, 30, 255 becomes 30, 20,
    // 10, 255.
    if (isBgra(m_swapchainFormat)) {
        for (size_t pixel = 0; pixel < bytes; pixel += 4)
            std::swap(m_captured[pixel], m_captured[pixel + 2]);
    }
    m_capturedSize = Size(static_cast<int>(m_capture.extent.width), static_cast<int>(m_capture.extent.height));
    m_captureReady = true;
    destroyCaptureBuffer();
}

// Hands each capture out once: the pixels are moved, and further calls return false until another
// capture finishes. On false both outputs stay untouched.
bool VulkanBackend::takeCapture(Size& size, std::vector<uint8_t>& rgba)
{
    if (!m_captureReady)
        return false;
    m_captureReady = false;
    size = m_capturedSize;
    rgba = std::move(m_captured);
    m_captured.clear();
    return true;
}

// Copes with a half-made capture, as each handle is tested by itself. Resetting m_capture turns a
// repeated call into a no-op.
void VulkanBackend::destroyCaptureBuffer()
{
    const CaptureFunctions& c = m_captureFunctions;
    if (m_capture.buffer && c.vkDestroyBuffer)
        c.vkDestroyBuffer(m_device, m_capture.buffer, nullptr);
    if (m_capture.memory && c.vkFreeMemory)
        c.vkFreeMemory(m_device, m_capture.memory, nullptr);
    m_capture = {};
}
