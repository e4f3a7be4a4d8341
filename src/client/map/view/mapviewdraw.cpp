// The map view's passes into the map, light and creature-information
// pools: the floors from the lowest drawn up with their fading,
// translucency, missiles and shadow, the crosshair; the lights of the same
// floors; the names and bars over the creatures.

#include "mapview.h"

#include "lightpass.h"
#include "maplightview.h"

#include <client/map/creaturecalls.h>
#include <client/map/tile.h>
#include <client/things/creature.h>
#include <client/things/missile.h>
#include <client/version/gameversion.h>
#include <framework/app/graphicalapplication.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Floors above the first visible one, in the translucent mode: the squares
// near the camera show most of what lies beneath them.
constexpr float kNearTranslucency = 0.16f;
constexpr float kFarTranslucency = 0.7f;
// A floor this far faded in is drawn opaque.
constexpr float kFadeCut = 0.99f;
constexpr uint32_t kDrawThingsOnly = Tile::DrawThings;

uint32_t packedMargins(const AwareRange& range)
{
    // Left takes the lowest byte and bottom the highest, so each margin must fit in eight bits: 8,
    // 6, 9 and 7 for left, top, right and bottom pack to 0x07090608.
    return static_cast<uint32_t>(range.left) | static_cast<uint32_t>(range.top) << 8 | static_cast<uint32_t>(range.right) << 16 |
        static_cast<uint32_t>(range.bottom) << 24;
}

bool isNear(const Position& position, const Position& centre, int range)
{
    // Near means a square with its edges included, not a circle: a range of 1 takes in the 3 by 3
    // squares around the centre. Floors are not compared, so callers pass two positions of the
    // same floor.
    return std::abs(position.x - centre.x) <= range && std::abs(position.y - centre.y) <= range;
}

bool holdsNegativelyDisplacedCreature(Tile& tile)
{
    const CreatureCalls& calls = creatureCalls();
    // The walkers are asked before the flag is tested, so the early return for a tile without
    // HasCreature cannot skip them.
    for (const ThingPtr& creature : tile.getWalkingCreatures()) {
        if (calls.hasNegativeDisplacement(*creature))
            return true;
    }
    if (!tile.hasFlag(Tile::HasCreature))
        return false;
    for (const ThingPtr& thing : tile.getThings()) {
        if (thing->isCreature() && calls.hasNegativeDisplacement(*thing))
            return true;
    }
    return false;
}

}

MapView::FloorFrame MapView::floorFrame(uint8_t z) const
{
    FloorFrame frame;
    // The camera is moved up to floor z so that distances can be taken among that floor's own
    // squares: from floor 7 to floor 5 it moves 2 floors. The centre stays empty in other modes,
    // from the first visible floor down, and when movedUp gives no position; such a floor is drawn
    // without translucency.
    if (m_floorViewMode == FloorViewMode::AllFloorsTransparent && z < m_cachedFirstVisibleFloor) {
        frame.translucencyCentre = VisibleFloors::movedUp(m_currentCamera, m_currentCamera.z - z, g_gameConfig.getMaxZ());
    }
    return frame;
}

bool MapView::isFading() const
{
    // A fade time of 0 switches fading off even in the Fading mode, and drawFloor then asks for no
    // fade levels.
    return m_floorViewMode == FloorViewMode::Fading && m_fading.getFadeTime() != 0;
}

Point MapView::pixelPoint(const Position& position) const
{
    return LightPass::framePoint(position, m_currentCamera, m_geometry.virtualCenter, m_geometry.tileSize);
}

void MapView::expireEffects()
{
    // The counter has to be an int: with m_floorMin at 0 the loop ends when z reaches -1, where a
    // uint8_t would wrap to 255 and go on.
    for (int z = m_floorMax; z >= m_floorMin; --z) {
        for (Tile* tile : m_tiles.floors[static_cast<size_t>(z)].visibleTiles)
            tile->removeExpiredEffects();
        m_map.removeExpiredMissiles(static_cast<uint8_t>(z));
    }
}

