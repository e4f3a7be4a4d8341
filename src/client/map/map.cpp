/*
 * Keeps the world's tiles, missiles and known creatures, and passes changes on to the views,
 * minimap, sounds and texts. A position is split into a floor, a block key and a slot within the
 * block; reads go through findSlot and make nothing, while writes go through findOrCreateSlot. The
 * floor list is empty until init runs, so before that no position can hold a tile. Changes to a
 * tile's things happen first and are announced afterwards, whereas tiles dropped in bulk are
 * released from the views beforehand. Path searches are handed to free functions through
 * MapPathWorld.
 */
#include "map.h"

#include "mappathworld.h"
#include "tile.h"

#include <client/map/minimap/minimap.h>
#include <client/things/creature.h>
#include <client/things/item.h>
#include <client/things/missile.h>
#include <framework/core/logger.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/gameconfig.h>
#include <framework/sound/soundmanager.h>

namespace {

// What every lookup of a position without a tile answers.
const TilePtr kNoTile;
// Lets getFloorMissiles return a reference even for a floor outside the list.
const std::vector<MissilePtr> kNoMissiles;

// The highest x or y of a stored position.
constexpr int32_t kMaxMapCoordinate = 65534;
// Blocks per row of a floor: 65536 / 32.
constexpr uint32_t kBlocksPerRow = 2048;

}

Map::Map() = default;

Map::~Map() = default;

void Map::init()
{
    listenToShift();
    // Clearing before the resize drops whatever the floors held, so a repeated call starts with
    // empty floors.
    m_floors.clear();
    m_floors.resize(static_cast<size_t>(g_gameConfig.getMaxZ()) + 1);
    m_aware.setFloors(g_gameConfig.getSeaFloor(), g_gameConfig.getMaxZ(), g_gameConfig.getAwareUndergroundFloorRange());
    resetAwareRange();
}

// Numbers the blocks of one floor row by row; z is left out because each floor has its own table.
// For x 100, y 70 the key is 2 * 2048 + 3 = 4099. The position must have passed isStorable, as
// negative coordinates would give meaningless keys.
uint32_t Map::blockKey(const Position& position)
{
    return static_cast<uint32_t>(position.y / kBlockSize) * kBlocksPerRow + static_cast<uint32_t>(position.x / kBlockSize);
}

// The place inside the block, also row by row: x 100, y 70 gives 6 * 32 + 4 = 196, within 0 to
// 1023.
size_t Map::slotIndex(const Position& position)
{
    return static_cast<size_t>(position.y % kBlockSize) * kBlockSize + static_cast<size_t>(position.x % kBlockSize);
}

bool Map::isStorable(const Position& position) const
{
    return position.x >= 0 && position.y >= 0 && position.x <= kMaxMapCoordinate && position.y <= kMaxMapCoordinate &&
        position.z < m_floors.size();
}

// Null means the position is invalid or its block was never made. A slot that is found may still
// hold an empty pointer, so callers test both.
TilePtr* Map::findSlot(const Position& position) const
{
    if (!isStorable(position))
        return nullptr;
    TileBlockTable::Block* block = m_floors[position.z].blocks.find(blockKey(position));
    return block ? &(*block)[slotIndex(position)] : nullptr;
}

TilePtr* Map::findOrCreateSlot(const Position& position)
{
    if (!isStorable(position))
        return nullptr;
    return &m_floors[position.z].blocks.getOrCreate(blockKey(position))[slotIndex(position)];
}

// The reference points into the slot itself and follows later changes to it. Code that alters the
// map while using the tile should take a copy of the pointer, as removeThing does.
const TilePtr& Map::getTile(const Position& position) const
{
    const TilePtr* slot = findSlot(position);
    return slot ? *slot : kNoTile;
}

const TilePtr& Map::getOrCreateTile(const Position& position)
{
    TilePtr* slot = findOrCreateSlot(position);
    if (!slot)
        return kNoTile;
    if (!*slot)
        *slot = std::make_shared<Tile>(position);
    return *slot;
}

const TilePtr& Map::createTile(const Position& position)
{
    TilePtr* slot = findOrCreateSlot(position);
    if (!slot)
        return kNoTile;
    // The views must let go of their tiles before the old one is replaced, since this replacement
    // sends no update of its own.
    if (*slot)
        releaseViewTiles();
    *slot = std::make_shared<Tile>(position);
    return *slot;
}

std::vector<TilePtr> Map::getTiles(int floor) const
{
    std::vector<TilePtr> tiles;
    const auto appendFloor = [&](const MapFloor& mapFloor) {
        mapFloor.blocks.forEach([&](const TileBlockTable::Block& block) {
            for (const TilePtr& tile : block) {
                if (tile)
                    tiles.push_back(tile);
            }
        });
    };
    // Floors are walked in ascending order; a floor number past the last one gives an empty list.
    if (floor < 0) {
        for (const MapFloor& mapFloor : m_floors)
            appendFloor(mapFloor);
    } else if (static_cast<size_t>(floor) < m_floors.size()) {
        appendFloor(m_floors[static_cast<size_t>(floor)]);
    }
    return tiles;
}

