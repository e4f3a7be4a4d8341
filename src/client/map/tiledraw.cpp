// The drawing of a tile into the draw pool the calling thread records: the
// passes the map view runs over a floor's tiles, and the whole tile in one
// call for the batched drawing.

#include "creaturecalls.h"
#include "tile.h"

#include <client/assets/thingtype.h>
#include <client/things/effect.h>
#include <client/things/sessionstate.h>
#include <client/version/gameversion.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>

namespace {

// Below this frame rate an optimising application draws effects over
// everything else of the floor.
constexpr uint16_t kEffectsOnTopBelowFps = 58;

// True just for a mask that is exactly DrawLights. A mask with further bits goes through the
// ordinary drawing, which hands the light view to draw().
bool isLightPass(uint32_t drawMask)
{
    return drawMask == Tile::DrawLights;
}

uint32_t thingsBit(uint32_t drawMask)
{
    return drawMask & Tile::DrawThings;
}

float poolScale()
{
    // Without a current pool the scale is 1, so offsets stay in unscaled pixels.
    const DrawPool* pool = g_drawPool.getCurrentPool();
    return pool ? pool->getScaleFactor() : 1.0f;
}

void setDrawOrder(DrawOrder order)
{
    if (DrawPool* pool = g_drawPool.getCurrentPool())
        pool->setDrawOrder(order);
}

Point raised(const Point& dest, int elevation)
{
    // The product is cut to whole pixels after scaling: an elevation of 5 at scale 0.5 moves the
    // point 2 pixels left and 2 up.
    const int offset = static_cast<int>(static_cast<float>(elevation) * poolScale());
    return {dest.x - offset, dest.y - offset};
}

bool areEffectsOnTop()
{
    if (g_app.isDrawingEffectsOnTop())
        return true;
    const uint16_t fps = g_app.getFps();
    // With a limit of 60, a rate of 57 puts effects on top and 58 does not. A rate above the limit
    // never counts as slow, so a limit of 30 with 31 measured answers false.
    return g_app.isOptimized() && fps <= g_app.getMaxFps() && fps < kEffectsOnTopBelowFps;
}

// Plain floor sprites and their borders get command lists of their own.
DrawOrder drawOrderOf(const Thing& thing)
{
    if (thing.isSingleGround())
        return DrawOrder::First;
    if (thing.isSingleGroundBorder())
        return DrawOrder::Second;
    if (thing.isEffect() && areEffectsOnTop())
        return DrawOrder::Fourth;
    return DrawOrder::Third;
}

// A ground of one square drawn where it stands.
bool isFullGroundSprite(const Thing& thing)
{
    const ThingType* type = thing.getThingType();
    return !thing.isCreature() && type && type->isGround() && type->getWidth() == 1 && type->getHeight() == 1 && !type->hasDisplacement();
}

bool isStillDying(const Thing& creature)
{
    // The comparison is strict: a creature whose age equals kDeathAnimationMillis is already done.
    return g_clock.millis() - creatureCalls().getDeathTime(creature) < Tile::kDeathAnimationMillis;
}

bool isLive(const Effect& effect)
{
    return effect.getStartTimer().ticksElapsed() < effect.getDuration();
}

// The leading run of grounds, borders and (when they count) on-bottom
// things.
size_t groundLayerEnd(const ThingList& things, bool withOnBottom)
{
    // The result is one past the last thing of the run. For ground, border, wall, item it is 3
    // when on-bottom things count and 2 when they don't; an empty stack gives 0.
    size_t end = 0;
    while (end < things.size()) {
        const Thing& thing = *things[end];
        if (!thing.isGround() && !thing.isGroundBorder() && !(withOnBottom && thing.isOnBottom()))
            break;
        ++end;
    }
    return end;
}

// A creature stepping diagonally towards the bottom-left or the top-right
// whose step ends on another tile: the tile draws it before its walls, so
// that they stand over it.
bool stepsAcrossDiagonally(const Thing& creature, const Position& tilePosition)
{
    const Zmb::Direction direction = creatureCalls().getDirection(creature);
    return (direction == Zmb::NorthEast || direction == Zmb::SouthWest) && creatureCalls().getStepDestination(creature) != tilePosition;
}

}

