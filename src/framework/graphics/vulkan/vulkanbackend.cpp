/*
 * Brings a Vulkan context up on an X11 window step by step and tears it down again. init runs the
 * steps in order, each working on handles that earlier ones left in the members: instance,
 * surface, physical device, logical device with its queues, then the swap chain and frame objects.
 * Function pointers are fetched along the way into per-purpose tables, which later steps and the
 * teardown call through. A step that cannot go on returns through fail, which records the reason
 * and runs shutdown, so a half-built context is unwound by the same code as a complete one.
 */
#include "vulkanbackend.h"

#include "vulkanchoices.h"
#include "vulkanfunctions.h"
#include "vulkanloader.h"

#include <framework/core/logger.h>
#include <framework/window/platformwindow.h>
#include <framework/resources/configmanager.h>

#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

#include <array>

namespace {

// One list serves both the availability check and the instance creation, so an extension added
// here is also required.
constexpr std::array<const char*, 2> kInstanceExtensions = {"VK_KHR_surface", "VK_KHR_xlib_surface"};
// createDevice passes the address of this pointer as a name list of one entry.
constexpr const char* kSwapchainExtension = "VK_KHR_swapchain";

// Asks twice, as Vulkan enumerations do: first for the count, then for the data. Without the query
// function the list is empty, which leaves the device without families and so out of the choice.
std::vector<VkQueueFamilyProperties> queueFamiliesOf(VkPhysicalDevice device)
{
    uint32_t count = 0;
    if (!g_vk.vkGetPhysicalDeviceQueueFamilyProperties)
        return {};
    g_vk.vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    g_vk.vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    families.resize(count);
    return families;
}

}

// Built on the first call and destroyed at program exit, when the destructor shuts down whatever
// is still up.
VulkanBackend& VulkanBackend::instance()
{
    static VulkanBackend backend;
    return backend;
}

VulkanBackend::~VulkanBackend()
{
    shutdown();
}

// The size is only used for the swap chain. After a failure the object is back in its empty state,
// with the reason left in getLastError.
bool VulkanBackend::init(const NativeWindowHandle& window, int width, int height)
{
    if (m_initialized)
        return true;
    VulkanLoader& loader = VulkanLoader::instance();
    if (!loader.load())
        return fail(loader.getLastError());

    // The order is fixed: the surface needs the instance, the device choice tests presentation to
    // that surface, and the swap chain needs both surface and device. The first false ends the
    // chain, and the clean-up has then already run inside fail, so nothing is left to undo here.
    if (!createInstance() || !createSurface(window) || !pickPhysicalDevice() || !createDevice() || !createSwapchain(width, height) ||
        !createRenderPass() || !createFramebuffers() || !createCommandObjects() || !createSyncObjects())
        return false;
    // Set before the renderers start, because their failure does not bring the context down;
    // isBatchReady tells whether the sprite batch came up. The rectangle renderer is started only
    // when the sprite batch could not be.
    m_initialized = true;
    m_atlasLayerSize = VulkanChoices::atlasLayerSize(static_cast<int16_t>(g_configs.getMapAtlasSize()));
    // Without either the context keeps running, clearing its frames.
    if (!m_spriteBatch.init(m_physicalDevice, m_device, m_renderPass, m_graphicsQueue, m_commandPool, m_atlasLayerSize))
        (void)m_rectangle.init(m_physicalDevice, m_device, m_renderPass, m_graphicsQueue, m_commandPool);
    return true;
}

