// Who stands around a position (by box, aware floors or text pattern), and
// whether a line of sight between two positions is clear.

#include "map.h"
#include "tile.h"

#include <client/things/thing.h>
#include <framework/core/direction.h>
#include <framework/core/logger.h>

#include <cstdlib>
#include <string_view>
#include <unordered_set>

namespace {

// The creatures of scanned tiles, each creature once by its id.
class SpectatorList
{
public:
    // The callers pass the number of known creatures, which spares the list regrowing during a
    // scan; it is no limit.
    explicit SpectatorList(size_t capacity) { m_creatures.reserve(capacity); }

    void addFrom(const Tile& tile)
    {
        if (!tile.hasCreatures())
            return;
        // One buffer serves all the scanned tiles. It is emptied first because the tile appends to
        // what is already there.
        m_scratch.clear();
        tile.appendCreaturesTopDown(m_scratch);
        for (const ThingPtr& creature : m_scratch) {
            // insert reports false for an id met before, so a creature keeps the place of its
            // first sighting.
            if (m_ids.insert(creature->getId()).second)
                m_creatures.push_back(creature);
        }
    }
    ThingList take() { return std::move(m_creatures); }

private:
    ThingList m_creatures;
    ThingList m_scratch;
    std::unordered_set<uint32_t> m_ids;
};

// A pattern's cells, row by row, with its size.
struct SpectatorPattern
{
    // The cell at a row and column has the index row * width + column.
    std::vector<bool> cells;
    int width = 0;
    int rows = 0;
};

// The cell a character stands for: 1 set, 0 clear, -1 a separator.
int patternCell(char character, Zmb::Direction direction)
{
    switch (character) {
    case '1':
    case '+': return 1;
    case '0':
    case '-': return 0;
    // A letter is a set cell only when it names the direction asked for, so one text can describe
    // a shape for all four directions.
    case 'N':
    case 'n': return direction == Zmb::North;
    case 'E':
    case 'e': return direction == Zmb::East;
    case 'S':
    case 's': return direction == Zmb::South;
    case 'W':
    case 'w': return direction == Zmb::West;
    default: return -1;
    }
}

// False when a row's width differs from the first row's.
bool readSpectatorPattern(std::string_view text, Zmb::Direction direction, SpectatorPattern& pattern)
{
    int columns = 0;
    const auto endRow = [&] {
        // The first row to close sets the width the later ones must match.
        if (pattern.width == 0)
            pattern.width = columns;
        if (columns != pattern.width)
            return false;
        ++pattern.rows;
        columns = 0;
        return true;
    };
    for (const char character : text) {
        const int cell = patternCell(character, direction);
        // Closing a row puts columns back to 0, so a run of separators after it adds no empty
        // rows. Facing north, "010,1N1,010" reads as three rows: 010, 111, 010.
        if (cell >= 0) {
            pattern.cells.push_back(cell == 1);
            ++columns;
        } else if (columns >= 2 && !endRow()) {
            return false;
        }
    }
    // The last row needs no separator behind it. Empty text passes here as a pattern of 0 by 0.
    return columns == 0 || endRow();
}

}

// The box includes both ends: ranges of 1 on every side cover 3 by 3 tiles. Creatures come floor
// by floor, then row by row.
ThingList Map::getSpectatorsInRangeEx(const Position& centre, bool multiFloor, int minXRange, int maxXRange, int minYRange,
    int maxYRange) const
{
    SpectatorList spectators(m_knownCreatures.size());
    int firstFloor = centre.z;
    int lastFloor = centre.z;
    // The floors are those of the aware area, whatever floor centre is on, and x and y are not
    // shifted from one floor to the next.
    if (multiFloor) {
        firstFloor = m_aware.firstAwareFloor();
        lastFloor = m_aware.lastAwareFloor();
    }
    for (int z = firstFloor; z <= lastFloor; ++z) {
        for (int y = centre.y - minYRange; y <= centre.y + maxYRange; ++y) {
            for (int x = centre.x - minXRange; x <= centre.x + maxXRange; ++x) {
                if (const TilePtr& tile = getTile({x, y, static_cast<uint8_t>(z)}))
                    spectators.addFrom(*tile);
            }
        }
    }
    return spectators.take();
}