// Draws one thing on top of what is already piled up. The elevation is read before the thing adds
// its own, so a thing is raised by those under it and not by itself. A light pass returns early
// and leaves the elevation as it was.
void Tile::drawThing(const ThingPtr& thing, const Point& dest, uint32_t drawMask, uint8_t& elevation, LightView* lightView)
{
    const Point point = raised(dest, elevation);
    if (isLightPass(drawMask)) {
        thing->drawLight(point, lightView);
        return;
    }
    setDrawOrder(drawOrderOf(*thing));
    thing->draw(point, thingsBit(drawMask) != 0, lightView);
    // The sum is formed as an int and capped before it goes back into eight bits: with a maximum
    // of 24, 20 plus 8 gives 24.
    if (const ThingType* type = thing->getThingType(); type && type->hasElevation())
        elevation = static_cast<uint8_t>(std::min<int>(g_gameConfig.getMaxElevation(), elevation + type->getElevation()));
    // Back to the first order, so that whatever is drawn next without choosing an order does not
    // inherit this thing's.
    setDrawOrder(DrawOrder::First);
}

void Tile::drawFill(const Point& dest) const
{
    const int size = g_gameConfig.getSpriteSize();
    // The second corner is the last pixel inside the square, hence the minus one: size 32 at (0,
    // 0) ends at (31, 31).
    g_drawPool.addFilledRect(Rect(dest, Point(dest.x + size - 1, dest.y + size - 1)), m_fillColor);
}

void Tile::drawGround(const Point& dest, LightView* lightView, bool layered)
{
    // The later passes add to this member, so drawGround has to run before drawCommonItems and
    // drawTop. It is reset ahead of the fill check, which leaves a filled tile at zero.
    m_drawElevation = 0;
    if (hasFill()) {
        drawFill(dest);
        return;
    }
    // Walls stay with the items when they are drawn in layers.
    const bool withOnBottom = !layered && !g_gameVersion.getFeature(Zmb::GameOnBottomWithItems);
    const size_t end = groundLayerEnd(m_things, withOnBottom);
    for (size_t i = 0; i < end; ++i) {
        const ThingPtr& thing = m_things[i];
        // The layered ground pass takes just the plain one-square grounds; drawCommonItems draws
        // the rest of the run with the opposite test, so nothing is drawn twice or lost between
        // them.
        if (layered && !isFullGroundSprite(*thing))
            continue;
        drawThing(thing, dest, DrawThings, m_drawElevation, lightView);
    }
}

void Tile::drawCommonItems(const Point& dest, uint32_t drawMask, LightView* lightView, bool layered)
{
    if (hasFill())
        return;
    const size_t layerEnd = groundLayerEnd(m_things, true);
    if (layered) {
        uint8_t elevation = 0;
        for (size_t i = 0; i < layerEnd; ++i) {
            if (!isFullGroundSprite(*m_things[i]))
                drawThing(m_things[i], dest, drawMask, elevation, lightView);
        }
        // The pile below and the later drawTop stand on the height of this run, which was counted
        // from zero.
        m_drawElevation = elevation;
    } else if (g_gameVersion.getFeature(Zmb::GameOnBottomWithItems)) {
        // Picks up where drawGround stopped under this feature: for ground, border, wall it drew
        // the first two, and the wall is drawn here.
        const auto firstOnBottom = std::find_if(m_things.begin(), m_things.begin() + static_cast<std::ptrdiff_t>(layerEnd),
            [](const ThingPtr& thing) { return thing->isOnBottom(); });
        for (auto it = firstOnBottom; it != m_things.begin() + static_cast<std::ptrdiff_t>(layerEnd); ++it)
            drawThing(*it, dest, drawMask, m_drawElevation, lightView);
    }
    // The stack holds the pile top first: drawn from the bottom up.
    for (auto it = m_things.rbegin(); it != m_things.rend(); ++it) {
        // Common items fill the end of the stack, so the first other thing met from the back ends
        // the pile.
        if (!(*it)->isCommon())
            break;
        drawThing(*it, dest, drawMask, m_drawElevation, lightView);
    }
}

