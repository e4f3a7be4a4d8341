/*
 * Checks the Vulkan probe by the device count it returns and the text it logs. Two tests run it on
 * a software driver, one of them with the driver manifest pointed at a missing path. Another takes
 * a fake loader library through several machines picked by an environment variable and compares
 * the whole log, and the last calls the line formatter alone with made-up device properties. Where
 * a test changes the environment, it does so before making the loader, and the log capture starts
 * before the probe runs.
 */
#include <framework/graphics/vulkan/vulkanloader.h>
#include <framework/graphics/vulkan/vulkanprobe.h>

#include <support/buildpaths.h>
#include <support/logcapture.h>
#include <support/scopedenvironment.h>
#include <support/vulkandevice.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using ProbeOnSoftwareDriver = SoftwareVulkanTest;
using VulkanProbeTest = OwnVulkanLoaderTest;

VkPhysicalDeviceProperties deviceOf(const char* name, VkPhysicalDeviceType type, uint32_t apiVersion)
{
    VkPhysicalDeviceProperties properties{};
    // Cuts a name too long for the fixed array and still ends it with a null, so the formatter
    // reads a proper string.
    std::snprintf(properties.deviceName, sizeof(properties.deviceName), "%s", name);
    properties.deviceType = type;
    properties.apiVersion = apiVersion;
    return properties;
}

}

TEST_F(ProbeOnSoftwareDriver, logsTheSoftwareDeviceAndLeavesTheLoaderLoaded)
{
    VulkanLoader loader;
    const LogCapture log;

    EXPECT_EQ(VulkanProbe::run(loader), 1);

    EXPECT_TRUE(loader.isLoaded());
    const auto lines = log.lines();
    // Stops the test on a wrong count, since the next two checks index the lines.
    ASSERT_EQ(lines.size(), 2u) << log.text();
    // The family count must begin with 1 to 9, so a device reporting zero queue families fails the
    // match.
    EXPECT_THAT(lines[0], ContainsRegex(R"(\[vulkan\]   \[0\] .+ \(software\), API 1\.[0-9]+\.[0-9]+, queue families: [1-9][0-9]*$)"));
    EXPECT_THAT(lines[1], HasSubstr("[vulkan] foundation works - devices detected: 1"));
}

TEST_F(ProbeOnSoftwareDriver, aMissingDriverManifestFailsTheProbeInstance)
{
    // The Vulkan loader takes its driver list from this variable, so a path with no file behind it
    // leaves no driver to make an instance from.
    const ScopedEnv missing("VK_ICD_FILENAMES", "/nonexistent/zb_icd.json");
    VulkanLoader loader;
    const LogCapture log;

    EXPECT_EQ(VulkanProbe::run(loader), 0);

    EXPECT_TRUE(log.saw("[vulkan] failed to create the probe instance")) << log.text();
}

TEST_F(VulkanProbeTest, writesOneLinePerDeviceOrTheOneLineOfItsFailure)
{
    const struct Case
    {
        const char* fakeMachine;
        const char* library;
        int devices;
        std::vector<std::string> lines;
    } cases[] = {
        {"", fakeVulkanLoaderLibrary(), 2,
            {"[vulkan]   [0] Fake Discrete (discrete), API 1.2.3, queue families: 3", "[vulkan]   [1] Fake Odd (other), API 1.1.0, queue families: 1",
                "[vulkan] foundation works - devices detected: 2"}},
        {"no-devices", fakeVulkanLoaderLibrary(), 0, {"[vulkan] instance OK, but zero physical devices"}},
        {"no-instance-functions", fakeVulkanLoaderLibrary(), 0, {"[vulkan] missing Vulkan instance-level functions"}},
        {"", "libzb-no-such-vulkan.so.1", 0,
            {"[vulkan] unavailable: libzb-no-such-vulkan.so.1 not found (no driver with Vulkan support?)"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.fakeMachine);
        SCOPED_TRACE(row.library);
        const ScopedEnv machine("ZB_FAKE_VULKAN", row.fakeMachine);
        VulkanLoader loader(row.library);
        const LogCapture log;

        EXPECT_EQ(VulkanProbe::run(loader), row.devices);

        std::vector<std::string> messages;
        // Drops what the log writes before the tag. On a line without the tag, find gives npos and
        // substr throws, which fails the test.
        for (const std::string& line : log.lines())
            messages.push_back(line.substr(line.find("[vulkan]")));
        EXPECT_EQ(messages, row.lines);
    }
}

// The patch number takes bits 0-11, the minor 12-21 and the major 22-28. With all bits set they
// read 4095, 1023 and 127. The type 42 is no enumerator and must come out as "other".
TEST(VulkanProbe, describesEachDeviceTypeAndDecodesTheVersionBits)
{
    const struct Case
    {
        VkPhysicalDeviceType type;
        uint32_t apiVersion;
        const char* line;
    } cases[] = {
        {VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, VK_MAKE_API_VERSION(0, 1, 3, 239), "[vulkan]   [4] gpu (integrated), API 1.3.239, queue families: 2"},
        {VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, VK_MAKE_API_VERSION(0, 1, 0, 0), "[vulkan]   [4] gpu (discrete), API 1.0.0, queue families: 2"},
        // The variant bits 29-31 are no part of the major number.
        {VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU, 0xFFFFFFFFu, "[vulkan]   [4] gpu (virtual), API 127.1023.4095, queue families: 2"},
        {VK_PHYSICAL_DEVICE_TYPE_CPU, VK_MAKE_API_VERSION(0, 1, 1, 0), "[vulkan]   [4] gpu (software), API 1.1.0, queue families: 2"},
        {VK_PHYSICAL_DEVICE_TYPE_OTHER, VK_MAKE_API_VERSION(0, 1, 1, 0), "[vulkan]   [4] gpu (other), API 1.1.0, queue families: 2"},
        {static_cast<VkPhysicalDeviceType>(42), VK_MAKE_API_VERSION(0, 1, 1, 0), "[vulkan]   [4] gpu (other), API 1.1.0, queue families: 2"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(VulkanProbe::describeDevice(4, deviceOf("gpu", row.type, row.apiVersion), 2), row.line);
    }
}
