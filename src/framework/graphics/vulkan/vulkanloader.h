#pragma once

#include "vulkanheaders.h"

#include <string>
#include <vector>

// Opens the system's Vulkan loader library at run time and fills the
// function table (g_vk): nothing of the program links Vulkan, so a machine
// without it only loses this path. No step throws; each failure leaves its
// reason in getLastError(). Main thread only.
class VulkanLoader
{
public:
    static constexpr const char* kLibraryName = "libvulkan.so.1";

    // The one loader of the process; it unloads the library at exit.
    static VulkanLoader& instance();

    // The name is for tests, which name missing or wrong libraries.
    explicit VulkanLoader(std::string libraryName = kLibraryName) : m_libraryName(std::move(libraryName)) {}
    ~VulkanLoader();
    VulkanLoader(const VulkanLoader&) = delete;
    VulkanLoader& operator=(const VulkanLoader&) = delete;

    // Opens the library, fills the global tier and lists the instance
    // extensions; once it succeeded, returns true at once.
    bool load();
    bool loadInstanceFunctions(VkInstance instance);
    bool loadDeviceFunctions(VkDevice device);
    // Closes the library and clears the global tier; the last error stays.
    void unload();

    bool isLoaded() const { return m_loaded; }
    const std::string& getLastError() const { return m_lastError; }
    const std::vector<std::string>& getInstanceExtensions() const { return m_instanceExtensions; }
    bool hasInstanceExtension(const std::string& name) const;

private:
    bool fail(std::string reason);
    void listInstanceExtensions();

    std::string m_libraryName;
    void* m_library = nullptr;
    bool m_loaded = false;
    std::string m_lastError;
    std::vector<std::string> m_instanceExtensions;
};
