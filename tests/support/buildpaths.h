#pragma once

// Where this build's checkout and products lie, as CMake knew them. Only
// buildpaths.cpp is compiled with these paths: an object whose flags named
// them would differ for every checkout, and no compiler cache could share it.
const char* sourceDirectory();
// The stand-in Vulkan loader library that the loader's tests open.
const char* fakeVulkanLoaderLibrary();
// The SPIR-V files the build made of the Vulkan path's shaders.
const char* vulkanShaderDirectory();
