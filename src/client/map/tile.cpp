/*
 * Keeps a tile's stack in order and brings everything derived from it up to date after each
 * change. addThing picks an index, inserts, trims an overfull stack and renumbers it; removeThing
 * erases and then recounts the flags from what remains. Both take the selection tint off before
 * touching the stack and choose the selected thing again afterwards, and both tell the thing and
 * the scripts only once the stack is consistent. The queries further down lean on the flag word
 * and on the first and last creature index, so code that changes m_things must refresh these as
 * well.
 */
#include "tile.h"

#include "creaturecalls.h"
#include "thingcolor.h"
#include "tiletextlist.h"

#include <client/assets/thingtype.h>
#include <client/things/effect.h>
#include <client/things/item.h>
#include <client/things/sessionstate.h>
#include <client/version/gameversion.h>
#include <framework/core/clock.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>

namespace {

constexpr int kPlaceAfterEquals = -2;
constexpr int kPlaceByPriority = 255;
// A thing off every tile.
constexpr int8_t kNoStackPos = static_cast<int8_t>(255);
constexpr int kCreaturePriority = 4;
// From this client version a creature goes after the creatures already on
// the tile.
constexpr uint16_t kCreaturesAfterEqualsVersion = 854;

// getEffects returns a reference, so a tile without an effect list needs an empty one that
// outlives the call.
const std::vector<EffectPtr> kNoEffects;

int elevationOf(const Thing& thing)
{
    const ThingType* type = thing.getThingType();
    return type && type->hasElevation() ? type->getElevation() : 0;
}

}

Tile::Tile(const Position& position) : m_position(position) {}

Tile::~Tile() = default;

void Tile::addThing(const ThingPtr& thing, int stackPos)
{
    if (!thing)
        return;
    if (thing->isEffect()) {
        addEffect(std::static_pointer_cast<Effect>(thing));
        return;
    }

    const size_t countBefore = m_things.size();
    const size_t index = placementIndex(thing, stackPos);
    resetSelectionColor();
    m_things.insert(m_things.begin() + static_cast<std::ptrdiff_t>(index), thing);
    // The indices must move before applyThingFlags and the overflow removal, while they still
    // describe the stack as it was before the insertion.
    shiftCreatureIndices(index, thing->isCreature());
    applyThingFlags(thing);

    // The stack holds max-things + 1; the thing pushed past that goes.
    const size_t maxThings = g_gameConfig.getMaxThings();
    // With a limit of 10, a stack of 11 grows to 12 here, and the thing at index 10 is removed to
    // bring it back to 11. That removal runs in full, callbacks included, before the added thing
    // is announced.
    if (countBefore > maxThings)
        removeThing(m_things[maxThings]);
    writeStackPositions();

    // NOTE: the overflow may have taken the added thing itself (added at or
    // past the limit); it was never on the tile as far as anyone can tell.
    const int realIndex = getThingStackPos(thing);
    if (realIndex < 0)
        return;
    thing->setPosition(m_position);
    thing->setStackPos(static_cast<int8_t>(realIndex));
    thing->onAppear();

    // The sum is capped before it is narrowed to a byte: with a maximum of 24, 20 + 8 is stored as
    // 24.
    if (const int elevation = elevationOf(*thing); elevation > 0)
        m_drawElevation = static_cast<uint8_t>(std::min<int>(g_gameConfig.getMaxElevation(), m_drawElevation + elevation));
    updateSelectedThing();
    updateLootHighlight();
    callThingCallback("onAddThing", thing);
}

size_t Tile::placementIndex(const ThingPtr& thing, int stackPos) const
{
    const size_t count = m_things.size();
    // Server stack positions are any int: every one lands in the stack or
    // in the placement rule.
    if (stackPos >= 0 && stackPos != kPlaceByPriority)
        return std::min(static_cast<size_t>(stackPos), count);

    const int priority = thing->getStackPriority();
    // Take priorities 0, 4, 4, 5 in the stack. A new creature (4) goes to index 3 from version 854
    // on, after its equals, and to index 1 before that. A thing of priority 5 goes to index 3,
    // ahead of the older one, which keeps the newest first; with -2 it goes to index 4.
    const bool afterEquals = stackPos == kPlaceAfterEquals || priority < kCreaturePriority ||
        (priority == kCreaturePriority && g_gameVersion.getClientVersion() >= kCreaturesAfterEqualsVersion);
    for (size_t i = 0; i < count; ++i) {
        const int other = m_things[i]->getStackPriority();
        if (afterEquals ? other > priority : other >= priority)
            return i;
    }
    return count;
}