bool VulkanBackend::createInstance()
{
    VulkanLoader& loader = VulkanLoader::instance();
    // Checked before creation so that the warning can name the extension, where vkCreateInstance
    // would give only an error code.
    for (const char* extension : kInstanceExtensions) {
        if (!loader.hasInstanceExtension(extension))
            return fail(std::string("missing required instance extension: ") + extension);
    }

    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "Sorvexa";
    application.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    info.enabledExtensionCount = static_cast<uint32_t>(kInstanceExtensions.size());
    info.ppEnabledExtensionNames = kInstanceExtensions.data();
    // After a failed call the handle is set to null, since fail runs shutdown, which would
    // otherwise try to destroy it.
    if (g_vk.vkCreateInstance(&info, nullptr, &m_instance) != VK_SUCCESS) {
        m_instance = VK_NULL_HANDLE;
        return fail("failed to create the instance");
    }
    if (!loader.loadInstanceFunctions(m_instance))
        return fail(loader.getLastError());

    SurfaceFunctions& f = m_surfaceFunctions;
    ZB_FETCH_INSTANCE_FUNCTION(m_instance, f, vkDestroySurfaceKHR);
    ZB_FETCH_INSTANCE_FUNCTION(m_instance, f, vkGetPhysicalDeviceSurfaceSupportKHR);
    ZB_FETCH_INSTANCE_FUNCTION(m_instance, f, vkGetPhysicalDeviceSurfaceCapabilitiesKHR);
    ZB_FETCH_INSTANCE_FUNCTION(m_instance, f, vkGetPhysicalDeviceSurfaceFormatsKHR);
    ZB_FETCH_INSTANCE_FUNCTION(m_instance, f, vkGetPhysicalDeviceSurfacePresentModesKHR);
    // pickPhysicalDevice calls the support query without testing it, so its absence has to end the
    // bring-up here. The destroy, format and present mode functions are not required at this
    // point.
    if (!f.vkGetPhysicalDeviceSurfaceSupportKHR || !f.vkGetPhysicalDeviceSurfaceCapabilitiesKHR)
        return fail("missing surface support functions");
    return true;
}

// Needs the instance created with the Xlib surface extension; the window handle stays the caller's
// and is only referred to.
bool VulkanBackend::createSurface(const NativeWindowHandle& window)
{
    if (!window.display || window.window == 0)
        return fail("missing window handle");
    PFN_vkCreateXlibSurfaceKHR createXlibSurface = nullptr;
    if (!fetchInstanceFunction(m_instance, "vkCreateXlibSurfaceKHR", createXlibSurface))
        return fail("missing vkCreateXlibSurfaceKHR");

    VkXlibSurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
    info.dpy = static_cast<Display*>(window.display);
    info.window = window.window;
    if (createXlibSurface(m_instance, &info, nullptr, &m_surface) != VK_SUCCESS) {
        m_surface = VK_NULL_HANDLE;
        return fail("failed to create the window surface");
    }
    return true;
}

