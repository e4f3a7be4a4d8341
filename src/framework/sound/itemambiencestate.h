#pragma once

// Which emitting items lie within hearing of the listener, kept tile by tile
// so that a tile change or a step of the listener updates only what it can
// change: per tile, how many of its items count for each item ambience; per
// item ambience, every counting tile and the nearest one. The catalogue says
// which item types emit which ambience and how far it carries; the world
// says which items lie on a tile. The loops themselves are the sound
// manager's.

#include <framework/core/position.h>

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

class SoundCatalog;
class SoundWorld;

// The ambience state of one tile.
struct TileAmbience
{
    // (item ambience id, number of the tile's items that emit it and reach
    // the listener from here); never a count of 0. A tile holds few.
    std::vector<std::pair<uint32_t, uint32_t>> counts;
    // The tile holds an item of a type that emits some ambience.
    bool hasAmbientItems = false;
    // The smallest and largest audible distance among those items' ambiences.
    uint32_t minDistance = std::numeric_limits<uint32_t>::max();
    uint32_t maxDistance = 0;

    // 0 when the ambience does not count here.
    uint32_t countOf(uint32_t ambienceId) const;
};

// An item ambience with at least one counted item.
struct ActiveItemAmbience
{
    // Over all tiles.
    uint32_t count = 0;
    // In tiles, in the map plane; none: the largest double and the invalid position.
    double nearestDistance = std::numeric_limits<double>::max();
    Position nearestPosition;
    // The last source update kept or started its loop.
    bool kept = false;

    bool hasNearest() const { return nearestPosition.isValid(); }
};

class ItemAmbienceState
{
public:
    // The audible radius is the catalogue's largest distance, at least this...
    static constexpr int32_t kMinAudibleRadius = 8;
    // ...and at most this: more than any aware area holds, and a bound on
    // the square a jump scans.
    static constexpr int32_t kMaxAudibleRadius = 32;

    explicit ItemAmbienceState(const SoundCatalog& catalog) : m_catalog(catalog) {}

    int32_t audibleRadius() const;
    // Both valid, on one floor, and at most the audible radius apart.
    bool isInAudibleRange(const Position& a, const Position& b) const;

    bool isListenerKnown() const { return m_listenerKnown; }
    const Position& getListenerPosition() const { return m_listenerPosition; }

    // Forgets everything and takes the listener at the position, then scans
    // every tile of the audible square around it.
    void rescan(const Position& listener, const SoundWorld& world);
    // The listener's step of at most one tile, diagonals included, on its
    // floor: the listener moves from where it is, and only the tiles whose
    // counts can change are scanned again, with the newly covered rim.
    void step(const Position& newPosition, const SoundWorld& world);

    // The tile's record from its items as they are now; empty without a
    // listener, out of range or without a tile.
    void scanTileAmbience(const Position& tile, const SoundWorld& world);
    // Replaces the tile's record, moving the counts of every ambience by
    // the difference.
    void updateTileAmbience(const Position& tile, TileAmbience fresh);
    void updateEmitterCount(uint32_t ambienceId, const Position& tile, uint32_t oldCount, uint32_t newCount);
    // The nearest counting tile of the ambience, searched anew.
    void findNearestEmitter(uint32_t ambienceId);

    // Forgets the tiles, the counts and the listener.
    void clear();

    const std::unordered_map<Position, TileAmbience>& getTileAmbience() const { return m_tileAmbience; }
    const std::unordered_map<uint32_t, std::unordered_map<Position, uint32_t>>& getEmitters() const { return m_itemAmbienceEmitters; }
    const std::unordered_map<uint32_t, ActiveItemAmbience>& getActiveItemAmbiences() const { return m_activeItemAmbiences; }
    std::unordered_map<uint32_t, ActiveItemAmbience>& getActiveItemAmbiences() { return m_activeItemAmbiences; }

private:
    void nearestFromEmitters(uint32_t ambienceId, ActiveItemAmbience& active) const;

    const SoundCatalog& m_catalog;
    std::unordered_map<Position, TileAmbience> m_tileAmbience;
    std::unordered_map<uint32_t, std::unordered_map<Position, uint32_t>> m_itemAmbienceEmitters;
    std::unordered_map<uint32_t, ActiveItemAmbience> m_activeItemAmbiences;
    bool m_listenerKnown = false;
    Position m_listenerPosition;
};

// The distance of two positions in the map plane, in tiles; floors aside.
double planarDistance(const Position& a, const Position& b);
