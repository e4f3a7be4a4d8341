/*
 * Keeps, for each ambience, how many items the listener is in reach of and which tile with such an
 * item is nearest. scanTileAmbience builds a fresh record of one tile, updateTileAmbience compares
 * it with the stored one, and updateEmitterCount carries the differences into the emitter map and
 * the active totals, so the three maps stay in agreement. rescan builds everything from nothing,
 * while step revisits only what a short move can change. Distances are taken from the stored
 * listener position, so it has to be set before tiles are scanned.
 */
#include "itemambiencestate.h"

#include "soundcatalog.h"
#include "soundworld.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest coordinate of a valid position.
constexpr int32_t kLastMapCoordinate = 65534;

// The largest s with s * s <= n, for n >= 0.
int32_t integerSqrt(int64_t n)
{
    // The floating-point root may be off by rounding, so the loops correct it both ways to the
    // exact integer: 15 gives 3, since 9 <= 15 < 16.
    auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    return static_cast<int32_t>(root);
}

// How far the column at dx from the centre of a disc of radius r reaches
// up and down: -1 when it lies outside.
int32_t columnSpan(int64_t dx, int32_t r)
{
    // With r = 5, dx = 3 leaves 25 - 9 = 16 and a span of 4; dx = 6 leaves -11 and gives -1. The
    // 64-bit arithmetic keeps the squares from overflowing.
    const int64_t rest = static_cast<int64_t>(r) * r - dx * dx;
    return rest < 0 ? -1 : integerSqrt(rest);
}

// (x, y) of the square of radius r around the centre that lie within r of
// it and not within r of `skipped` (on the same floor; none when it is
// null), x outer and y inner, ascending, never outside the map. Within r:
// dx * dx + dy * dy <= r * r, which for integer offsets is
// sqrt(dx * dx + dy * dy) <= r.
template<typename Visit>
void forEachInDisc(const Position& centre, int32_t r, const Position* skipped, Visit visit)
{
    const int32_t firstX = std::max(0, centre.x - r);
    const int32_t lastX = std::min(kLastMapCoordinate, centre.x + r);
    for (int32_t x = firstX; x <= lastX; ++x) {
        const int32_t span = columnSpan(x - centre.x, r);
        const int32_t firstY = std::max(0, centre.y - span);
        const int32_t lastY = std::min(kLastMapCoordinate, centre.y + span);
        // The column of the skipped disc: [skipFirst, skipLast], maybe empty.
        int32_t skipFirst = lastY + 1;
        // These starting values form an empty range just after the column, so with nothing to skip
        // the first loop below visits the whole column and the second none of it.
        int32_t skipLast = lastY;
        if (skipped) {
            if (const int32_t skippedSpan = columnSpan(x - skipped->x, r); skippedSpan >= 0) {
                skipFirst = skipped->y - skippedSpan;
                skipLast = skipped->y + skippedSpan;
            }
        }
        // The two loops visit what lies before and after the skipped range. With r = 5, centre
        // (100, 100) and skipped (99, 100), column 100 spans y 95 to 105 and the skipped disc
        // covers 96 to 104, so just 95 and 105 are visited.
        for (int32_t y = firstY; y <= std::min(lastY, skipFirst - 1); ++y)
            visit(Position(x, y, centre.z));
        for (int32_t y = std::max(firstY, skipLast + 1); y <= lastY; ++y)
            visit(Position(x, y, centre.z));
    }
}

}

