/*
 * Gives the default recording decision: only the interface pool qualifies, and a missing pool
 * answers false.
 */
#include "applicationdrawevents.h"

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

bool ApplicationDrawEvents::canDraw(DrawPoolType type) const
{
    if (type != DrawPoolType::ForegroundUI)
        return false;
    const DrawPool* pool = g_drawPool.get(type);
    return pool && pool->canRepaint();
}