// With creatures at 2 to 3, an item inserted at 1 moves the range to 3 to 4. A creature inserted
// at 2 first shifts it to 3 to 4 and then pulls the first index back to 2. An index of -1 means no
// creature and is never shifted.
void Tile::shiftCreatureIndices(size_t insertedAt, bool isCreature)
{
    const auto at = static_cast<int16_t>(insertedAt);
    if (m_firstCreatureIndex != -1 && at <= m_firstCreatureIndex)
        ++m_firstCreatureIndex;
    if (m_lastCreatureIndex != -1 && at <= m_lastCreatureIndex)
        ++m_lastCreatureIndex;
    if (!isCreature)
        return;
    if (m_firstCreatureIndex == -1 || m_firstCreatureIndex > at)
        m_firstCreatureIndex = at;
    if (m_lastCreatureIndex < at)
        m_lastCreatureIndex = at;
}

// The pointer is taken by value because addThing and clean pass elements of m_things itself; a
// reference would point at another thing, or at nothing, after the erase.
bool Tile::removeThing(ThingPtr thing)
{
    if (!thing)
        return false;
    // An effect has no place in the stack, so it leaves without renumbering, a flag recount or
    // callbacks.
    if (thing->isEffect()) {
        if (!m_effects)
            return false;
        const auto found = std::find(m_effects->begin(), m_effects->end(), thing);
        if (found == m_effects->end())
            return false;
        m_effects->erase(found);
        return true;
    }

    const auto found = std::find(m_things.begin(), m_things.end(), thing);
    if (found == m_things.end())
        return false;
    // Whether the creature died is settled while it is still on the tile, before the erase and
    // onDisappear.
    dieIfDead(thing);
    resetSelectionColor();
    m_things.erase(found);
    m_selectedThing.reset();
    thing->setStackPos(kNoStackPos);
    setThingDrawColor(*thing, Color::white);
    // Bits cannot be taken out one by one, since another thing may have set the same bit, so the
    // whole word is rebuilt.
    recomputeFlags();
    writeStackPositions();
    updateSelectedThing();
    if (elevationOf(*thing) > 0)
        recountDrawElevation();
    thing->onDisappear();
    updateLootHighlight();
    callThingCallback("onRemoveThing", thing);
    return true;
}

// Only a creature at zero health is kept for the death animation. One that merely leaves the tile,
// or the local player, adds nothing to the dying list.
void Tile::dieIfDead(const ThingPtr& thing)
{
    if (!thing->isCreature() || thing->isLocalPlayer() || !g_gameConfig.isShowingDeathAnimation())
        return;
    if (creatureCalls().getHealthPercent(*thing) != 0)
        return;
    creatureCalls().onDeath(*thing);
    pruneDyingCreatures();
    m_dyingCreatures.push_back(thing);
}

void Tile::clean()
{
    // The text objects stay; only the main map view stops drawing them.
    if ((m_tileText || m_timerText) && tileTextList().exists())
        scheduleTextListing(false);
    if (!getAttachedWidgets().empty())
        clearAttachedWidgets();
    m_selectedThing.reset();
    // Each thing goes through removeThing, from the bottom up, so that it gets its onDisappear and
    // the script callback.
    while (!m_things.empty())
        removeThing(m_things.front());
    // This has to follow the loop, because removing a dead creature adds it to this list.
    m_dyingCreatures.clear();
    if (m_effects)
        m_effects->clear();
    m_neighbourTiles.reset();
    m_flags = 0;
    m_firstCreatureIndex = -1;
    m_lastCreatureIndex = -1;
    m_lootAnimationRestart = true;
    m_hasLootHighlight = false;
}

ThingPtr Tile::getThing(int stackPos) const
{
    if (stackPos < 0 || static_cast<size_t>(stackPos) >= m_things.size())
        return nullptr;
    return m_things[static_cast<size_t>(stackPos)];
}

int Tile::getThingStackPos(const ThingPtr& thing) const
{
    const auto found = std::find(m_things.begin(), m_things.end(), thing);
    return found == m_things.end() ? -1 : static_cast<int>(found - m_things.begin());
}

std::vector<ItemPtr> Tile::getItems() const
{
    std::vector<ItemPtr> items;
    for (const ThingPtr& thing : m_things) {
        if (thing->isItem())
            items.push_back(std::static_pointer_cast<Item>(thing));
    }
    return items;
}