// Ignores the floor; callers to whom it matters compare z themselves. Converting before
// subtracting keeps the difference from overflowing.
double planarDistance(const Position& a, const Position& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

uint32_t TileAmbience::countOf(uint32_t ambienceId) const
{
    for (const auto& [id, count] : counts) {
        if (id == ambienceId)
            return count;
    }
    // An absent ambience counts as 0, which updateTileAmbience relies on to tell new ambiences
    // from known ones.
    return 0;
}

int32_t ItemAmbienceState::audibleRadius() const
{
    const uint32_t largest = m_catalog.getMaxItemAmbienceDistance();
    // One radius serves every ambience, so an ambience said to reach beyond kMaxAudibleRadius is
    // still cut off there.
    return static_cast<int32_t>(std::clamp<uint32_t>(largest, kMinAudibleRadius, kMaxAudibleRadius));
}

bool ItemAmbienceState::isInAudibleRange(const Position& a, const Position& b) const
{
    return a.isValid() && b.isValid() && a.z == b.z && planarDistance(a, b) <= audibleRadius();
}

void ItemAmbienceState::rescan(const Position& listener, const SoundWorld& world)
{
    // clear also forgets the listener, so it must run before the new position is stored; otherwise
    // each scan would see an unknown listener and record nothing.
    clear();
    m_listenerPosition = listener;
    m_listenerKnown = true;
    forEachInDisc(listener, audibleRadius(), nullptr, [&](const Position& tile) { scanTileAmbience(tile, world); });
}

// Needs a known listener and a move on the same floor: the rim walk leaves out the old disc by x
// and y alone and would miss tiles of a new floor.
void ItemAmbienceState::step(const Position& newPosition, const SoundWorld& world)
{
    const Position oldPosition = m_listenerPosition;
    m_listenerPosition = newPosition;

    // A rescan changes only the tile it scans, so the walk goes on past it.
    for (auto entry = m_tileAmbience.begin(); entry != m_tileAmbience.end();) {
        // The iterator moves on first because the calls below may erase this entry; tile is a copy
        // for the same reason.
        const auto current = entry++;
        const Position tile = current->first;
        if (!isInAudibleRange(newPosition, tile)) {
            // An empty record takes the tile's counts out of the totals and removes its stored
            // record.
            updateTileAmbience(tile, {});
            continue;
        }
        // Every ambience of the tile counts from both places, or none does.
        const TileAmbience& record = current->second;
        const double before = planarDistance(oldPosition, tile);
        const double after = planarDistance(newPosition, tile);
        // With distances from 4 to 8 on a tile, a move from 2 to 3 away keeps all counted and one
        // from 9 to 10 keeps none, so both skip the scan. A move from 4 to 5 loses an ambience and
        // needs it.
        const bool allCount = before <= record.minDistance && after <= record.minDistance;
        const bool noneCounts = before > record.maxDistance && after > record.maxDistance;
        if (!allCount && !noneCounts)
            scanTileAmbience(tile, world);
    }

    // The rim: what the new place hears and the old one did not.
    forEachInDisc(newPosition, audibleRadius(), &oldPosition, [&](const Position& tile) { scanTileAmbience(tile, world); });

    // The move changes distances even where counts stay the same, and the scans above may have
    // compared new distances with ones measured from the old place. Every nearest tile is
    // therefore worked out again.
    for (auto& [id, active] : m_activeItemAmbiences)
        nearestFromEmitters(id, active);
}

void ItemAmbienceState::scanTileAmbience(const Position& tile, const SoundWorld& world)
{
    // Out of range, or without a listener, this stays empty, and updateTileAmbience then removes
    // whatever was stored for the tile.
    TileAmbience fresh;
    if (m_listenerKnown && isInAudibleRange(m_listenerPosition, tile)) {
        const double distance = planarDistance(m_listenerPosition, tile);
        const auto& ambiencesByItemId = m_catalog.getItemAmbiencesByItemId();
        const auto& ambiences = m_catalog.getItemAmbiences();
        for (const uint32_t itemId : world.getItemIdsAt(tile)) {
            const auto listed = ambiencesByItemId.find(itemId);
            if (listed == ambiencesByItemId.end())
                continue;
            // Set even when the listener is too far away to count anything: the record must remain
            // so that step can notice the tile coming into reach.
            fresh.hasAmbientItems = true;
            for (const uint32_t ambienceId : listed->second) {
                const auto ambience = ambiences.find(ambienceId);
                if (ambience == ambiences.end())
                    continue;
                const uint32_t reach = ambience->second.audibleDistance();
                // The smallest and largest reach include ambiences not counted now, since step
                // decides from them whether a move could change any count.
                fresh.minDistance = std::min(fresh.minDistance, reach);
                fresh.maxDistance = std::max(fresh.maxDistance, reach);
                if (distance > reach)
                    continue;
                const auto counted = std::find_if(fresh.counts.begin(), fresh.counts.end(), [ambienceId](const auto& entry) {
                    return entry.first == ambienceId;
                });
                if (counted != fresh.counts.end())
                    ++counted->second;
                else
                    fresh.counts.emplace_back(ambienceId, 1);
            }
        }
    }
    updateTileAmbience(tile, std::move(fresh));
}

// Each ambience is updated once: first those of the old record, then those only the fresh one has.
// From {7: 2, 9: 1} to {7: 3, 12: 1}, 7 goes from 2 to 3, 9 from 1 to 0 and 12 from 0 to 1.
void ItemAmbienceState::updateTileAmbience(const Position& tile, TileAmbience fresh)
{
    const auto previous = m_tileAmbience.find(tile);
    if (previous != m_tileAmbience.end()) {
        for (const auto& [id, oldCount] : previous->second.counts)
            updateEmitterCount(id, tile, oldCount, fresh.countOf(id));
    }
    for (const auto& [id, count] : fresh.counts) {
        if (previous == m_tileAmbience.end() || previous->second.countOf(id) == 0)
            updateEmitterCount(id, tile, 0, count);
    }
    // The record is replaced only now, because both loops above still compare the old counts with
    // the fresh ones.
    if (fresh.hasAmbientItems) {
        if (previous != m_tileAmbience.end())
            previous->second = std::move(fresh);
        else
            m_tileAmbience.emplace(tile, std::move(fresh));
    } else if (previous != m_tileAmbience.end()) {
        m_tileAmbience.erase(previous);
    }
}

void ItemAmbienceState::updateEmitterCount(uint32_t ambienceId, const Position& tile, uint32_t oldCount, uint32_t newCount)
{
    if (oldCount == newCount)
        return;
    auto active = m_activeItemAmbiences.find(ambienceId);
    if (active == m_activeItemAmbiences.end() && newCount != 0)
        active = m_activeItemAmbiences.emplace(ambienceId, ActiveItemAmbience()).first;

    // The emitter map is brought up to date before any search for the nearest tile, so a tile that
    // has just lost its items cannot be found again.
    if (newCount != 0) {
        m_itemAmbienceEmitters[ambienceId][tile] = newCount;
    } else if (oldCount != 0) {
        if (const auto emitters = m_itemAmbienceEmitters.find(ambienceId); emitters != m_itemAmbienceEmitters.end()) {
            emitters->second.erase(tile);
            if (emitters->second.empty())
                m_itemAmbienceEmitters.erase(emitters);
        }
    }

    if (active == m_activeItemAmbiences.end())
        return;
    ActiveItemAmbience& entry = active->second;
    // oldCount is already part of the total, so it is taken out before newCount goes in: a total
    // of 5 with a tile going from 2 to 0 becomes 3.
    entry.count = entry.count - oldCount + newCount;
    // No tile carries this ambience any more, so the entry goes and needs no new nearest tile.
    if (entry.count == 0) {
        m_activeItemAmbiences.erase(active);
        return;
    }
    if (newCount != 0) {
        // An equally near other tile leaves the nearest as it is.
        const double distance = planarDistance(m_listenerPosition, tile);
        if (!entry.hasNearest() || distance < entry.nearestDistance || tile == entry.nearestPosition) {
            entry.nearestDistance = distance;
            entry.nearestPosition = tile;
        }
    } else if (tile == entry.nearestPosition) {
        // Only losing the nearest tile calls for a search; losing a farther one leaves the answer
        // as it was.
        findNearestEmitter(ambienceId);
    }
}

void ItemAmbienceState::findNearestEmitter(uint32_t ambienceId)
{
    if (const auto active = m_activeItemAmbiences.find(ambienceId); active != m_activeItemAmbiences.end())
        nearestFromEmitters(ambienceId, active->second);
}

void ItemAmbienceState::nearestFromEmitters(uint32_t ambienceId, ActiveItemAmbience& active) const
{
    // Starting from the largest distance lets the first emitter win; with no emitters, the
    // position is left at its default.
    active.nearestDistance = std::numeric_limits<double>::max();
    active.nearestPosition = Position();
    const auto emitters = m_itemAmbienceEmitters.find(ambienceId);
    if (emitters == m_itemAmbienceEmitters.end())
        return;
    // The first of equally near tiles stays.
    for (const auto& [tile, count] : emitters->second) {
        if (count == 0)
            continue;
        const double distance = planarDistance(m_listenerPosition, tile);
        if (distance < active.nearestDistance) {
            active.nearestDistance = distance;
            active.nearestPosition = tile;
        }
    }
}

void ItemAmbienceState::clear()
{
    m_tileAmbience.clear();
    m_itemAmbienceEmitters.clear();
    m_activeItemAmbiences.clear();
    // Until the next rescan stores a listener, scanTileAmbience counts nothing.
    m_listenerKnown = false;
    m_listenerPosition = Position();
}
