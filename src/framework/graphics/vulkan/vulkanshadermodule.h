#pragma once

#include "vulkanheaders.h"

#include <string>

// A shader module from a SPIR-V file of the work directory; null, with a
// warning that says why, when the file cannot be read, is no SPIR-V, or the
// driver refuses it.
VkShaderModule loadVulkanShaderModule(VkDevice device, PFN_vkCreateShaderModule createShaderModule, const std::string& path);