void MapView::drawFloor()
{
    DrawPool* pool = g_drawPool.getCurrentPool();
    if (!pool)
        return;
    const bool fading = isFading();
    const bool layersWithDisplacement = g_gameVersion.getFeature(Zmb::GameSignedDisplacement);
    for (int z = m_floorMax; z >= m_floorMin; --z) {
        const auto floorZ = static_cast<uint8_t>(z);
        if (fading) {
            const float level = getFadeLevel(floorZ);
            // This floor and every floor above it are gone.
            if (level == 0.0f)
                break;
            if (level < kFadeCut)
                pool->setOpacity(level);
        }
        const FloorFrame frame = floorFrame(floorZ);
        // Both ways of drawing a floor read m_drawBatch, and the batched one m_floorHasWalkers
        // too, so the collecting comes first.
        collectDrawableTiles(floorZ);
        // One such creature anywhere in the batch switches the whole floor to layers, where a
        // neighbour's ground cannot be drawn over it.
        const bool layered = layersWithDisplacement && std::any_of(m_drawBatch.begin(), m_drawBatch.end(), [](const DrawnTile& drawn) {
            return holdsNegativelyDisplacedCreature(*drawn.tile);
        });
        if (layered)
            drawFloorInLayers(frame, *pool);
        else
            drawFloorInBatches(frame, *pool);

        // Missiles follow the floor's tiles and get no light view here; drawLights goes over them
        // again for their light. On a translucent floor they are drawn opaque, as drawTranslucent
        // has put the opacity back to 1.
        for (const MissilePtr& missile : m_map.getFloorMissiles(floorZ))
            missile->draw(pixelPoint(missile->getPosition()), true, nullptr);

        // With the camera on floor 7 this runs once floor 8 is drawn: the deeper floors are
        // already down and darken with it, while floor 7 and those above come later and keep their
        // brightness.
        if (m_shadowFloorIntensity > 0.0f && z == m_currentCamera.z + 1) {
            pool->setDrawOrder(DrawOrder::Fifth);
            pool->setOpacity(m_shadowFloorIntensity, true);
            g_drawPool.addFilledRect(m_geometry.frameRect, Color::black);
            pool->setDrawOrder(DrawOrder::First);
        }
        // A floor at or past kFadeCut sets no opacity of its own, so without this reset it would
        // take over the level of the floor below it.
        if (fading)
            pool->setOpacity(1.0f);
        // Draw orders sort within one floor only.
        pool->flush();
    }
    // The batch holds plain tile pointers, so it is emptied at the end of the pass and not kept
    // for the next frame.
    m_drawBatch.clear();
    drawCrosshair();
}

void MapView::collectDrawableTiles(uint8_t z)
{
    m_drawBatch.clear();
    m_floorHasWalkers = false;
    const uint32_t margins = packedMargins(m_viewRange);
    for (Tile* tile : m_tiles.floors[z].visibleTiles) {
        // Walkers are noted before the range test drops a tile, because even a tile that is not
        // drawn can be the north-east neighbour of one that is.
        m_floorHasWalkers = m_floorHasWalkers || !tile->getWalkingCreatures().empty();
        uint32_t flags = kDrawThingsOnly;
        if (!m_ignoreViewRange && !tile->isDrawableAt(flags, m_currentCamera, margins))
            continue;
        m_drawBatch.push_back({tile, flags});
    }
}

float MapView::translucencyOf(const FloorFrame& frame, const Tile& tile) const
{
    // The centre must be set, which drawTranslucent checks before it calls this.
    return isNear(tile.getPosition(), *frame.translucencyCentre, g_gameConfig.getTransparentFloorViewRange()) ? kNearTranslucency
                                                                                                              : kFarTranslucency;
}

template<typename Draw>
void MapView::drawTranslucent(const FloorFrame& frame, DrawPool& pool, const Tile& tile, Draw draw) const
{
    // Without a centre the opacity is left untouched. That keeps the level drawFloor has set for a
    // fading floor, since fading and translucency belong to different view modes and never meet on
    // one floor.
    if (!frame.translucencyCentre) {
        draw();
        return;
    }
    pool.setOpacity(translucencyOf(frame, tile));
    draw();
    pool.setOpacity(1.0f);
}

// Goes over the batch three times, for grounds, for common items with loot highlights, and for
// creatures with top things, so that each layer is complete across the floor before the next
// begins. Translucency is set and reset for each tile in every pass.
void MapView::drawFloorInLayers(const FloorFrame& frame, DrawPool& pool)
{
    // NOTE: no light view: the light pass adds the lights, on its own task.
    for (const DrawnTile& drawn : m_drawBatch) {
        Tile& tile = *drawn.tile;
        drawTranslucent(frame, pool, tile, [&] { tile.drawGround(pixelPoint(tile.getPosition()), nullptr, true); });
    }
    for (const DrawnTile& drawn : m_drawBatch) {
        Tile& tile = *drawn.tile;
        drawTranslucent(frame, pool, tile, [&] {
            const Point point = pixelPoint(tile.getPosition());
            tile.drawCommonItems(point, drawn.flags, nullptr, true);
            if ((drawn.flags & Tile::DrawLights) == 0)
                tile.drawLootHighlight(point, tile.getDrawElevation(), nullptr);
        });
    }
    for (const DrawnTile& drawn : m_drawBatch) {
        Tile& tile = *drawn.tile;
        drawTranslucent(frame, pool, tile, [&] {
            const Point point = pixelPoint(tile.getPosition());
            // A tile with a fill skips its creatures but still draws its top things.
            if (!tile.hasFill())
                tile.drawCreatures(point, drawn.flags, true, tile.getDrawElevation(), nullptr);
            tile.drawTop(point, drawn.flags, nullptr, true);
        });
    }
}

