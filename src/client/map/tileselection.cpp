// The marks a tile carries for the player's eyes: the selection tint and
// the loot highlight of the server's effect 252.

#include "map.h"
#include "thingcolor.h"
#include "tile.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/things/attachedeffect.h>
#include <client/things/item.h>

#include <algorithm>

namespace {

// The effect id of the server's loot marker, which is no effect.
constexpr uint16_t kLootHighlightEffect = 252;
constexpr Color kSelectionColor{255, 255, 0, 255};

bool isLootHighlightEffect(const AttachedEffectPtr& effect)
{
    if (!effect || effect->getThingId() == 0)
        return false;
    const ThingType* type = g_things.getThingTypePtr(effect->getThingId(), effect->getCategory());
    return type && type->getId() == kLootHighlightEffect;
}

void removeLootHighlightEffects(Item& item)
{
    // The marks are gathered first because detaching inside the loop could change the list it runs
    // over.
    AttachedEffectList marks;
    for (const AttachedEffectPtr& effect : item.getAttachedEffects()) {
        if (isLootHighlightEffect(effect))
            marks.push_back(effect);
    }
    for (const AttachedEffectPtr& effect : marks)
        item.detachEffect(effect);
}

}

void Tile::select(uint8_t selectType)
{
    // Stored before the pick, since updateSelectedThing tints only while a selection type is set.
    // Types other than SelectAny keep the thing chosen earlier and just tint it.
    m_selectType = selectType;
    if (selectType == SelectAny && !m_things.empty())
        updateSelectedThing(SelectAny);
    if (m_selectedThing)
        setThingDrawColor(*m_selectedThing, kSelectionColor);
}

void Tile::unselect()
{
    m_selectType = NoSelection;
    // The thing stays remembered after its colour goes back to white, so a later select can tint
    // it again without a new choice.
    if (m_selectedThing)
        setThingDrawColor(*m_selectedThing, Color::white);
}

void Tile::updateSelectedThing(uint8_t mode)
{
    m_selectedThing = chooseSelectedThing(mode);
    if (m_selectedThing && m_selectType != NoSelection)
        setThingDrawColor(*m_selectedThing, kSelectionColor);
}

// Tries a creature, a common item, a bottom thing and one on top, in that order. SelectAny takes
// the first drawable match of the item groups and falls back on the last thing; other modes filter
// further and can end with null.
ThingPtr Tile::chooseSelectedThing(uint8_t mode) const
{
    const bool any = mode == SelectAny;
    if (ThingPtr creature = getTopCreature(true))
        return creature;
    if (hasFlag(HasCommonItem)) {
        for (const ThingPtr& thing : m_things) {
            if (!thing->isCommon() || !thing->canDraw())
                continue;
            // A thing that looks ignore still qualifies if it can be used or gives light.
            if (any || !thing->isIgnoreLook() || thing->isUsable() || thing->hasLight())
                return thing;
        }
    }
    if (hasFlag(HasOnBottom)) {
        for (auto it = m_things.rbegin(); it != m_things.rend(); ++it) {
            const Thing& thing = **it;
            if (!thing.isOnBottom() || !thing.getThingType() || !thing.canDraw())
                continue;
            if (any || (!thing.isIgnoreLook() && !thing.isFluidContainer()))
                return *it;
        }
    }
    if (hasFlag(HasOnTop)) {
        for (auto it = m_things.rbegin(); it != m_things.rend(); ++it) {
            const Thing& thing = **it;
            // From the back, the first thing that is not a typed on-top thing ends the search,
            // whereas the bottom search steps over what does not fit.
            if (thing.isCreature() || !thing.getThingType() || !thing.isOnTop())
                break;
            if (!thing.canDraw())
                continue;
            if (any || (!thing.isIgnoreLook() && thing.getThingType()->hasLensHelp()))
                return *it;
        }
    }
    return any && !m_things.empty() ? m_things.back() : nullptr;
}

void Tile::updateLootHighlight()
{
    // The isItem test must come first, as it is what makes the cast valid.
    m_hasLootHighlight = std::any_of(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        return thing->isItem() && static_cast<const Item&>(*thing).hasLootHighlight();
    });
    // Makes the next highlight start at its first phase, even if drawLootHighlight never ran while
    // the loot was gone.
    if (!m_hasLootHighlight)
        m_lootAnimationRestart = true;
}

bool Tile::hasLootHighlightEffect() const
{
    return std::any_of(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        if (!thing->isItem())
            return false;
        const AttachedEffectList& effects = thing->getAttachedEffects();
        return std::any_of(effects.begin(), effects.end(), isLootHighlightEffect);
    });
}

// Strips only the attached marker effects; the items' own highlight flags and the tile's cached
// answer stay as they are.
void Map::updateLootHighlightAt(const Position& position)
{
    const TilePtr& tile = getTile(position);
    if (!tile || !tile->hasLootHighlightEffect())
        return;
    for (const ItemPtr& item : tile->getItems())
        removeLootHighlightEffects(*item);
}

void Map::addMagicEffectAt(const Position& position)
{
    const TilePtr tile = getTile(position);
    if (!tile)
        return;
    const std::vector<ItemPtr> items = tile->getItems();
    // A tile that already has a marked item gets no second mark; only its cached answer is
    // refreshed.
    if (std::any_of(items.begin(), items.end(), [](const ItemPtr& item) { return item->hasLootHighlight(); })) {
        tile->updateLootHighlight();
        return;
    }
    if (items.empty())
        return;
    const ItemPtr& highest = items.back();
    // The attached marker goes before the flag is set, so the item does not carry both forms. The
    // tile is updated last because it reads that flag.
    removeLootHighlightEffects(*highest);
    highest->setLootHighlight(true);
    tile->updateLootHighlight();
}

void Map::removeMagicEffectAt(const Position& position)
{
    const TilePtr tile = getTile(position);
    if (!tile)
        return;
    // Goes through all the items, not just the last one, because the item that addMagicEffectAt
    // marked may no longer be the last.
    for (const ItemPtr& item : tile->getItems()) {
        if (!item->hasLootHighlight() && item->getAttachedEffects().empty())
            continue;
        item->setLootHighlight(false);
        removeLootHighlightEffects(*item);
    }
    tile->updateLootHighlight();
}
