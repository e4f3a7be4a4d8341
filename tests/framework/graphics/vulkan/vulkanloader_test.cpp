/*
 * Checks how VulkanLoader opens a Vulkan library and fills the shared table g_vk: the global
 * functions on load, then the instance and device functions, for which it needs a handle. The
 * first test uses the default library with the software driver. The others name the library
 * themselves, often a fake one that takes its behaviour from the ZB_FAKE_VULKAN variable, which
 * therefore has to be set before load.
 */
#include <framework/graphics/vulkan/vulkanfunctions.h>
#include <framework/graphics/vulkan/vulkanloader.h>

#include <support/buildpaths.h>
#include <support/scopedenvironment.h>
#include <support/vulkandevice.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

int g_enumerations = 0;

// Reports no extensions at all, so a listing through it would show twice: in the counter and in a
// list that is suddenly empty.
VKAPI_ATTR VkResult VKAPI_CALL countingEnumeration(const char*, uint32_t* count, VkExtensionProperties*)
{
    ++g_enumerations;
    *count = 0;
    return VK_SUCCESS;
}

using LoaderOnSoftwareDriver = SoftwareVulkanTest;
using VulkanLoaderTest = OwnVulkanLoaderTest;

}

TEST_F(LoaderOnSoftwareDriver, fillsTheGlobalTierAndListsTheWindowSurfaceExtensionsOnce)
{
    VulkanLoader loader;
    ASSERT_TRUE(loader.load()) << loader.getLastError();
    EXPECT_TRUE(loader.isLoaded());
    EXPECT_TRUE(loader.getLastError().empty());
    EXPECT_NE(g_vk.vkGetInstanceProcAddr, nullptr);
    EXPECT_NE(g_vk.vkEnumerateInstanceExtensionProperties, nullptr);
    EXPECT_NE(g_vk.vkCreateInstance, nullptr);
    EXPECT_TRUE(contains(loader.getInstanceExtensions(), "VK_KHR_surface"));
    EXPECT_TRUE(contains(loader.getInstanceExtensions(), "VK_KHR_xlib_surface"));

    // A second load is a no-op: the extensions are not listed again.
    const auto listed = loader.getInstanceExtensions();
    const auto real = g_vk.vkEnumerateInstanceExtensionProperties;
    g_vk.vkEnumerateInstanceExtensionProperties = countingEnumeration;
    g_enumerations = 0;
    EXPECT_TRUE(loader.load());
    EXPECT_EQ(g_enumerations, 0);
    EXPECT_EQ(loader.getInstanceExtensions(), listed);
    // Put back so that unload finds the table as load had filled it.
    g_vk.vkEnumerateInstanceExtensionProperties = real;

    loader.unload();
    EXPECT_FALSE(loader.isLoaded());
    // The pointers lead into the library, so none may be left to call once it is closed.
    EXPECT_EQ(g_vk.vkGetInstanceProcAddr, nullptr);
    EXPECT_EQ(g_vk.vkCreateInstance, nullptr);
    EXPECT_EQ(g_vk.vkEnumerateInstanceExtensionProperties, nullptr);
    EXPECT_TRUE(loader.getInstanceExtensions().empty());
}

TEST_F(VulkanLoaderTest, reportsLibrariesThatCannotServeAndKeepsTheReasonAfterUnloading)
{
    // Each row gets one step further than the one before: the first library cannot be opened, the
    // second opens but lacks the entry point, and the third has that but not the global functions.
    const struct Case
    {
        const char* library;
        const char* fakeMachine;
        std::string error;
    } cases[] = {
        {"libzb-no-such-vulkan.so.1", "", "libzb-no-such-vulkan.so.1 not found (no driver with Vulkan support?)"},
        {"libm.so.6", "", "libm.so.6 does not export vkGetInstanceProcAddr"},
        {fakeVulkanLoaderLibrary(), "no-globals", "missing basic Vulkan global functions"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.library);
        const ScopedEnv machine("ZB_FAKE_VULKAN", row.fakeMachine);
        VulkanLoader loader(row.library);
        EXPECT_FALSE(loader.load());
        EXPECT_FALSE(loader.isLoaded());
        EXPECT_EQ(loader.getLastError(), row.error);
        EXPECT_EQ(g_vk.vkGetInstanceProcAddr, nullptr);
        // Cleaning up after a failed load must not wipe the reason, which the caller may want to
        // report afterwards.
        loader.unload();
        EXPECT_EQ(loader.getLastError(), row.error);
    }
}

TEST_F(VulkanLoaderTest, anExtensionListThatCannotBeReadIsNoFailure)
{
    for (const char* machine : {"no-extensions", "failing-extensions"}) {
        SCOPED_TRACE(machine);
        const ScopedEnv fake("ZB_FAKE_VULKAN", machine);
        VulkanLoader loader(fakeVulkanLoaderLibrary());
        EXPECT_TRUE(loader.load());
        // A successful load therefore promises no extension; a caller has to look in this list for
        // the ones it needs.
        EXPECT_TRUE(loader.getInstanceExtensions().empty());
    }
}

TEST_F(VulkanLoaderTest, theInstanceAndDeviceTiersNeedALoadedLibraryAndTheirRequiredEntries)
{
    VulkanLoader loader(fakeVulkanLoaderLibrary());
    // Its address gives a handle that is not null but has no Vulkan object behind it. That is
    // enough here, as the lookups are meant to fail.
    int object = 0;
    EXPECT_FALSE(loader.loadInstanceFunctions(reinterpret_cast<VkInstance>(&object)));
    EXPECT_FALSE(loader.loadDeviceFunctions(reinterpret_cast<VkDevice>(&object)));
    // Calls made before load are turned down without setting an error.
    EXPECT_TRUE(loader.getLastError().empty());

    const ScopedEnv fake("ZB_FAKE_VULKAN", "no-instance-functions");
    ASSERT_TRUE(loader.load());
    EXPECT_FALSE(loader.loadInstanceFunctions(VK_NULL_HANDLE));
    EXPECT_FALSE(loader.loadInstanceFunctions(reinterpret_cast<VkInstance>(&object)));
    EXPECT_EQ(loader.getLastError(), "missing Vulkan instance-level functions");
    // The fake's devices offer no functions at all.
    EXPECT_FALSE(loader.loadDeviceFunctions(reinterpret_cast<VkDevice>(&object)));
    EXPECT_EQ(loader.getLastError(), "missing Vulkan device-level functions");
}
