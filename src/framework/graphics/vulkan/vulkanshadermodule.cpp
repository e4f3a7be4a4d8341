/*
 * Turns a SPIR-V file into a shader module: the bytes come from the resource manager, pass a size
 * and a magic check, and go to the driver through the caller's function pointer.
 */
#include "vulkanshadermodule.h"

#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <cstring>
#include <exception>
#include <vector>

namespace {

constexpr uint32_t kSpirvMagic = 0x07230203;

// Shifts make the result the same on hosts of either byte order: bytes 03 02 23 07 give
// 0x07230203. Needs four bytes, so the size check must come first.
uint32_t littleEndianWord(const std::string& bytes)
{
    // Without the uint8_t step a signed char of 0x80 or more would sign-extend and fill the upper
    // bits.
    const auto byte = [&bytes](size_t index) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[index])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

}

VkShaderModule loadVulkanShaderModule(VkDevice device, PFN_vkCreateShaderModule createShaderModule, const std::string& path)
{
    std::string bytes;
    try {
        bytes = g_resources.readFileContents(path);
    } catch (const std::exception& e) {
        g_logger.warning("[vulkan] cannot load {}: {}", path, e.what());
        return VK_NULL_HANDLE;
    }
    // The size is checked before the bytes become words.
    if (bytes.size() < 4 || bytes.size() % 4 != 0) {
        g_logger.warning("[vulkan] {} has size {} - this is not valid SPIR-V", path, bytes.size());
        return VK_NULL_HANDLE;
    }
    if (littleEndianWord(bytes) != kSpirvMagic) {
        g_logger.warning("[vulkan] {} does not start with the SPIR-V magic number", path);
        return VK_NULL_HANDLE;
    }

    // pCode must be aligned for uint32_t, which a string's bytes need not be.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = bytes.size();
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    if (createShaderModule(device, &info, nullptr, &module) != VK_SUCCESS) {
        g_logger.warning("[vulkan] the driver rejected shader module {}", path);
        return VK_NULL_HANDLE;
    }
    return module;
}
