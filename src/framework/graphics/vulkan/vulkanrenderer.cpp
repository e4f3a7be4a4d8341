#include "vulkanrenderer.h"

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

VulkanRenderer& VulkanRenderer::instance()
{
    static VulkanRenderer renderer;
    return renderer;
}

void VulkanRenderer::discardPools()
{
    for (uint8_t type = 0; type < kDrawPoolCount; ++type) {
        if (DrawPool* pool = g_drawPool.get(static_cast<DrawPoolType>(type)))
            discardPool(*pool);
    }
}

void VulkanRenderer::discardPool(DrawPool& pool)
{
    (void)pool.takeFrame();
}