// Describes each device as a candidate, lets VulkanChoices::pickDevice choose, and stores the
// device with its two family indices for createDevice.
bool VulkanBackend::pickPhysicalDevice()
{
    uint32_t count = 0;
    g_vk.vkEnumeratePhysicalDevices(m_instance, &count, nullptr);
    if (count == 0)
        return fail("no devices supporting Vulkan");
    std::vector<VkPhysicalDevice> devices(count);
    g_vk.vkEnumeratePhysicalDevices(m_instance, &count, devices.data());
    // The second call may report fewer devices than the first, and the unused tail would be null
    // handles.
    devices.resize(std::min<size_t>(count, devices.size()));

    std::vector<VulkanChoices::DeviceCandidate> candidates;
    for (VkPhysicalDevice device : devices) {
        VulkanChoices::DeviceCandidate candidate;
        if (g_vk.vkGetPhysicalDeviceProperties) {
            VkPhysicalDeviceProperties properties{};
            g_vk.vkGetPhysicalDeviceProperties(device, &properties);
            candidate.type = properties.deviceType;
        }
        const std::vector<VkQueueFamilyProperties> families = queueFamiliesOf(device);
        // The first family of each kind is kept, independently of the other. If family 0 only does
        // graphics and family 1 only presents, the result is 0 and 1; if family 0 does both, it is
        // 0 twice.
        for (uint32_t family = 0; family < families.size(); ++family) {
            if (!candidate.graphicsFamily && (families[family].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0)
                candidate.graphicsFamily = family;
            // NOTE: a query that fails says nothing of the flag; the family
            // counts as unable to present.
            VkBool32 supported = VK_FALSE;
            if (!candidate.presentFamily &&
                m_surfaceFunctions.vkGetPhysicalDeviceSurfaceSupportKHR(device, family, m_surface, &supported) == VK_SUCCESS &&
                supported == VK_TRUE)
                candidate.presentFamily = family;
        }
        // Unsuitable devices are added too, so that an index into candidates is also the index
        // into devices.
        candidates.push_back(candidate);
    }

    const std::optional<size_t> chosen = VulkanChoices::pickDevice(candidates);
    if (!chosen)
        return fail("no device supports both graphics and presentation to this window");
    // Both optionals can be read unchecked, because pickDevice skips candidates that lack either
    // family.
    m_physicalDevice = devices[*chosen];
    m_graphicsQueueFamily = *candidates[*chosen].graphicsFamily;
    m_presentQueueFamily = *candidates[*chosen].presentFamily;
    return true;
}

bool VulkanBackend::createDevice()
{
    const float priority = 1.0f;
    std::vector<VkDeviceQueueCreateInfo> queues;
    // Vulkan wants each family listed once in the queue requests. Families 0 and 0 give one entry,
    // 0 and 2 give two. The priority lives outside the loop because the entries keep its address
    // until vkCreateDevice.
    for (uint32_t family : {m_graphicsQueueFamily, m_presentQueueFamily}) {
        if (!queues.empty() && queues.front().queueFamilyIndex == family)
            continue;
        VkDeviceQueueCreateInfo queue{};
        queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        queue.queueFamilyIndex = family;
        queue.queueCount = 1;
        queue.pQueuePriorities = &priority;
        queues.push_back(queue);
    }
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = static_cast<uint32_t>(queues.size());
    info.pQueueCreateInfos = queues.data();
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &kSwapchainExtension;
    if (g_vk.vkCreateDevice(m_physicalDevice, &info, nullptr, &m_device) != VK_SUCCESS) {
        m_device = VK_NULL_HANDLE;
        return fail("failed to create the logical device");
    }
    VulkanLoader& loader = VulkanLoader::instance();
    if (!loader.loadDeviceFunctions(m_device))
        return fail(loader.getLastError());

    SwapchainFunctions& s = m_swapchainFunctions;
    ZB_FETCH_DEVICE_FUNCTION(m_device, s, vkCreateSwapchainKHR);
    ZB_FETCH_DEVICE_FUNCTION(m_device, s, vkDestroySwapchainKHR);
    ZB_FETCH_DEVICE_FUNCTION(m_device, s, vkGetSwapchainImagesKHR);
    ZB_FETCH_DEVICE_FUNCTION(m_device, s, vkCreateImageView);
    ZB_FETCH_DEVICE_FUNCTION(m_device, s, vkDestroyImageView);
    if (!s.vkCreateSwapchainKHR || !s.vkGetSwapchainImagesKHR || !s.vkCreateImageView)
        return fail("missing swapchain functions");

    FrameFunctions& f = m_frameFunctions;
    // The five destroy functions are optional: without one its step does nothing.
    ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkDestroyRenderPass);
    ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkDestroyFramebuffer);
    ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkDestroyCommandPool);
    ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkDestroySemaphore);
    ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkDestroyFence);
    // The chain stops at the first function that is not found, which is enough since one missing
    // function already fails the device.
    const bool frameLoop = ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkCreateRenderPass) && ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkCreateFramebuffer) &&
        ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkCreateCommandPool) && ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkAllocateCommandBuffers) &&
        ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkBeginCommandBuffer) && ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkEndCommandBuffer) &&
        ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkResetCommandBuffer) && ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkCmdBeginRenderPass) &&
        ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkCmdEndRenderPass) && ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkCreateSemaphore) &&
        ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkCreateFence) && ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkWaitForFences) &&
        ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkResetFences) && ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkQueueSubmit) &&
        ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkAcquireNextImageKHR) && ZB_FETCH_DEVICE_FUNCTION(m_device, f, vkQueuePresentKHR);
    if (!frameLoop)
        return fail("missing frame loop functions");

    // No check follows: a device that lacks some of these still comes up.
    CaptureFunctions& c = m_captureFunctions;
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkCreateBuffer);
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkDestroyBuffer);
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkGetBufferMemoryRequirements);
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkAllocateMemory);
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkFreeMemory);
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkBindBufferMemory);
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkMapMemory);
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkUnmapMemory);
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkCmdPipelineBarrier);
    ZB_FETCH_DEVICE_FUNCTION(m_device, c, vkCmdCopyImageToBuffer);

    // Index 0 is the single queue requested per family. When both families are the same, both
    // members hold the same queue.
    g_vk.vkGetDeviceQueue(m_device, m_graphicsQueueFamily, 0, &m_graphicsQueue);
    g_vk.vkGetDeviceQueue(m_device, m_presentQueueFamily, 0, &m_presentQueue);
    return true;
}

