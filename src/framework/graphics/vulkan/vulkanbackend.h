#pragma once

#include "vulkanheaders.h"
#include "vulkanrectanglerenderer.h"
#include "vulkanspritebatch.h"

#include <framework/core/size.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct NativeWindowHandle;

// The Vulkan render context on the program's X11 window: instance, window
// surface, device and queues, swap chain with its views and framebuffers,
// one render pass, and the command buffers, semaphores and fences of two
// frames in flight. The frame cycle (renderFrame) draws and presents.
//
// Every failure, in the bring-up, a rebuild or a frame, goes through fail:
// one warning "[vulkan] ... - staying on the OpenGL path", everything made
// so far destroyed, the handles null. Nothing brings it back after that.
//
// Main thread only; no step throws.
class VulkanBackend
{
public:
    static constexpr uint32_t kMaxFramesInFlight = 2;
    // Until a source is set, vertical sync is off.
    using VerticalSyncSource = std::function<bool()>;

    // The one backend of the process.
    static VulkanBackend& instance();

    VulkanBackend() = default;
    ~VulkanBackend();
    VulkanBackend(const VulkanBackend&) = delete;
    VulkanBackend& operator=(const VulkanBackend&) = delete;

    // Brings everything up on the window; true at once when already up.
    bool init(const NativeWindowHandle& window, int width, int height);
    // Rebuilds the swap chain for the size; a side below 1 changes nothing.
    bool resize(int width, int height);
    // Rebuilds the swap chain for the surface's current size.
    bool recreateSwapchain();
    // Draws and presents one frame. True when it reached the presentation
    // engine, or when a rebuild it needed succeeded.
    bool renderFrame(bool batchActive);
    // Stores, logs and shuts down; always false.
    bool fail(const std::string& reason);
    // Safe on a partly built or a shut-down backend.
    void shutdown();

    void setVerticalSyncSource(VerticalSyncSource source) { m_verticalSyncSource = std::move(source); }

    // The next frame's image is copied out after its render pass; takeCapture
    // then gives it, rows top first, RGBA. Without a swap chain that can be
    // read, the request is logged and dropped.
    void requestCapture();
    // Asked for and not tried yet (no frame was recorded since).
    bool isCaptureRequested() const { return m_captureRequested; }
    bool takeCapture(Size& size, std::vector<uint8_t>& rgba);

    bool isInitialized() const { return m_initialized; }
    const std::string& getLastError() const { return m_lastError; }
    VkInstance getInstance() const { return m_instance; }
    VkPhysicalDevice getPhysicalDevice() const { return m_physicalDevice; }
    VkDevice getDevice() const { return m_device; }
    VkSurfaceKHR getSurface() const { return m_surface; }
    VkSwapchainKHR getSwapchain() const { return m_swapchain; }
    VkQueue getGraphicsQueue() const { return m_graphicsQueue; }
    VkRenderPass getRenderPass() const { return m_renderPass; }
    VkCommandPool getCommandPool() const { return m_commandPool; }
    VkExtent2D getExtent() const { return m_swapchainExtent; }
    VkFormat getSwapchainFormat() const { return m_swapchainFormat; }
    VkPresentModeKHR getPresentMode() const { return m_presentMode; }
    uint32_t getCurrentFrame() const { return m_currentFrame; }
    size_t getSwapchainImageCount() const { return m_swapchainImages.size(); }
    uint32_t getAtlasLayerSize() const { return m_atlasLayerSize; }
    VulkanRectangleRenderer& getRectangle() { return m_rectangle; }
    VulkanSpriteBatch& getSpriteBatch() { return m_spriteBatch; }
    // Up, with a sprite batch that draws the pools.
    bool isBatchReady() const { return m_initialized && m_spriteBatch.isReady(); }

private:
    struct SurfaceFunctions
    {
        PFN_vkDestroySurfaceKHR vkDestroySurfaceKHR = nullptr;
        PFN_vkGetPhysicalDeviceSurfaceSupportKHR vkGetPhysicalDeviceSurfaceSupportKHR = nullptr;
        PFN_vkGetPhysicalDeviceSurfaceCapabilitiesKHR vkGetPhysicalDeviceSurfaceCapabilitiesKHR = nullptr;
        PFN_vkGetPhysicalDeviceSurfaceFormatsKHR vkGetPhysicalDeviceSurfaceFormatsKHR = nullptr;
        PFN_vkGetPhysicalDeviceSurfacePresentModesKHR vkGetPhysicalDeviceSurfacePresentModesKHR = nullptr;
    };
    struct SwapchainFunctions
    {
        PFN_vkCreateSwapchainKHR vkCreateSwapchainKHR = nullptr;
        PFN_vkDestroySwapchainKHR vkDestroySwapchainKHR = nullptr;
        PFN_vkGetSwapchainImagesKHR vkGetSwapchainImagesKHR = nullptr;
        PFN_vkCreateImageView vkCreateImageView = nullptr;
        PFN_vkDestroyImageView vkDestroyImageView = nullptr;
    };
    struct FrameFunctions
    {
        PFN_vkCreateRenderPass vkCreateRenderPass = nullptr;
        PFN_vkDestroyRenderPass vkDestroyRenderPass = nullptr;
        PFN_vkCreateFramebuffer vkCreateFramebuffer = nullptr;
        PFN_vkDestroyFramebuffer vkDestroyFramebuffer = nullptr;
        PFN_vkCreateCommandPool vkCreateCommandPool = nullptr;
        PFN_vkDestroyCommandPool vkDestroyCommandPool = nullptr;
        PFN_vkAllocateCommandBuffers vkAllocateCommandBuffers = nullptr;
        PFN_vkBeginCommandBuffer vkBeginCommandBuffer = nullptr;
        PFN_vkEndCommandBuffer vkEndCommandBuffer = nullptr;
        PFN_vkResetCommandBuffer vkResetCommandBuffer = nullptr;
        PFN_vkCmdBeginRenderPass vkCmdBeginRenderPass = nullptr;
        PFN_vkCmdEndRenderPass vkCmdEndRenderPass = nullptr;
        PFN_vkCreateSemaphore vkCreateSemaphore = nullptr;
        PFN_vkDestroySemaphore vkDestroySemaphore = nullptr;
        PFN_vkCreateFence vkCreateFence = nullptr;
        PFN_vkDestroyFence vkDestroyFence = nullptr;
        PFN_vkWaitForFences vkWaitForFences = nullptr;
        PFN_vkResetFences vkResetFences = nullptr;
        PFN_vkQueueSubmit vkQueueSubmit = nullptr;
        PFN_vkAcquireNextImageKHR vkAcquireNextImageKHR = nullptr;
        PFN_vkQueuePresentKHR vkQueuePresentKHR = nullptr;
    };
    // What copies a frame out for a screenshot; optional.
    struct CaptureFunctions
    {
        PFN_vkCreateBuffer vkCreateBuffer = nullptr;
        PFN_vkDestroyBuffer vkDestroyBuffer = nullptr;
        PFN_vkGetBufferMemoryRequirements vkGetBufferMemoryRequirements = nullptr;
        PFN_vkAllocateMemory vkAllocateMemory = nullptr;
        PFN_vkFreeMemory vkFreeMemory = nullptr;
        PFN_vkBindBufferMemory vkBindBufferMemory = nullptr;
        PFN_vkMapMemory vkMapMemory = nullptr;
        PFN_vkUnmapMemory vkUnmapMemory = nullptr;
        PFN_vkCmdPipelineBarrier vkCmdPipelineBarrier = nullptr;
        PFN_vkCmdCopyImageToBuffer vkCmdCopyImageToBuffer = nullptr;
    };
    struct CaptureBuffer
    {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkExtent2D extent{};
    };