// Counts blocks, not tiles: a block whose slots have all been emptied by cleanTile still counts.
size_t Map::getBlockCount(uint8_t z) const
{
    return z < m_floors.size() ? m_floors[z].blocks.size() : 0;
}

void Map::cleanTile(const Position& position)
{
    if (!isStorable(position))
        return;
    if (TilePtr* slot = findSlot(position)) {
        // The copy keeps the tile alive while clean() runs, even if a script empties or replaces
        // its slot.
        if (const TilePtr tile = *slot) {
            tile->clean();
            // Walking creatures and effects are tested separately from isEmpty(), so a tile that
            // still carries any of them stays in its slot.
            if (tile->isEmpty() && tile->getWalkingCreatures().empty() && tile->getEffects().empty() &&
                tile->getAttachedEffects().empty()) {
                // The clean may have run scripts that changed the map: the
                // slot is looked up again.
                if (TilePtr* again = findSlot(position); again && *again == tile)
                    again->reset();
            }
            notifyTileUpdate(position, nullptr, TileUpdate::Clean);
        } else {
            g_minimap.updateTile(position, kNoMapTileMinimapTile);
        }
    }
    m_texts.cleanTile(position);
    g_sounds.markTileChanged(position);
}

void Map::addThing(const ThingPtr& thing, const Position& position, int stackPos)
{
    // An item with id 0 is ignored before a tile is made for it.
    if (!thing || (thing->isItem() && thing->getId() == 0))
        return;
    if (thing->isMissile()) {
        // A floor outside the list would be stored past its end.
        if (position.z >= m_floors.size()) {
            g_logger.warning("missile on floor {} dropped: the map has floors 0 to {}", position.z, getMaxZ());
            return;
        }
        // Missiles belong to the floor and not to a tile, so only z is checked. The position is
        // set before onAppear, which can therefore rely on it.
        m_floors[position.z].missiles.push_back(std::static_pointer_cast<Missile>(thing));
        thing->setPosition(position);
        thing->onAppear();
        return;
    }

    const TilePtr tile = getOrCreateTile(position);
    if (!tile)
        return;
    // With floating effects turned off, an effect is shown only on a tile that has ground.
    if (!m_floatingEffect && thing->isEffect() && !tile->getGround())
        return;
    tile->addThing(thing, stackPos);
    notifyTileUpdate(position, thing, TileUpdate::Add);
    if (thing->isItem())
        g_sounds.markTileChanged(position);
}

ThingPtr Map::getThing(const Position& position, int stackPos) const
{
    const TilePtr& tile = getTile(position);
    return tile ? tile->getThing(stackPos) : nullptr;
}

// Returns true only when the thing was really found and taken out; views and sounds hear nothing
// of a failed removal.
bool Map::removeThing(const ThingPtr& thing)
{
    if (!thing)
        return false;
    if (thing->isMissile())
        return removeMissile(std::static_pointer_cast<Missile>(thing));

    // Copied before the removal, so the notifications below name the place the thing left,
    // whatever happens to its own position.
    const Position position = thing->getPosition();
    const TilePtr tile = getTile(position);
    if (!tile || !tile->removeThing(thing))
        return false;
    notifyTileUpdate(position, thing, TileUpdate::Remove);
    if (thing->isItem())
        g_sounds.markTileChanged(position);
    return true;
}

bool Map::removeMissile(const MissilePtr& missile)
{
    const Position position = missile->getPosition();
    if (position.z >= m_floors.size())
        return false;
    auto& missiles = m_floors[position.z].missiles;
    // Matches the very same object, not one with equal values.
    const auto found = std::find(missiles.begin(), missiles.end(), missile);
    if (found == missiles.end())
        return false;
    missiles.erase(found);
    return true;
}

bool Map::removeThingByPos(const Position& position, int stackPos)
{
    const TilePtr& tile = getTile(position);
    // A stack position that yields no thing passes null on, which removeThing answers with false.
    return tile && removeThing(tile->getThing(stackPos));
}

void Map::colorizeThing(const ThingPtr& thing, const Color& color)
{
    if (!thing)
        return;
    if (thing->isItem()) {
        std::static_pointer_cast<Item>(thing)->setColor(color);
        return;
    }
    if (!thing->isCreature())
        return;
    // For a creature the colour goes to the top thing of its tile, and only if that is an item;
    // the creature's own draw colour is not touched.
    const TilePtr& tile = getTile(thing->getPosition());
    const ThingPtr top = tile ? tile->getTopThing() : nullptr;
    if (top && top->isItem())
        std::static_pointer_cast<Item>(top)->setColor(color);
}

void Map::removeThingColor(const ThingPtr& thing)
{
    colorizeThing(thing, Color::white);
}