void MapView::drawFloorInBatches(const FloorFrame& frame, DrawPool& pool)
{
    // A tile waits while its north-east neighbour has creatures walking
    // over it, so that it is drawn over their steps: the batch runs from
    // the last tile back.
    size_t batchStart = 0;
    // Draws the waiting tiles up to end, last one first. If tile 0 has to wait and tile 1 does
    // not, flush(2) draws tile 1 and then tile 0, and the next batch starts at 2.
    const auto flush = [&](size_t end) {
        for (size_t i = end; i > batchStart; --i) {
            Tile& tile = *m_drawBatch[i - 1].tile;
            drawTranslucent(frame, pool, tile, [&] { tile.draw(pixelPoint(tile.getPosition()), m_drawBatch[i - 1].flags); });
        }
        batchStart = end;
    };
    for (size_t i = 0; i < m_drawBatch.size(); ++i) {
        const Position position = m_drawBatch[i].tile->getPosition();
        // This cheap test spares most of the map lookup work on floors without walkers; a false
        // answer must be certain, while a true one is checked against the neighbour itself.
        if (!mayHaveWalkersNorthEast(position)) {
            flush(i + 1);
            continue;
        }
        const TilePtr& neighbour = m_map.getTile(Position(position.x + 1, position.y - 1, position.z));
        if (!neighbour || neighbour->getWalkingCreatures().empty())
            flush(i + 1);
    }
    // Tiles still waiting at the end of the list are drawn here; if none are, the batch is empty
    // and nothing happens.
    flush(m_drawBatch.size());
}

bool MapView::mayHaveWalkersNorthEast(const Position& position) const
{
    if (m_floorHasWalkers)
        return true;
    // Every tile with walkers inside the collected area is in the floor's
    // list: only a neighbour beyond its top row or right column may have
    // some. Near the map's edge, where a floor's squares may not move up,
    // the neighbour is looked up.
    const int floors = m_currentCamera.z - position.z;
    // Column and row are the tile's place in the drawn frame, moved one square for each floor from
    // the camera. With the camera at 100, 100, 7 and the virtual centre at 8, 6, the position 103,
    // 95, 6 gives column 10 and row 0, so its neighbour lies above the top row.
    const int column = position.x - floors - m_currentCamera.x + m_geometry.virtualCenter.x;
    const int row = position.y - floors - m_currentCamera.y + m_geometry.virtualCenter.y;
    const int edge = g_gameConfig.getMaxZ() + 1;
    const bool nearMapEdge =
        position.x < edge || position.y < edge || position.x > VisibleTiles::kMapEdge - edge || position.y > VisibleTiles::kMapEdge - edge;
    return nearMapEdge || row < 1 || column < 0 || column + 1 >= m_geometry.drawDimension.width;
}

void MapView::drawCrosshair()
{
    const float density = m_window.getDisplayDensity();
    const Point mouse = m_window.getMousePosition();
    // The mouse position is scaled by the display density before it is compared with the widget's
    // rectangle: 100, 50 at a density of 1.5 becomes 150, 75.
    const Point point(static_cast<int>(static_cast<float>(mouse.x) * density), static_cast<int>(static_cast<float>(mouse.y) * density));
    if (m_rectDimension.contains(point)) {
        if (m_crosshairTexture && m_mousePosition.isValid()) {
            const Point square = pixelPoint(m_mousePosition);
            const int size = m_geometry.tileSize;
            g_drawPool.addTexturedRect(
                Rect(square, Size(size, size)), m_crosshairTexture, Rect(Point(0, 0), m_crosshairTexture->getSize()), Color::white);
        }
    } else if (m_highlightedTile) {
        // Once the pointer is off the widget, the remembered square goes together with the
        // highlight, so no crosshair shows at the old square when the pointer returns.
        m_mousePosition = Position();
        clearHighlightedTile();
    }
}

