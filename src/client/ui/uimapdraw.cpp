// A map widget's drawing: its frame in the interface pool, and its share of
// the map, creature-information, light and foreground-map pools, which the
// map view's passes record; with the per-frame update before them.

#include "uimap.h"

#include <client/map/map.h>
#include <client/map/view/mapview.h>
#include <client/things/creature.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/glfunctions.h>

void UIMap::drawSelf(DrawPoolType pool)
{
    // A script's call outside that pool's recording has nothing to draw into.
    if (pool != DrawPoolType::ForegroundUI || g_drawPool.getCurrentType() != pool)
        return;
    UIWidget::drawSelf(pool);
    DrawPool& current = *g_drawPool.getCurrentPool();
    g_drawPool.addBoundingRect(m_mapRect.expanded(1), Color::black);
    // With blending off the transparent fill replaces what the interface
    // drew under the map: the map pool's picture shows through the hole.
    current.addAction([] { g_gl.disable(GL_BLEND); });
    g_drawPool.addFilledRect(m_mapRect, Color::transparent);
    current.setWidgetRect(m_mapRect);
    current.addAction([] { g_gl.enable(GL_BLEND); });
}

void UIMap::draw(DrawPoolType pool)
{
    MapView& view = *m_mapView;
    switch (pool) {
    case DrawPoolType::Map:
        g_drawPool.preDraw(
            pool, [&view] { view.drawFloor(); }, [&view] { view.registerEvents(); }, view.getDestinationRect(), view.getSourceRect(),
            Color::black);
        break;
    case DrawPoolType::CreatureInformation: g_drawPool.preDraw(pool, [&view] { view.drawCreatureInformation(); }); break;
    case DrawPoolType::Light: g_drawPool.preDraw(pool, [&view] { view.drawLights(); }); break;
    case DrawPoolType::ForegroundMap: g_drawPool.preDraw(pool, [&view] { view.drawForeground(g_map.getTexts()); }); break;
    case DrawPoolType::ForegroundUI:
    case DrawPoolType::None: break;
    }
}

void UIMap::updateVisibleTiles()
{
    m_mapView->updateVisibleTiles();
    // The tasks that draw a creature's bars this frame only read them.
    for (const auto& [id, thing] : g_map.getKnownCreatures()) {
        (void)id;
        if (thing && thing->isCreature())
            static_cast<Creature&>(*thing).updateInformationBars();
    }
}

void UIMap::placeAttachedWidgets()
{
    g_map.updateAttachedWidgets(*m_mapView);
}