std::unordered_map<Position, ItemPtr> Map::findItemsById(uint16_t clientId, uint32_t max) const
{
    std::unordered_map<Position, ItemPtr> found;
    uint32_t matches = 0;
    // The scan ends at the maximum; a maximum of 0 ends at the first match.
    const uint32_t limit = std::max<uint32_t>(max, 1);
    const auto scanTile = [&](const TilePtr& tile) {
        for (const ItemPtr& item : tile->getItems()) {
            if (item->getId() != clientId)
                continue;
            // Keeps the first match of a tile, but each matching item counts towards the limit.
            // With a maximum of 3, two matches on one tile and one on the next end the scan with
            // two positions.
            found.try_emplace(tile->getPosition(), item);
            if (++matches >= limit)
                return true;
        }
        return false;
    };
    for (const MapFloor& floor : m_floors) {
        bool done = false;
        floor.blocks.forEach([&](const TileBlockTable::Block& block) {
            for (const TilePtr& tile : block) {
                // The callback's return ends only the current block, so the flag makes each
                // remaining block stop at its first slot.
                if (done)
                    return;
                if (tile && !tile->isEmpty())
                    done = scanTile(tile);
            }
        });
        if (done)
            break;
    }
    return found;
}

int Map::getMinimapColor(const Position& position) const
{
    const TilePtr& tile = getTile(position);
    if (tile) {
        // A colour of 0 counts as none, and the minimap's stored colour is used instead.
        if (const uint8_t color = tile->getMinimapColorByte(); color != 0)
            return color;
    }
    return g_minimap.getTile(position).color;
}

void Map::addCreature(const ThingPtr& creature)
{
    // A creature with an id already known replaces the earlier entry.
    if (creature)
        m_knownCreatures[creature->getId()] = creature;
}

ThingPtr Map::getCreatureById(uint32_t id) const
{
    const auto found = m_knownCreatures.find(id);
    return found == m_knownCreatures.end() ? nullptr : found->second;
}

// Forgets the id only; a creature standing on a tile stays there until removeThing takes it off.
void Map::removeCreatureById(uint32_t id)
{
    if (id != 0)
        m_knownCreatures.erase(id);
}

const std::vector<MissilePtr>& Map::getFloorMissiles(uint8_t z) const
{
    return z < m_floors.size() ? m_floors[z].missiles : kNoMissiles;
}

void Map::removeExpiredMissiles(uint8_t z)
{
    if (z >= m_floors.size())
        return;
    std::erase_if(m_floors[z].missiles, [](const MissilePtr& missile) {
        // A missile with a duration of 0 or less is never dropped here; one with 200 leaves once
        // 200 ticks have elapsed.
        return missile->getDuration() > 0 && static_cast<float>(missile->getStartTimer().ticksElapsed()) >= missile->getDuration();
    });
}

void Map::beginGhostMode(float opacity)
{
    if (DrawPool* pool = g_drawPool.getCurrentPool())
        pool->setOpacity(opacity);
}

void Map::endGhostMode()
{
    // Sets full opacity rather than the value before beginGhostMode, so nested pairs do not stack.
    if (DrawPool* pool = g_drawPool.getCurrentPool())
        pool->setOpacity(1.0f);
}

// The order matters: removeThing finds a creature through its tile, so the creatures must go while
// the blocks still exist, and the views must release their tiles before the blocks are cleared.
void Map::cleanDynamicThings()
{
    g_sounds.stopAmbience();
    for (MapListener* view : m_mapViews)
        view->onCreaturesCleared();
    // Scripts run while creatures leave their tiles: the loop walks a copy.
    std::vector<ThingPtr> creatures;
    creatures.reserve(m_knownCreatures.size());
    for (const auto& [id, creature] : m_knownCreatures)
        creatures.push_back(creature);
    for (const ThingPtr& thing : creatures) {
        // A known thing that is not a Creature has no widget information to drop but is still
        // removed from its tile.
        if (auto* creature = dynamic_cast<Creature*>(thing.get()))
            creature->setWidgetInformation(nullptr);
        removeThing(thing);
    }
    m_knownCreatures.clear();

    m_attachedWidgets.clear();

    for (MapFloor& floor : m_floors)
        floor.missiles.clear();
    releaseViewTiles();
    for (MapFloor& floor : m_floors)
        floor.blocks.clear();
    // Posted: the lists may be drawn at this moment.
    m_texts.cleanTexts();
    // Comes last, when the map has dropped its own references, so objects that only unreachable
    // Lua values still hold can be freed.
    g_lua.collectGarbage();
}

void Map::clean()
{
    cleanDynamicThings();
    g_sounds.stopAmbience();
    for (MapFloor& floor : m_floors)
        floor.blocks.clear();
}

std::pair<std::vector<Zmb::Direction>, Zmb::PathFindResult> Map::findPath(const Position& start, const Position& goal, int maxComplexity,
    uint32_t flags) const
{
    // The leading :: selects the free function; without it the name would resolve to this member.
    return ::findPath(MapPathWorld(*this), start, goal, maxComplexity, flags);
}

// Only hands the search over: the result reaches the caller through the callback, not through a
// return value.
void Map::findPathAsync(const Position& start, const Position& goal, std::function<void(const PathFindResultPtr&)> callback) const
{
    ::findPathAsync(MapPathWorld(*this), start, goal, std::move(callback));
}

EveryPathResult Map::findEveryPath(const Position& start, int maxDistance, const std::map<std::string, std::string>& options) const
{
    return ::findEveryPath(MapPathWorld(*this), start, maxDistance, options);
}