ThingList Map::getSpectatorsInRange(const Position& centre, bool multiFloor, int xRange, int yRange) const
{
    return getSpectatorsInRangeEx(centre, multiFloor, xRange, xRange, yRange, yRange);
}

ThingList Map::getSpectators(const Position& centre, bool multiFloor) const
{
    const AwareRange& range = getAwareRange();
    return getSpectatorsInRangeEx(centre, multiFloor, range.left, range.right, range.top, range.bottom);
}

ThingList Map::getSpectatorsByPattern(const Position& centre, const std::string& text, Zmb::Direction direction) const
{
    SpectatorPattern pattern;
    if (!readSpectatorPattern(text, direction, pattern)) {
        g_logger.error("Invalid pattern for getSpectatorsByPattern: {}", text);
        return {};
    }
    // Odd sizes give the pattern a middle cell to lay on centre. The 0 by 0 pattern of an empty
    // text is turned away here too.
    if (pattern.width % 2 == 0 || pattern.rows % 2 == 0) {
        g_logger.error("Invalid pattern for getSpectatorsByPattern, width and height should be odd (height: {} width: {})", pattern.rows,
            pattern.width);
        return {};
    }
    SpectatorList spectators(m_knownCreatures.size());
    size_t bit = 0;
    // Three rows halve to 1, so y runs from centre.y - 1 to centre.y + 1. The index moves on for
    // clear cells as well, which keeps it in step with the tile being visited.
    for (int y = centre.y - pattern.rows / 2; y <= centre.y + pattern.rows / 2; ++y) {
        for (int x = centre.x - pattern.width / 2; x <= centre.x + pattern.width / 2; ++x) {
            if (!pattern.cells[bit++])
                continue;
            if (const TilePtr& tile = getTile({x, y, centre.z}))
                spectators.addFrom(*tile);
        }
    }
    return spectators.take();
}

// A missing tile counts as not possible here, while isSightClear lets the line pass over one.
bool Map::isLookPossible(const Position& position) const
{
    const TilePtr& tile = getTile(position);
    return tile && tile->isLookPossible();
}

bool Map::isSightClear(const Position& from, const Position& to) const
{
    if (from == to)
        return true;
    // The walk stays on the smaller z of the two until it stands at b's x and y, then the column
    // there is checked towards b.
    const Position& a = from.z <= to.z ? from : to;
    const Position& b = from.z <= to.z ? to : from;
    const int64_t sx = a.x < b.x ? 1 : (a.x == b.x ? 0 : -1);
    const int64_t sy = a.y < b.y ? 1 : (a.y == b.y ? 0 : -1);
    // NOTE: in 64 bits: positions far apart overflow 32-bit products.
    const int64_t dx = static_cast<int64_t>(a.x) - b.x;
    const int64_t dy = static_cast<int64_t>(b.y) - a.y;
    // dy * x + dx * y equals k at both ends, so error is 0 on the line and grows with the distance
    // from it.
    const int64_t k = dx * b.y + dy * b.x;
    const auto error = [&](int64_t x, int64_t y) { return std::llabs(dy * x + dx * y - k); };

    int64_t x = a.x;
    int64_t y = a.y;
    while (x != b.x || y != b.y) {
        // Each turn steps along the axis that stays nearer the line, or along both. From (0, 0) to
        // (2, 1) error is |x - 2y|: the first turn compares 1, 2 and 1 and moves to (1, 0), the
        // second compares 2, 1 and 0 and moves to (2, 1).
        const int64_t eX = error(x + sx, y);
        const int64_t eY = error(x, y + sy);
        const int64_t eXY = error(x + sx, y + sy);
        if (y != b.y && (x == b.x || eX > eY || eX > eXY))
            y += sy;
        if (x != b.x && (y == b.y || eY > eX || eY > eXY))
            x += sx;
        // Looked at after the step, so the starting tile is not tested but the one at b's x and y
        // on this floor is.
        const TilePtr& tile = getTile({static_cast<int32_t>(x), static_cast<int32_t>(y), a.z});
        if (tile && !tile->isLookPossible())
            return false;
    }
    // The floors from a.z up to, but not including, b.z must be empty at this spot. On a shared
    // floor the loop does not run.
    for (int z = a.z; z < b.z; ++z) {
        const TilePtr& tile = getTile({b.x, b.y, static_cast<uint8_t>(z)});
        if (tile && !tile->isEmpty())
            return false;
    }
    return true;
}