// Returning false lets a step end with "return fail(...)". The reason is stored before the
// teardown and shutdown leaves it alone, so it can still be read afterwards.
bool VulkanBackend::fail(const std::string& reason)
{
    m_lastError = reason;
    g_logger.warning("[vulkan] {} - staying on the OpenGL path", reason);
    shutdown();
    return false;
}

// Destroys in reverse order of creation, children before parents. Handles are tested before use
// and nulled after, so a second call, such as the destructor's after a failure, finds nothing to
// destroy.
void VulkanBackend::shutdown()
{
    // The GPU may still be working on submitted frames, and objects in use must not be destroyed.
    if (m_device && g_vk.vkDeviceWaitIdle)
        g_vk.vkDeviceWaitIdle(m_device);
    // The renderers were given the device, render pass and command pool, so they go while those
    // still exist.
    m_spriteBatch.shutdown();
    m_rectangle.shutdown();
    if (m_device) {
        destroyCaptureBuffer();
        destroySyncObjects();
    }
    m_captureRequested = false;
    // Destroying the pool also frees its command buffers, so the vector is just cleared.
    if (m_commandPool && m_frameFunctions.vkDestroyCommandPool)
        m_frameFunctions.vkDestroyCommandPool(m_device, m_commandPool, nullptr);
    m_commandPool = VK_NULL_HANDLE;
    m_commandBuffers.clear();
    // Framebuffers refer to the swap chain's image views and go before them.
    destroyFramebuffers();
    if (m_renderPass && m_frameFunctions.vkDestroyRenderPass)
        m_frameFunctions.vkDestroyRenderPass(m_device, m_renderPass, nullptr);
    m_renderPass = VK_NULL_HANDLE;
    // The swap chain has to go before the device that made it and the surface it presents to.
    destroySwapchain();
    if (m_device && g_vk.vkDestroyDevice)
        g_vk.vkDestroyDevice(m_device, nullptr);
    m_device = VK_NULL_HANDLE;
    if (m_surface && m_surfaceFunctions.vkDestroySurfaceKHR)
        m_surfaceFunctions.vkDestroySurfaceKHR(m_instance, m_surface, nullptr);
    m_surface = VK_NULL_HANDLE;
    if (m_instance && g_vk.vkDestroyInstance)
        g_vk.vkDestroyInstance(m_instance, nullptr);
    m_instance = VK_NULL_HANDLE;
    // Physical device and queues have no destroy call; they end with the instance and the device.
    m_physicalDevice = VK_NULL_HANDLE;
    m_graphicsQueue = VK_NULL_HANDLE;
    m_presentQueue = VK_NULL_HANDLE;
    // The tables are emptied last because the destroy calls above go through them.
    m_frameFunctions = {};
    m_swapchainFunctions = {};
    m_surfaceFunctions = {};
    m_captureFunctions = {};
    m_initialized = false;
}