    bool createInstance();
    bool createSurface(const NativeWindowHandle& window);
    bool pickPhysicalDevice();
    bool createDevice();
    bool createSwapchain(int width, int height);
    void destroySwapchain();
    bool createRenderPass();
    bool createFramebuffers();
    void destroyFramebuffers();
    bool createCommandObjects();
    bool createSyncObjects();
    bool createRenderFinishedSemaphores();
    void destroyRenderFinishedSemaphores();
    void destroySyncObjects();
    bool verticalSyncWanted() const { return m_verticalSyncSource && m_verticalSyncSource(); }

    bool recordFrame(VkCommandBuffer commandBuffer, uint32_t imageIndex, bool batchActive);
    // The frame's image into a host buffer, recorded after the render pass.
    bool recordCapture(VkCommandBuffer commandBuffer, uint32_t imageIndex);
    bool createCaptureBuffer(VkExtent2D extent);
    void finishCapture();
    void destroyCaptureBuffer();
    bool canCapture() const;

    VkInstance m_instance = VK_NULL_HANDLE;
    VkPhysicalDevice m_physicalDevice = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkSurfaceKHR m_surface = VK_NULL_HANDLE;
    VkSwapchainKHR m_swapchain = VK_NULL_HANDLE;
    VkQueue m_graphicsQueue = VK_NULL_HANDLE;
    VkQueue m_presentQueue = VK_NULL_HANDLE;
    uint32_t m_graphicsQueueFamily = 0;
    uint32_t m_presentQueueFamily = 0;
    std::vector<VkImage> m_swapchainImages;
    std::vector<VkImageView> m_swapchainImageViews;
    VkFormat m_swapchainFormat = VK_FORMAT_UNDEFINED;
    VkExtent2D m_swapchainExtent{};
    VkPresentModeKHR m_presentMode = VK_PRESENT_MODE_FIFO_KHR;
    // Whether the swap chain's images can be copied out (screenshots).
    bool m_swapchainReadable = false;
    VkRenderPass m_renderPass = VK_NULL_HANDLE;
    std::vector<VkFramebuffer> m_framebuffers;
    VkCommandPool m_commandPool = VK_NULL_HANDLE;
    std::vector<VkCommandBuffer> m_commandBuffers;
    VulkanSpriteBatch m_spriteBatch;
    VulkanRectangleRenderer m_rectangle;
    std::vector<VkSemaphore> m_imageAvailableSemaphores;
    std::vector<VkSemaphore> m_renderFinishedSemaphores;
    std::vector<VkFence> m_inFlightFences;
    uint32_t m_currentFrame = 0;
    std::string m_lastError;
    bool m_initialized = false;
    uint32_t m_atlasLayerSize = 0;

    SurfaceFunctions m_surfaceFunctions;
    SwapchainFunctions m_swapchainFunctions;
    FrameFunctions m_frameFunctions;
    CaptureFunctions m_captureFunctions;
    VerticalSyncSource m_verticalSyncSource;

    bool m_captureRequested = false;
    CaptureBuffer m_capture;
    bool m_captureReady = false;
    Size m_capturedSize;
    std::vector<uint8_t> m_captured;
};
