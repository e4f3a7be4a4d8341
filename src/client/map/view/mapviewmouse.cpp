// The mouse over a map view: the highlighted tile under it and the cursor
// that tells what a click there would do.

#include "mapview.h"

#include <client/assets/thingtype.h>
#include <client/map/tile.h>
#include <client/things/thing.h>
#include <client/version/gamefeature.h>
#include <client/version/gameversion.h>

#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

// The default actions of thing types.
constexpr uint8_t kDefaultActionLook = 1;
constexpr uint8_t kDefaultActionUse = 2;
constexpr uint8_t kDefaultActionOpen = 3;

using CursorNames = std::initializer_list<std::string_view>;

// The id of the first name the cursor table holds.
std::optional<int> firstCursor(const Mouse& mouse, CursorNames names)
{
    for (const std::string_view name : names) {
        if (const int id = mouse.getCursorId(std::string(name)); id >= 0)
            return id;
    }
    return std::nullopt;
}

// The cursor for what a click on the tile would do, in the order the
// actions take precedence; none when the table names none of them.
std::optional<int> actionCursor(const Mouse& mouse, const Tile& tile)
{
    if (const ThingPtr creature = tile.getTopCreature(true)) {
        if (creature->isMonster()) {
            if (const auto id = firstCursor(mouse, {"attacker", "attack"}))
                return id;
        } else if (creature->isNpc()) {
            if (const auto id = firstCursor(mouse, {"talk"}))
                return id;
        }
    }

    const ThingPtr use = tile.getTopUseThing();
    const ThingType* type = use ? use->getThingType() : nullptr;
    bool lookByDefault = false;
    if (type) {
        const uint8_t action = type->getDefaultAction();
        if (action == kDefaultActionOpen || use->isContainer() || use->isLyingCorpse()) {
            const bool quickLoot = use->isLyingCorpse() &&
                (g_gameVersion.getFeature(Zmb::GameContainerLootTypes) || g_gameVersion.getFeature(Zmb::GameQuickLootActions));
            if (const auto id = quickLoot ? firstCursor(mouse, {"quickloot", "quicklootcursor"}) : firstCursor(mouse, {"open", "containercursor"}))
                return id;
        }
        if (action == kDefaultActionUse || use->isUsable() || use->isMultiUse() || use->isForceUse()) {
            if (const auto id = firstCursor(mouse, {"use", "pointinghand"}))
                return id;
        }
        if (action == kDefaultActionLook) {
            lookByDefault = true;
            if (const auto id = firstCursor(mouse, {"look", "lookcursor"}))
                return id;
        }
    }
    if (!lookByDefault) {
        const ThingPtr look = tile.getTopLookThing();
        const ThingPtr first = tile.getThing(0);
        // The bare ground is walked on, not looked at.
        if (look && !look->isCreature() && !(look == first && first->isGround())) {
            if (const auto id = firstCursor(mouse, {"look", "lookcursor"}))
                return id;
        }
    }
    if (tile.isWalkable(false))
        return firstCursor(mouse, {"walk"});
    return std::nullopt;
}

}

void MapView::highlightTile(const Position& position)
{
    if (!m_drawHighlightTarget)
        return;
    m_highlightedTile = m_shiftHeld ? getTopTile(position) : m_map.getTile(position);
    if (m_highlightedTile)
        m_highlightedTile->select(m_shiftHeld ? Tile::SelectAny : Tile::SelectLook);
}

void MapView::clearHighlightedTile()
{
    if (!m_highlightedTile)
        return;
    m_highlightedTile->unselect();
    m_highlightedTile.reset();
}

void MapView::onMouseMove(const Position& position)
{
    if (m_drawHighlightTarget) {
        if (!m_highlightedTile || m_highlightedTile->getPosition() != position) {
            clearHighlightedTile();
            highlightTile(position);
        }
    } else {
        clearHighlightedTile();
    }
    updateCursor(position);
}

std::optional<int> MapView::getCursorAt(const Position& position) const
{
    if (m_cursorAnimations) {
        if (const TilePtr tile = getTopTile(position)) {
            if (const auto id = actionCursor(m_mouse, *tile))
                return id;
        }
    }
    return firstCursor(m_mouse, {Mouse::kDefaultCursor});
}

void MapView::updateCursor(const Position& position)
{
    // A cursor someone pushed (a drag, a busy state) stays until it is popped.
    if (m_mouse.isCursorChanged())
        return;
    const std::optional<int> cursor = getCursorAt(position);
    if (m_cursorKnown && cursor == m_lastCursor)
        return;
    m_lastCursor = cursor;
    m_cursorKnown = true;
    if (cursor)
        m_window.setMouseCursor(*cursor);
    else
        m_window.restoreMouseCursor();
}

void MapView::resetCursor()
{
    // Without a cursor of the view's own there is nothing to take back.
    if (!std::exchange(m_cursorKnown, false))
        return;
    if (!m_cursorAnimations || m_mouse.isCursorChanged())
        return;
    if (const std::optional<int> cursor = firstCursor(m_mouse, {Mouse::kDefaultCursor}))
        m_window.setMouseCursor(*cursor);
    else
        m_window.restoreMouseCursor();
}
