#pragma once

#include "vulkanheaders.h"

// The process-wide table of the Vulkan functions that every part of the
// Vulkan path shares, filled in three tiers by VulkanLoader: the global
// tier by load, the instance tier for one instance, the device tier for one
// device. A later fill of a tier overwrites the earlier one's entries.
//
// The components fetch their other functions through this table's
// vkGetInstanceProcAddr and vkGetDeviceProcAddr, so a test that puts its own
// getter in one of those reaches every function of the path.
//
// NOTE: the entries that are not required may be null; test them before a call.
struct VulkanFunctions
{
    // Global tier, all required.
    PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr = nullptr;
    PFN_vkEnumerateInstanceExtensionProperties vkEnumerateInstanceExtensionProperties = nullptr;
    PFN_vkCreateInstance vkCreateInstance = nullptr;

    // Instance tier; required: vkEnumeratePhysicalDevices, vkCreateDevice, vkGetDeviceProcAddr.
    PFN_vkDestroyInstance vkDestroyInstance = nullptr;
    PFN_vkEnumeratePhysicalDevices vkEnumeratePhysicalDevices = nullptr;
    PFN_vkGetPhysicalDeviceProperties vkGetPhysicalDeviceProperties = nullptr;
    PFN_vkGetPhysicalDeviceMemoryProperties vkGetPhysicalDeviceMemoryProperties = nullptr;
    PFN_vkGetPhysicalDeviceQueueFamilyProperties vkGetPhysicalDeviceQueueFamilyProperties = nullptr;
    PFN_vkCreateDevice vkCreateDevice = nullptr;
    PFN_vkGetDeviceProcAddr vkGetDeviceProcAddr = nullptr;

    // Device tier; required: vkGetDeviceQueue, vkDeviceWaitIdle.
    PFN_vkDestroyDevice vkDestroyDevice = nullptr;
    PFN_vkGetDeviceQueue vkGetDeviceQueue = nullptr;
    PFN_vkDeviceWaitIdle vkDeviceWaitIdle = nullptr;
};

extern VulkanFunctions g_vk;

// A device function by name through the table's vkGetDeviceProcAddr, cast to
// the type of the target; false when there is none.
template<typename Function>
bool fetchDeviceFunction(VkDevice device, const char* name, Function& target)
{
    target = g_vk.vkGetDeviceProcAddr ? reinterpret_cast<Function>(g_vk.vkGetDeviceProcAddr(device, name)) : nullptr;
    return target != nullptr;
}

template<typename Function>
bool fetchInstanceFunction(VkInstance instance, const char* name, Function& target)
{
    target = g_vk.vkGetInstanceProcAddr ? reinterpret_cast<Function>(g_vk.vkGetInstanceProcAddr(instance, name)) : nullptr;
    return target != nullptr;
}

// A member of a component's own table, named after its function; with a list
// macro X(name) ... a table reads as the list it fetches.
#define ZB_DECLARE_VULKAN_FUNCTION(name) PFN_##name name = nullptr;

// Fetches the member of a table that is named after the Vulkan function it holds.
#define ZB_FETCH_DEVICE_FUNCTION(device, table, name) fetchDeviceFunction(device, #name, (table).name)
#define ZB_FETCH_INSTANCE_FUNCTION(instance, table, name) fetchInstanceFunction(instance, #name, (table).name)
