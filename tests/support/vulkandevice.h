#pragma once

#include "scopedenvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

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
