/*
 * Hands drawing calls on to g_drawPool and keeps no state of its own, so where a draw lands
 * depends on the pool that is current at the time of the call.
 */
#include "drawpooldrawtarget.h"

#include "drawpool.h"
#include "drawpoolmanager.h"
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/textureatlas.h>

void DrawPoolDrawTarget::addTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color)
{
    g_drawPool.addTexturedRect(dest, texture, src, color);
}

void DrawPoolDrawTarget::addTexturedCoordsBuffer(const TexturePtr& texture, const CoordsBufferPtr& coords, const Color& color)
{
    g_drawPool.addTexturedCoordsBuffer(texture, coords, color);
}

const AtlasRegion* DrawPoolDrawTarget::getAtlasRegion(const Texture& texture) const
{
    // The region is looked up by the current pool's atlas type, as DrawPool::add() does; without a
    // pool or an atlas the result is null.
    const DrawPool* pool = g_drawPool.getCurrentPool();
    if (!pool || !pool->getAtlas())
        return nullptr;
    return texture.getAtlasRegion(pool->getAtlas()->getType());
}

void DrawPoolDrawTarget::repaint(TextureDrawTarget::Pool pool)
{
    // Any value other than Map repaints the foreground.
    g_drawPool.repaint(pool == TextureDrawTarget::Pool::Map ? DrawPoolType::Map : DrawPoolType::ForegroundUI);
}

void DrawPoolDrawTarget::addFilledRect(const Rect& dest, const Color& color)
{
    g_drawPool.addFilledRect(dest, color);
}

void DrawPoolDrawTarget::addTexturedRect(
    const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color, CompositionMode compositionMode)
{
    // Has to come before the draw: the mode holds for the next draw only, and the pool then
    // restores the earlier one.
    if (DrawPool* pool = g_drawPool.getCurrentPool())
        pool->setCompositionMode(compositionMode, true);
    g_drawPool.addTexturedRect(dest, texture, src, color);
}

void DrawPoolDrawTarget::repaintForeground()
{
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}
