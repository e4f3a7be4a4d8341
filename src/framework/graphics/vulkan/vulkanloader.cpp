/*
 * Fills the shared function table g_vk in steps that build on each other. load opens the library
 * and takes vkGetInstanceProcAddr from it, the one symbol looked up with dlsym; the global
 * functions come through that. With an instance made from them, loadInstanceFunctions fetches the
 * next tier, including the vkGetDeviceProcAddr that loadDeviceFunctions needs. The table is shared
 * by the process, while the library handle and the extension list belong to the loader object.
 */
#include "vulkanloader.h"

#include "vulkanfunctions.h"

#include <fmt/format.h>

#include <algorithm>

#include <dlfcn.h>
#include <link.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZB_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZB_LEAK_CHECKED 1
#endif
#endif

namespace {

// NOTE: the Vulkan loader unloads a driver with the last instance. The leak
// checker then no longer sees the driver's globals, and reports what they
// held as lost (the drivers keep one-time state for the process). Under it,
// every library loaded so far stays resident instead.
void keepLibrariesResidentForLeakChecks()
{
#ifdef ZB_LEAK_CHECKED
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name and is skipped.
            if (info->dlpi_name && info->dlpi_name[0] != '\0') {
                // RTLD_NOLOAD gives a handle only for a library that is already loaded, and
                // RTLD_NODELETE marks it to stay. The dlclose drops just the reference taken here;
                // the mark remains.
                if (void* library = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                    dlclose(library);
            }
            // Zero tells dl_iterate_phdr to go on to the next library.
            return 0;
        },
        nullptr);
#endif
}

}

VulkanLoader& VulkanLoader::instance()
{
    static VulkanLoader loader;
    return loader;
}

VulkanLoader::~VulkanLoader()
{
    unload();
}

bool VulkanLoader::fail(std::string reason)
{
    m_lastError = std::move(reason);
    return false;
}

bool VulkanLoader::load()
{
    if (m_loaded)
        return true;
    if (!m_library)
        m_library = dlopen(m_libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        return fail(fmt::format("{} not found (no driver with Vulkan support?)", m_libraryName));

    g_vk.vkGetInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(m_library, "vkGetInstanceProcAddr"));
    if (!g_vk.vkGetInstanceProcAddr) {
        // unload leaves m_lastError alone, and it runs first so that a failed load ends with no
        // library open and a later call starts afresh.
        unload();
        return fail(fmt::format("{} does not export vkGetInstanceProcAddr", m_libraryName));
    }

    // Global functions are looked up with a null instance, as none exists yet. The results are
    // checked together below.
    ZB_FETCH_INSTANCE_FUNCTION(VK_NULL_HANDLE, g_vk, vkEnumerateInstanceExtensionProperties);
    ZB_FETCH_INSTANCE_FUNCTION(VK_NULL_HANDLE, g_vk, vkCreateInstance);
    if (!g_vk.vkEnumerateInstanceExtensionProperties || !g_vk.vkCreateInstance) {
        unload();
        return fail("missing basic Vulkan global functions");
    }

    listInstanceExtensions();
    m_loaded = true;
    m_lastError.clear();
    return true;
}

// A failing enumeration is no error: the list stays empty.
void VulkanLoader::listInstanceExtensions()
{
    // The usual two calls: the first asks for the count, the second fills the array.
    uint32_t count = 0;
    if (g_vk.vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr) != VK_SUCCESS || count == 0)
        return;
    std::vector<VkExtensionProperties> properties(count);
    if (g_vk.vkEnumerateInstanceExtensionProperties(nullptr, &count, properties.data()) != VK_SUCCESS)
        return;
    // The second call rewrites count with the number it filled in, so entries beyond it are cut
    // off.
    properties.resize(count);
    for (const VkExtensionProperties& extension : properties)
        m_instanceExtensions.emplace_back(extension.extensionName);
}

bool VulkanLoader::hasInstanceExtension(const std::string& name) const
{
    return std::find(m_instanceExtensions.begin(), m_instanceExtensions.end(), name) != m_instanceExtensions.end();
}

bool VulkanLoader::loadInstanceFunctions(VkInstance instance)
{
    if (!m_loaded || instance == VK_NULL_HANDLE)
        return false;
    // Done here because an instance now exists, so the drivers it brought in are among the loaded
    // libraries.
    keepLibrariesResidentForLeakChecks();
    ZB_FETCH_INSTANCE_FUNCTION(instance, g_vk, vkDestroyInstance);
    ZB_FETCH_INSTANCE_FUNCTION(instance, g_vk, vkEnumeratePhysicalDevices);
    ZB_FETCH_INSTANCE_FUNCTION(instance, g_vk, vkGetPhysicalDeviceProperties);
    ZB_FETCH_INSTANCE_FUNCTION(instance, g_vk, vkGetPhysicalDeviceMemoryProperties);
    ZB_FETCH_INSTANCE_FUNCTION(instance, g_vk, vkGetPhysicalDeviceQueueFamilyProperties);
    ZB_FETCH_INSTANCE_FUNCTION(instance, g_vk, vkCreateDevice);
    ZB_FETCH_INSTANCE_FUNCTION(instance, g_vk, vkGetDeviceProcAddr);
    // Only these three are required. A missing vkDestroyInstance or property query still counts as
    // success, so callers test those entries.
    if (!g_vk.vkEnumeratePhysicalDevices || !g_vk.vkCreateDevice || !g_vk.vkGetDeviceProcAddr)
        return fail("missing Vulkan instance-level functions");
    return true;
}

// Needs a successful loadInstanceFunctions before it, which supplies the vkGetDeviceProcAddr used
// for each fetch.
bool VulkanLoader::loadDeviceFunctions(VkDevice device)
{
    if (!m_loaded || device == VK_NULL_HANDLE || !g_vk.vkGetDeviceProcAddr)
        return false;
    ZB_FETCH_DEVICE_FUNCTION(device, g_vk, vkDestroyDevice);
    ZB_FETCH_DEVICE_FUNCTION(device, g_vk, vkGetDeviceQueue);
    ZB_FETCH_DEVICE_FUNCTION(device, g_vk, vkDeviceWaitIdle);
    if (!g_vk.vkGetDeviceQueue || !g_vk.vkDeviceWaitIdle)
        return fail("missing Vulkan device-level functions");
    return true;
}

// Can be repeated: the handle is nulled after dlclose, so the destructor may follow an explicit
// unload. Clearing m_loaded lets load open the library again.
void VulkanLoader::unload()
{
    if (m_library) {
        dlclose(m_library);
        m_library = nullptr;
    }
    g_vk.vkGetInstanceProcAddr = nullptr;
    g_vk.vkCreateInstance = nullptr;
    g_vk.vkEnumerateInstanceExtensionProperties = nullptr;
    m_instanceExtensions.clear();
    m_loaded = false;
}