// Draws the walkers whose diagonal test matches the flag. A tile calls this with true before its
// creatures pass and drawCreatures calls it with false, so the two calls split the list without
// overlap.
void Tile::drawWalkingCreatures(const Point& dest, uint32_t drawMask, LightView* lightView, bool acrossDiagonally) const
{
    const float scale = poolScale();
    const int spriteSize = g_gameConfig.getSpriteSize();
    setDrawOrder(DrawOrder::Third);
    for (const ThingPtr& creature : m_walkingCreatures) {
        if (stepsAcrossDiagonally(*creature, m_position) != acrossDiagonally)
            continue;
        const Position position = creature->getPosition();
        const int elevation = creatureCalls().getDrawElevation(*creature);
        // The creature's own position may be another tile than this one. One square to the east
        // with sprite size 32, elevation 8 and scale 0.5, it lands (32 - 8) x 0.5 = 12 pixels
        // right and 4 up.
        const Point point(dest.x + static_cast<int>(static_cast<float>((position.x - m_position.x) * spriteSize - elevation) * scale),
            dest.y + static_cast<int>(static_cast<float>((position.y - m_position.y) * spriteSize - elevation) * scale));
        if (isLightPass(drawMask))
            creature->drawLight(point, lightView);
        else
            creature->draw(point, thingsBit(drawMask) != 0, nullptr);
    }
    setDrawOrder(DrawOrder::First);
}

void Tile::drawCreatures(const Point& dest, uint32_t drawMask, bool forced, uint8_t elevation, LightView* lightView)
{
    // A tile that does not draw its own top is skipped here; the tile with the large corpse draws
    // these creatures later by calling with forced set.
    if (!forced && !m_drawsOwnTop)
        return;
    bool localPlayerDrawn = false;
    if (hasFlag(HasCreature)) {
        for (const ThingPtr& thing : m_things) {
            if (!thing->isCreature() || creatureCalls().isWalking(*thing))
                continue;
            if (thing->isLocalPlayer()) {
                // A local player whose step the client predicted is drawn
                // where it went.
                if (thing->getPosition() != m_position)
                    continue;
                localPlayerDrawn = true;
            }
            drawThing(thing, dest, drawMask, elevation, lightView);
        }
    }
    drawWalkingCreatures(dest, drawMask, lightView, false);

    const ThingPtr& localPlayer = g_sessionState.getLocalPlayer();
    // Covers a local player who stands here by position but was not drawn from this tile's stack,
    // such as after a predicted step. The flag keeps the player from being drawn twice.
    if (!localPlayerDrawn && localPlayer && !creatureCalls().isWalking(*localPlayer) && localPlayer->getPosition() == m_position)
        drawThing(localPlayer, dest, drawMask, elevation, lightView);

    // The light pass reads the list from its own thread at once: the list
    // is pruned on the logic thread, when a creature dies here.
    for (const ThingPtr& creature : m_dyingCreatures) {
        if (!isStillDying(*creature))
            continue;
        if (isLightPass(drawMask))
            creature->drawLight(dest, lightView);
        else
            creature->draw(dest, thingsBit(drawMask) != 0, nullptr);
    }
}

void Tile::drawTop(const Point& dest, uint32_t drawMask, LightView* lightView, bool forced)
{
    if (hasFill() || (!forced && !m_drawsOwnTop))
        return;
    for (const EffectPtr& effect : getEffects()) {
        // The narrowed mask is never a light pass, so effects go through draw() even when the
        // caller asks for lights alone.
        if (isLive(*effect))
            drawThing(effect, dest, thingsBit(drawMask), m_drawElevation, lightView);
    }
    if (hasFlag(HasOnTop)) {
        for (const ThingPtr& thing : m_things) {
            if (!thing->isOnTop())
                continue;
            // On-top things stand over the whole pile, not on it.
            if (isLightPass(drawMask))
                thing->drawLight(raised(dest, m_drawElevation), lightView);
            else
                thing->draw(dest, thingsBit(drawMask) != 0, lightView);
        }
    }
    drawAttachedEffect(dest, dest, lightView, true);
    drawAttachedParticlesEffect(dest);
}

// The top pass for drawInOneGo: it counts elevation from zero instead of using m_drawElevation,
// and leaves attached effects to the caller.
void Tile::drawTopSimple(const Point& dest, uint32_t drawMask, bool forced)
{
    if (!forced && !m_drawsOwnTop)
        return;
    uint8_t elevation = 0;
    for (const EffectPtr& effect : getEffects()) {
        if (isLive(*effect))
            drawThing(effect, dest, thingsBit(drawMask), elevation, nullptr);
    }
    if (!hasFlag(HasOnTop))
        return;
    for (const ThingPtr& thing : m_things) {
        if (thing->isOnTop())
            drawThing(thing, dest, thingsBit(drawMask), elevation, nullptr);
    }
}

