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

// A test with loaders of its own: they share the process's one function
// table, so the process's loader lets go of it before the test (what an
// earlier test loaded is not seen as the test's own) and loads afresh after.
class OwnVulkanLoaderTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// A test on the software driver; it fails at once, saying what to install,
// when the driver is missing.
class SoftwareVulkanTest : public OwnVulkanLoaderTest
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

#include <functional>
#include <vector>

// One instance and device of the software driver for the whole test
// program, made on first use (the software driver forced for the rest of
// the process), with the function table filled for them.
class VulkanTestDevice
{
public:
    static VulkanTestDevice& get();
    // Fills the function table for the device again, when there is one
    // (after tests that filled it for other instances or libraries).
    static void refreshFunctionTable();

    // Why there is no device; empty when there is one.
    const std::string& error() const { return m_error; }
    VkPhysicalDevice physicalDevice() const { return m_physicalDevice; }
    VkDevice device() const { return m_device; }
    VkQueue queue() const { return m_queue; }
    VkCommandPool commandPool() const { return m_commandPool; }
    const VkPhysicalDeviceProperties& properties() const { return m_properties; }

    ~VulkanTestDevice();

private:
    VulkanTestDevice();
    bool fail(std::string reason);

    std::string m_error;
    VkInstance m_instance = VK_NULL_HANDLE;
    VkPhysicalDevice m_physicalDevice = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    uint32_t m_queueFamily = 0;
    VkQueue m_queue = VK_NULL_HANDLE;
    VkCommandPool m_commandPool = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties m_properties{};
};

// A test on the program's software device; it fails at once when there is none.
class VulkanDeviceTest : public testing::Test
{
protected:
    void SetUp() override;

    VulkanTestDevice& vulkan = VulkanTestDevice::get();
};

struct Rgba
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& colour);

// A B8G8R8A8_UNORM image to draw into as the backend draws into its swap
// chain: its render pass has the backend's one attachment (cleared, then
// stored), but ends in the layout for a transfer, so the pixels can be read.
class OffscreenTarget
{
public:
    OffscreenTarget(uint32_t width, uint32_t height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    VkRenderPass renderPass() const { return m_renderPass; }
    VkExtent2D extent() const { return m_extent; }

    // One frame: cleared to the colour, the drawing recorded inside the
    // render pass, then read back; waits for the device.
    void render(const std::function<void(VkCommandBuffer)>& draw, const VkClearColorValue& clear);
    Rgba pixel(uint32_t x, uint32_t y) const;

private:
    VulkanTestDevice& m_vulkan = VulkanTestDevice::get();
    VkExtent2D m_extent;
    VkImage m_image = VK_NULL_HANDLE;
    VkDeviceMemory m_imageMemory = VK_NULL_HANDLE;
    VkImageView m_view = VK_NULL_HANDLE;
    VkRenderPass m_renderPass = VK_NULL_HANDLE;
    VkFramebuffer m_framebuffer = VK_NULL_HANDLE;
    VkBuffer m_readback = VK_NULL_HANDLE;
    VkDeviceMemory m_readbackMemory = VK_NULL_HANDLE;
    VkCommandBuffer m_commandBuffer = VK_NULL_HANDLE;
    std::vector<Rgba> m_pixels;
};

// The bytes of a SPIR-V file the build made ("rect.vert.spv"), for a test's
// work directory; empty when there is none.
std::string builtVulkanShader(const std::string& name);

// The pixels of one layer of a square RGBA8 array image that waits in
// SHADER_READ_ONLY_OPTIMAL (the atlas between its operations), which it is
// in again afterwards.
std::vector<Rgba> readImageLayer(VkImage image, uint32_t size, uint32_t layer);
