#include "vulkandevice.h"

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
