#pragma once

#include "scopedenvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <framework/graphics/vulkan/vulkanheaders.h>

// The software Vulkan driver (lavapipe) as the only device the loader sees,
// for a scope: the same device on every machine, with or without a GPU.
class SoftwareVulkanDriver
{
public:
    // The driver's manifest, installed by mesa-vulkan-drivers.
    static std::filesystem::path manifest();

    SoftwareVulkanDriver();

private:
    ScopedEnv m_icd;
};

// A test on the software driver; it fails at once, saying what to install,
// when the driver is missing.
class SoftwareVulkanTest : public testing::Test
{
protected:
    void SetUp() override;

    std::optional<SoftwareVulkanDriver> driver;
};

// Hands out a replacement for one Vulkan function, by name, for a scope:
// the function table's getters (vkGetInstanceProcAddr, vkGetDeviceProcAddr)
// answer the replacement to whoever fetches the function meanwhile, so a
// test can make any step of the Vulkan path fail. The loader is loaded
// first. Scopes may overlap; the last one restores the real getters.
class VulkanFunctionOverride
{
public:
    VulkanFunctionOverride(std::string name, PFN_vkVoidFunction replacement);
    ~VulkanFunctionOverride();
    VulkanFunctionOverride(const VulkanFunctionOverride&) = delete;
    VulkanFunctionOverride& operator=(const VulkanFunctionOverride&) = delete;

    // The real function of that name, for a replacement that passes calls on.
    static PFN_vkVoidFunction real(VkInstance instance, const char* name);
    static PFN_vkVoidFunction realDevice(VkDevice device, const char* name);

private:
    std::string m_name;
};

template<typename Function>
VulkanFunctionOverride overrideVulkanFunction(std::string name, Function replacement)
{
    return VulkanFunctionOverride(std::move(name), reinterpret_cast<PFN_vkVoidFunction>(replacement));
}

