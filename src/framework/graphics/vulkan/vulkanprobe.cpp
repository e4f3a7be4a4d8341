/*
 * Checks whether Vulkan works on this machine and logs the devices it finds. run loads the
 * library, creates a temporary instance, fills the instance tier of g_vk with it, then counts and
 * describes the physical devices. The instance is destroyed on every path after its creation,
 * while the loader stays loaded. A failure is logged as information and yields 0, the same result
 * as finding no device.
 */
#include "vulkanprobe.h"

#include "vulkanfunctions.h"
#include "vulkanloader.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <vector>

namespace {

VkInstance createProbeInstance()
{
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "Sorvexa";
    application.apiVersion = VK_API_VERSION_1_1;
    // No extensions or layers are requested, since listing devices needs neither a window nor a
    // surface.
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;

    VkInstance instance = VK_NULL_HANDLE;
    if (g_vk.vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return instance;
}

void destroyProbeInstance(VkInstance instance)
{
    // The entry is not a required one, and it may be null when loadInstanceFunctions has failed.
    if (g_vk.vkDestroyInstance)
        g_vk.vkDestroyInstance(instance, nullptr);
}

uint32_t queueFamilyCountOf(VkPhysicalDevice device)
{
    uint32_t count = 0;
    // With a null array the call only writes the number of families; without the function the
    // count stays 0.
    if (g_vk.vkGetPhysicalDeviceQueueFamilyProperties)
        g_vk.vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    return count;
}

// The count that the fetch of the handles wrote bounds the lines.
uint32_t logDevices(VkInstance instance, uint32_t count)
{
    std::vector<VkPhysicalDevice> devices(count);
    g_vk.vkEnumeratePhysicalDevices(instance, &count, devices.data());
    // The second call may report fewer devices than asked for: with room for 3 and 2 written, the
    // list shrinks to 2. The minimum keeps a larger count from adding null handles.
    devices.resize(std::min<size_t>(count, devices.size()));
    for (uint32_t index = 0; index < devices.size(); ++index) {
        // Zeroed, so without the query function the line shows an empty name, type "other" and API
        // 0.0.0.
        VkPhysicalDeviceProperties properties{};
        if (g_vk.vkGetPhysicalDeviceProperties)
            g_vk.vkGetPhysicalDeviceProperties(devices[index], &properties);
        g_logger.info(VulkanProbe::describeDevice(index, properties, queueFamilyCountOf(devices[index])));
    }
    return static_cast<uint32_t>(devices.size());
}

}

namespace VulkanProbe {

std::string_view deviceTypeName(VkPhysicalDeviceType type)
{
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return "integrated";
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return "discrete";
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return "virtual";
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return "software";
    default: return "other";
    }
}

std::string describeDevice(uint32_t index, const VkPhysicalDeviceProperties& properties, uint32_t queueFamilyCount)
{
    const uint32_t version = properties.apiVersion;
    // The version packs major, minor and patch into 7, 10 and 12 bits: 4206842 is 1 x 4194304 + 3
    // x 4096 + 250, printed as 1.3.250. The mask on the major part drops the variant bits above
    // it.
    return fmt::format("[vulkan]   [{}] {} ({}), API {}.{}.{}, queue families: {}", index, properties.deviceName,
        deviceTypeName(properties.deviceType), (version >> 22) & 0x7Fu, (version >> 12) & 0x3FFu, version & 0xFFFu, queueFamilyCount);
}

int run(VulkanLoader& loader)
{
    if (!loader.load()) {
        g_logger.info("[vulkan] unavailable: {}", loader.getLastError());
        return 0;
    }
    const VkInstance instance = createProbeInstance();
    if (instance == VK_NULL_HANDLE) {
        g_logger.info("[vulkan] failed to create the probe instance");
        return 0;
    }
    if (!loader.loadInstanceFunctions(instance)) {
        g_logger.info("[vulkan] {}", loader.getLastError());
        destroyProbeInstance(instance);
        return 0;
    }

    uint32_t count = 0;
    g_vk.vkEnumeratePhysicalDevices(instance, &count, nullptr);
    if (count == 0) {
        g_logger.info("[vulkan] instance OK, but zero physical devices");
        destroyProbeInstance(instance);
        return 0;
    }
    // The number returned is that of the devices actually listed, which can differ from the first
    // count.
    count = logDevices(instance, count);
    destroyProbeInstance(instance);
    g_logger.info("[vulkan] foundation works - devices detected: {}", count);
    return static_cast<int>(count);
}

}