void MapView::drawLights()
{
    // The frame is filled from the same camera, floor range and view mode that drawFloor uses, so
    // the lights match the floors drawn.
    LightPass::Frame frame;
    frame.camera = m_currentCamera;
    frame.virtualCenter = m_geometry.virtualCenter;
    frame.tileSize = m_geometry.tileSize;
    frame.floorMin = m_floorMin;
    frame.floorMax = m_floorMax;
    frame.firstVisibleFloor = m_cachedFirstVisibleFloor;
    frame.maxZ = g_gameConfig.getMaxZ();
    frame.transparentFloorViewRange = g_gameConfig.getTransparentFloorViewRange();
    frame.fading = isFading();
    frame.disappearing = m_fading.getState() == FloorFading::State::Disappearing;
    frame.allFloorsTransparent = m_floorViewMode == FloorViewMode::AllFloorsTransparent;

    MapLightView& lightView = *m_lightView;
    // With an empty floor range the light pass is not run, and the light view is cleared before it
    // is drawn below.
    if (m_floorMin > m_floorMax) {
        lightView.clear();
    } else {
        LightPass::run(
            frame, m_tiles.floors, [this](uint8_t z) { return getFadeLevel(z); },
            [&lightView](Tile* tile, const Point& point) { tile->drawLights(point, &lightView); },
            [this, &lightView](uint8_t z) {
                for (const MissilePtr& missile : m_map.getFloorMissiles(z))
                    missile->draw(pixelPoint(missile->getPosition()), false, &lightView);
            },
            lightView, g_drawPool.getCurrentPool());
    }
    lightView.draw(m_rectDimension, m_sourceRect);
}

uint8_t MapView::informationTestFloor(bool& nearCameraUncovered) const
{
    nearCameraUncovered = false;
    // In this mode floors above the first visible one are drawn too, so cover is tested from the
    // topmost drawn floor. The flag tells the caller to lift that cover near the camera, where
    // those floors are at their most translucent. If the camera cannot be moved up that far, the
    // usual floor is used.
    if (m_floorViewMode == FloorViewMode::AllFloorsTransparent &&
        VisibleFloors::movedUp(m_currentCamera, m_currentCamera.z - m_floorMin, g_gameConfig.getMaxZ())) {
        nearCameraUncovered = true;
        return m_floorMin;
    }
    return m_cachedFirstVisibleFloor;
}

int MapView::getInformationFlags(const Creature& creature) const
{
    int flags = 1;
    if (m_drawHealthBars)
        flags |= Creature::InformationHealthBar;
    if (m_drawNames)
        flags |= Creature::InformationName;
    if (creature.isLocalPlayer()) {
        // The local player's own switches replace the general ones in both directions: with
        // m_drawHealthBars on and m_drawPlayerBars off, the bit set above is cleared again.
        flags = m_drawPlayerBars ? flags | Creature::InformationHealthBar : flags & ~Creature::InformationHealthBar;
        flags = m_drawPlayerNames ? flags | Creature::InformationName : flags & ~Creature::InformationName;
        if (m_drawHarmony)
            flags |= Creature::InformationHarmonyBar;
        if (m_drawManaBar)
            flags |= Creature::InformationManaBar;
        return flags;
    }
    // A party member's mana.
    if (creature.isPlayer() && m_drawPartyManaBar && creature.getShield() >= 3 && creature.getShield() <= 10)
        return flags | Creature::InformationManaBar;
    return flags;
}

void MapView::drawCreatureInformation()
{
    if (DrawPool* pool = g_drawPool.getCurrentPool())
        pool->setScaleFactor(g_app.getDisplaySettings().getCreatureInformationScale());
    bool nearCameraUncovered = false;
    const uint8_t testFloor = informationTestFloor(nearCameraUncovered);
    const int nearRange = g_gameConfig.getTransparentFloorViewRange();
    const Creature::InformationGeometry geometry{
        m_rectDimension, m_drawOffset, m_horizontalScale, m_verticalScale, m_geometry.scaleFactor, true};

    for (const auto& [id, thing] : m_map.getKnownCreatures()) {
        (void)id;
        if (!thing || !thing->isCreature())
            continue;
        const Position position = thing->getPosition();
        const TilePtr& tile = m_map.getTile(position);
        // Creatures on other floors, out of range or on a position without a tile get no
        // information drawn, and their covered state is left as it was.
        if (!tile || position.z != m_currentCamera.z || !isInRange(position))
            continue;
        auto& creature = static_cast<Creature&>(*thing);
        bool covered = tile->isCovered(static_cast<int8_t>(testFloor));
        if (covered && nearCameraUncovered && isNear(position, m_currentCamera, nearRange))
            covered = false;
        if (covered != creature.isCovered()) {
            // The state is changed by an event and not during drawing, so drawInformation below
            // may still see the old one. The captured shared pointer keeps the creature alive
            // until the event has run.
            g_dispatcher.addEvent([creature = std::static_pointer_cast<Creature>(thing), covered] { creature->setCovered(covered); });
        }
        creature.drawInformation(geometry, pixelPoint(position), getInformationFlags(creature));
    }
}
