/*
 * Hands out, as string constants, the paths the build defines.
 */
#include "buildpaths.h"

const char* sourceDirectory()
{
    return ZB_SOURCE_DIR;
}

const char* fakeVulkanLoaderLibrary()
{
    return ZB_FAKE_VULKAN_LOADER;
}

const char* vulkanShaderDirectory()
{
    return ZB_VULKAN_SHADER_DIR;
}
