#include "vulkandevice.h"

#include <framework/graphics/vulkan/vulkanfunctions.h>
#include <framework/graphics/vulkan/vulkanloader.h>

#include <cstring>
#include <map>

namespace {

std::map<std::string, PFN_vkVoidFunction>& overrides()
{
    static std::map<std::string, PFN_vkVoidFunction> replacements;
    return replacements;
}

PFN_vkGetInstanceProcAddr g_realInstanceGetter = nullptr;
PFN_vkGetDeviceProcAddr g_realDeviceGetter = nullptr;

PFN_vkVoidFunction replacementOf(const char* name)
{
    const auto found = overrides().find(name);
    return found == overrides().end() ? nullptr : found->second;
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL overridingDeviceGetter(VkDevice device, const char* name)
{
    if (PFN_vkVoidFunction replacement = replacementOf(name))
        return replacement;
    return g_realDeviceGetter ? g_realDeviceGetter(device, name) : nullptr;
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL overridingInstanceGetter(VkInstance instance, const char* name)
{
    if (PFN_vkVoidFunction replacement = replacementOf(name))
        return replacement;
    const PFN_vkVoidFunction real = g_realInstanceGetter(instance, name);
    // The instance tier takes the device getter from here: it gets ours.
    if (real && std::strcmp(name, "vkGetDeviceProcAddr") == 0) {
        g_realDeviceGetter = reinterpret_cast<PFN_vkGetDeviceProcAddr>(real);
        return reinterpret_cast<PFN_vkVoidFunction>(overridingDeviceGetter);
    }
    return real;
}

}

std::filesystem::path SoftwareVulkanDriver::manifest()
{
    return "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";
}

SoftwareVulkanDriver::SoftwareVulkanDriver() : m_icd("VK_ICD_FILENAMES", manifest().string()) {}

void SoftwareVulkanTest::SetUp()
{
    ASSERT_TRUE(std::filesystem::exists(SoftwareVulkanDriver::manifest()))
        << "the software Vulkan driver is missing (" << SoftwareVulkanDriver::manifest() << "): install mesa-vulkan-drivers";
    driver.emplace();
}

VulkanFunctionOverride::VulkanFunctionOverride(std::string name, PFN_vkVoidFunction replacement) : m_name(std::move(name))
{
    VulkanLoader::instance().load();
    if (overrides().empty()) {
        g_realInstanceGetter = g_vk.vkGetInstanceProcAddr;
        g_vk.vkGetInstanceProcAddr = overridingInstanceGetter;
        if (g_vk.vkGetDeviceProcAddr && g_vk.vkGetDeviceProcAddr != overridingDeviceGetter) {
            g_realDeviceGetter = g_vk.vkGetDeviceProcAddr;
            g_vk.vkGetDeviceProcAddr = overridingDeviceGetter;
        }
    }
    overrides()[m_name] = replacement;
}

VulkanFunctionOverride::~VulkanFunctionOverride()
{
    overrides().erase(m_name);
    if (!overrides().empty())
        return;
    if (g_vk.vkGetInstanceProcAddr == overridingInstanceGetter)
        g_vk.vkGetInstanceProcAddr = g_realInstanceGetter;
    if (g_vk.vkGetDeviceProcAddr == overridingDeviceGetter)
        g_vk.vkGetDeviceProcAddr = g_realDeviceGetter;
}

PFN_vkVoidFunction VulkanFunctionOverride::real(VkInstance instance, const char* name)
{
    return g_realInstanceGetter ? g_realInstanceGetter(instance, name) : g_vk.vkGetInstanceProcAddr(instance, name);
}

PFN_vkVoidFunction VulkanFunctionOverride::realDevice(VkDevice device, const char* name)
{
    return g_realDeviceGetter ? g_realDeviceGetter(device, name) : g_vk.vkGetDeviceProcAddr(device, name);
}