ThingList Tile::getCreatures() const
{
    ThingList creatures;
    // The flag alone is not enough: a creature walking over the tile sets HasCreature too, while
    // the indices stay -1 when none stands in the stack.
    if (!hasCreatures() || m_firstCreatureIndex < 0 || m_lastCreatureIndex < 0)
        return creatures;
    // An explicit stack position can put an item between two creatures, so each entry in the range
    // is checked.
    for (int i = m_firstCreatureIndex; i <= m_lastCreatureIndex; ++i) {
        if (m_things[static_cast<size_t>(i)]->isCreature())
            creatures.push_back(m_things[static_cast<size_t>(i)]);
    }
    return creatures;
}

void Tile::appendCreaturesTopDown(ThingList& out) const
{
    if (!hasCreatures() || m_firstCreatureIndex < 0 || m_lastCreatureIndex < 0)
        return;
    for (int i = m_lastCreatureIndex; i >= m_firstCreatureIndex; --i) {
        if (m_things[static_cast<size_t>(i)]->isCreature())
            out.push_back(m_things[static_cast<size_t>(i)]);
    }
}

ItemPtr Tile::getGround() const
{
    if (m_things.empty() || !m_things.front()->isGround())
        return nullptr;
    return std::static_pointer_cast<Item>(m_things.front());
}

void Tile::addWalkingCreature(const ThingPtr& creature)
{
    if (!creature)
        return;
    m_walkingCreatures.push_back(creature);
    applyThingFlags(creature);
}

void Tile::removeWalkingCreature(const ThingPtr& creature)
{
    const auto found = std::find(m_walkingCreatures.begin(), m_walkingCreatures.end(), creature);
    if (found != m_walkingCreatures.end())
        m_walkingCreatures.erase(found);
    recomputeFlags();
}

void Tile::applyThingFlags(const ThingPtr& thing)
{
    if (!thing)
        return;
    const ThingType* type = thing->getThingType();
    if (thing->hasLight())
        m_flags |= HasLight;
    if (type && type->hasDisplacement())
        m_flags |= HasDisplacement;
    if (thing->isEffect())
        return;

    if (thing->isCommon())
        m_flags |= HasCommonItem;
    if (thing->isOnTop())
        m_flags |= HasOnTop;
    if (thing->isCreature())
        m_flags |= HasCreature;
    if (thing->isSingleGroundBorder())
        m_flags |= SingleGroundBorder;
    // A sum of 4 matches 2 x 2, but also 1 x 3 and 3 x 1.
    if (thing->isGroundBorder() && type && type->getWidth() + type->getHeight() == 4)
        m_flags |= LargeGroundBorder;
    if (thing->isLyingCorpse() && !g_gameVersion.getFeature(Zmb::GameNoLyingCorpseFlag))
        m_flags |= LyingCorpse;
    if (thing->isOnBottom()) {
        m_flags |= HasOnBottom;
        if (thing->isHookSouth())
            m_flags |= HookSouth;
        if (type && type->isHookEast())
            m_flags |= HookEast;
    }
    // The count goes up at the end of this method, so an elevated item does not mark itself; the
    // next thing applied after it sets the bit.
    if (m_elevatedCount >= 1)
        m_flags |= AboveElevation;
    if (thing->isIgnoreLook())
        m_flags |= IgnoreLook;
    if (!type || type->getWidth() != 1 || type->getHeight() != 1 || type->hasElevation() || type->hasDisplacement())
        m_flags |= NotSingleDimension;
    if (type && type->getHeight() > 1)
        m_flags |= HeightAbove1;
    if (type && type->getHeight() > 2)
        m_flags |= HeightAbove2;
    if (type && type->getWidth() > 1)
        m_flags |= WidthAbove1;
    if (type && type->getWidth() > 2)
        m_flags |= WidthAbove2;
    // The bits below come from items only. Creatures never set NotWalkable, which is why
    // isWalkable asks them separately.
    if (!thing->isItem() || !type)
        return;

    if (type->getWidth() > 1 && type->getHeight() > 1)
        m_flags |= LargeItem;
    if (type->isNotWalkable())
        m_flags |= NotWalkable;
    if (type->isNotPathable())
        m_flags |= NotPathable;
    if (type->blockProjectile())
        m_flags |= BlockProjectile;
    if (type->isFullGround())
        m_flags |= FullGround;
    if (type->hasElevation())
        ++m_elevatedCount;
}

