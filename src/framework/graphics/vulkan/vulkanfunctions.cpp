/*
 * Holds the single shared function table, whose entries start out null.
 */
#include "vulkanfunctions.h"

VulkanFunctions g_vk;