void Tile::draw(const Point& dest, uint32_t drawMask)
{
    // Kept even for a filled tile: a corpse tile drawn later uses it to draw this tile's creatures
    // and top in the right place.
    m_lastDrawDest = dest;
    if (hasFill()) {
        drawFill(dest);
        return;
    }
    // One go needs both features to be off; either one alone selects the passes.
    if (!g_gameVersion.getFeature(Zmb::GameSignedDisplacement) && !g_gameVersion.getFeature(Zmb::GameOnBottomWithItems))
        drawInOneGo(dest, drawMask);
    else
        drawByPasses(dest, drawMask);
}

void Tile::drawInOneGo(const Point& dest, uint32_t drawMask)
{
    uint8_t elevation = 0;
    // Walls and the like go over the creatures that step across the tile
    // diagonally.
    ThingList blocking;
    const size_t layerEnd = groundLayerEnd(m_things, true);
    for (size_t i = 0; i < layerEnd; ++i) {
        const ThingPtr& thing = m_things[i];
        const ThingType* type = thing->getThingType();
        if (type && type->isNotWalkable())
            blocking.push_back(thing);
        else
            drawThing(thing, dest, drawMask, elevation, nullptr);
    }
    drawAttachedEffect(dest, dest, nullptr, false);
    if (hasFlag(HasCommonItem)) {
        for (auto it = m_things.rbegin(); it != m_things.rend(); ++it) {
            if ((*it)->isCommon())
                drawThing(*it, dest, drawMask, elevation, nullptr);
        }
    }
    // Any mask that includes lights leaves the highlight out, not just a pure light pass.
    if ((drawMask & DrawLights) == 0 && m_hasLootHighlight)
        drawLootHighlight(dest, elevation, nullptr);
    drawWalkingCreatures(dest, drawMask, nullptr, true);
    // The blocking things come after the pile, so they are raised by the items drawn before them.
    for (const ThingPtr& thing : blocking)
        drawThing(thing, dest, drawMask, elevation, nullptr);
    for (const TilePtr& neighbour : getNeighbourTiles()) {
        neighbour->drawCreatures(neighbour->m_lastDrawDest, drawMask, true, elevation, nullptr);
        neighbour->drawTopSimple(neighbour->m_lastDrawDest, drawMask, true);
    }
    drawCreatures(dest, drawMask, false, elevation, nullptr);
    drawTopSimple(dest, drawMask, false);
    drawAttachedEffect(dest, dest, nullptr, true);
    drawAttachedParticlesEffect(dest);
}

// Draws the tile through the shared passes, which hand the height on in m_drawElevation; their
// order therefore matters. Neighbours under a large corpse come after this tile's items, so that
// their creatures stand over the corpse.
void Tile::drawByPasses(const Point& dest, uint32_t drawMask)
{
    drawGround(dest, nullptr, false);
    drawCommonItems(dest, drawMask, nullptr, false);
    drawAttachedEffect(dest, dest, nullptr, false);
    if ((drawMask & DrawLights) == 0 && m_hasLootHighlight)
        drawLootHighlight(dest, m_drawElevation, nullptr);
    drawWalkingCreatures(dest, drawMask, nullptr, true);
    for (const TilePtr& neighbour : getNeighbourTiles()) {
        if (neighbour->hasFill())
            continue;
        // The neighbour's creatures use the height and place left by its own drawing, so it has to
        // be drawn before this tile.
        neighbour->drawCreatures(neighbour->m_lastDrawDest, drawMask, true, neighbour->m_drawElevation, nullptr);
        neighbour->drawTop(neighbour->m_lastDrawDest, drawMask, nullptr, true);
    }
    if (m_drawsOwnTop)
        drawCreatures(dest, drawMask, true, m_drawElevation, nullptr);
    drawTop(dest, drawMask, nullptr, false);
}

void Tile::pruneDyingCreatures()
{
    // The same test as in drawCreatures, so a creature leaves the list only once it is no longer
    // drawn.
    std::erase_if(m_dyingCreatures, [](const ThingPtr& creature) { return !isStillDying(*creature); });
}