// The elevated count must start from 0 because applyThingFlags adds to it. Things are applied from
// the bottom up, so AboveElevation follows the stack order. Walking creatures add their bits but
// never enter the creature indices.
void Tile::recomputeFlags()
{
    m_flags = 0;
    m_elevatedCount = 0;
    m_firstCreatureIndex = -1;
    m_lastCreatureIndex = -1;
    for (size_t i = 0; i < m_things.size(); ++i) {
        if (!m_things[i]->isCreature())
            continue;
        if (m_firstCreatureIndex == -1)
            m_firstCreatureIndex = static_cast<int16_t>(i);
        m_lastCreatureIndex = static_cast<int16_t>(i);
    }
    for (const ThingPtr& thing : m_things)
        applyThingFlags(thing);
    for (const ThingPtr& creature : m_walkingCreatures)
        applyThingFlags(creature);
}

void Tile::writeStackPositions()
{
    for (size_t i = 0; i < m_things.size(); ++i)
        m_things[i]->setStackPos(static_cast<int8_t>(i));
}

// The cap makes subtracting wrong: with a maximum of 24, four things of 8 store 24, and taking one
// away still leaves 24, not 16.
void Tile::recountDrawElevation()
{
    const int maxElevation = g_gameConfig.getMaxElevation();
    int elevation = 0;
    for (const ThingPtr& thing : m_things)
        elevation = std::min(maxElevation, elevation + elevationOf(*thing));
    m_drawElevation = static_cast<uint8_t>(elevation);
}

bool Tile::hasFloorChange() const
{
    return std::any_of(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        const ThingType* type = thing->getThingType();
        return type && type->hasFlag(ThingFlagFloorChange);
    });
}

bool Tile::isWalkable(bool ignoreCreatures) const
{
    if (hasFlag(NotWalkable) || !getGround())
        return false;
    if (ignoreCreatures || !hasCreatures())
        return true;
    // Only standing creatures are looked at; one walking over the tile does not block it. An
    // invisible creature lets others through unless it is a player.
    for (const ThingPtr& thing : m_things) {
        if (!thing->isCreature())
            continue;
        const bool passable = creatureCalls().isPassable(*thing) || (creatureCalls().isInvisible(*thing) && !thing->isPlayer());
        if (!passable)
            return false;
    }
    return true;
}

bool Tile::isClickable() const
{
    bool ground = false;
    bool onBottom = false;
    bool ignoreLook = false;
    for (const ThingPtr& thing : m_things) {
        if (thing->isGround())
            ground = true;
        else if (thing->isOnBottom())
            onBottom = true;
        if (thing->isIgnoreLook())
            ignoreLook = true;
        // The answer depends on stack order. A plain ground at the bottom answers true before an
        // ignore-look thing above it is reached, while an ignore-look thing at the bottom rules
        // out everything above.
        if ((ground || onBottom) && !ignoreLook)
            return true;
    }
    return false;
}

uint16_t Tile::getGroundSpeed() const
{
    const ItemPtr ground = getGround();
    if (!ground)
        return 100;
    const ThingType* type = ground->getThingType();
    return type ? type->getGroundSpeed() : 0;
}

uint8_t Tile::getMinimapColorByte() const
{
    for (auto it = m_things.rbegin(); it != m_things.rend(); ++it) {
        const Thing& thing = **it;
        if (thing.isCreature() || thing.isCommon())
            continue;
        const ThingType* type = thing.getThingType();
        // Colour 0 counts as none, so the search goes on to the thing below.
        if (type && type->getMinimapColor() != 0)
            return static_cast<uint8_t>(type->getMinimapColor());
    }
    return 255;
}

MinimapTile Tile::getMinimapTile() const
{
    uint8_t flags = MinimapTileWasSeen;
    if (!isPathable())
        flags |= MinimapTileNotPathable;
    // Creatures are ignored because they move on, while the minimap keeps what it is given.
    if (!isWalkable(true))
        flags |= MinimapTileNotWalkable;
    // A speed of 100 gives 10, 101 gives 11, and anything above 2550 stays at 255. A tile without
    // a ground counts as 100 and gives 10.
    const auto speed = static_cast<uint8_t>(std::min(255, (getGroundSpeed() + 9) / 10));
    return {flags, getMinimapColorByte(), speed};
}

const std::vector<EffectPtr>& Tile::getEffects() const
{
    return m_effects ? *m_effects : kNoEffects;
}

// The pointer is kept; callers drop it or choose again.
void Tile::resetSelectionColor()
{
    if (m_selectedThing)
        setThingDrawColor(*m_selectedThing, Color::white);
}

void Tile::callThingCallback(const char* field, const ThingPtr& thing)
{
    if (g_sessionState.isTileThingLuaCallbackEnabled())
        callLuaField(field, thing);
}
