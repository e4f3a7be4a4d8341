#pragma once

#include "visiblefloors.h"

#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/size.h>
#include <framework/core/threadpool.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <iterator>
#include <vector>

// The tiles a map view draws this frame, per floor and in draw order:
// collected from the last visible floor down to the scan floor, each floor diagonal by diagonal from the
// top-left corner, each diagonal from its bottom-left end up to the right,
// so that what stands further down and right is drawn later, over what
// stands before it.
//
// The tile type is a template parameter, so that the collection calls the
// tiles' tests without a virtual call per tile. A tile pointer T offers:
//   bool isDrawable()                      things, walkers, effects or attached effects
//   bool isCompletelyCovered(uint8_t firstFloor, bool resetCache)
//   bool isCovered(uint8_t firstFloor)
//   void onCollectedByMapView(std::vector<Top>& clearedTops)
//                                          hands back the up-left neighbours whose
//                                          own-top drawing it takes over
//   void setDrawsOwnTop(bool)
//   bool isFullyOpaque(), bool hasLargeGround()
// and a source offers T getTile(const Position&) (or a reference to one), null
// where no tile stands. Top, the type of the neighbours handed back, is T
// unless the tiles say otherwise.
namespace VisibleTiles {

inline constexpr int64_t kMapEdge = 65535;

template<typename T>
struct FloorLists
{
    std::vector<T> visibleTiles;
    std::vector<T> shadingTiles;

    void clear()
    {
        visibleTiles.clear();
        shadingTiles.clear();
    }
};

// The lowest and highest floor that received tiles.
struct FloorRange
{
    uint8_t lowest = 255;
    uint8_t highest = 0;

    bool isEmpty() const { return lowest > highest; }
    void include(uint8_t z)
    {
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
    }
};

struct Walk
{
    Position camera;
    Point virtualCenter;
    Size drawDimension;
    uint8_t lastVisibleFloor = 7;
    uint8_t scanFloor = 0;
    uint8_t firstVisibleFloor = 0;
    uint8_t maxZ = 15;
    // Drop tiles completely covered by the floors above (large views, fully faded in).
    bool checkCovered = false;
    bool allFloorsTransparent = false;
    bool resetCoveredCache = false;
    // Lights are drawn: opaque and large-ground tiles shade lower floors.
    bool collectShading = false;

    int diagonalCount() const { return drawDimension.width + drawDimension.height - 1; }
};

// What one collection over a range of diagonals produced.
template<typename T, typename Top = T>
struct Slice
{
    std::vector<FloorLists<T>> floors;
    FloorRange range;
    std::vector<Top> clearedTops;
};

// The position of the square (ix, iy) of the draw area on floor z, moved
// `shift` floors up; a square that cannot be moved there stays on the
// camera floor.
inline Position squareOnFloor(const Walk& walk, int64_t originX, int64_t originY, int ix, int iy, int shift, uint8_t z, bool floorExists)
{
    const int64_t x = originX + ix;
    const int64_t y = originY + iy;
    const bool movable = floorExists && x + shift >= 0 && x + shift <= kMapEdge && y + shift >= 0 && y + shift <= kMapEdge;
    return movable ? Position(static_cast<int32_t>(x + shift), static_cast<int32_t>(y + shift), z)
                   : Position(static_cast<int32_t>(x), static_cast<int32_t>(y), walk.camera.z);
}

// The slice's floor lists start empty.
template<typename Source, typename T, typename Top>
void collect(const Source& source, const Walk& walkToDo, int startDiagonal, int endDiagonal, Slice<T, Top>& slice)
{
    // A copy of its own, which the stores into the lists cannot alias, so
    // that it stays in registers over the walk.
    const Walk walk = walkToDo;
    const int width = walk.drawDimension.width;
    const int height = walk.drawDimension.height;
    const int64_t originX = static_cast<int64_t>(walk.camera.x) - walk.virtualCenter.x;
    const int64_t originY = static_cast<int64_t>(walk.camera.y) - walk.virtualCenter.y;
    for (int z = walk.lastVisibleFloor; z >= walk.scanFloor; --z) {
        FloorLists<T>& floor = slice.floors[static_cast<size_t>(z)];
        const auto floorZ = static_cast<uint8_t>(z);
        // Floors above are seen one square up-left per floor, those below
        // down-right.
        const int shift = walk.camera.z - z;
        const bool floorExists = z >= 0 && z <= walk.maxZ;
        // Most floors move whole, the row below the draw area included:
        // then no square needs the test of its own.
        const bool wholeFloorMoves = floorExists && originX + shift >= 0 && originX + shift + width - 1 <= kMapEdge && originY + shift >= 0 &&
            originY + shift + height <= kMapEdge;
        for (int diagonal = startDiagonal; diagonal < endDiagonal; ++diagonal) {
            // Diagonals from the height on start one row below the draw area.
            int ix = diagonal < height ? 0 : diagonal - height;
            for (int iy = diagonal - ix; iy >= 0 && ix < width; ++ix, --iy) {
                const Position position = wholeFloorMoves
                    ? Position(static_cast<int32_t>(originX + shift + ix), static_cast<int32_t>(originY + shift + iy), floorZ)
                    : squareOnFloor(walk, originX, originY, ix, iy, shift, floorZ, floorExists);
                // A reference where the source hands out one: no count taken
                // for the many tiles skipped.
                auto&& tile = source.getTile(position);
                if (!tile || !tile->isDrawable())
                    continue;
                bool visible = true;
                if (walk.checkCovered && tile->isCompletelyCovered(walk.firstVisibleFloor, walk.resetCoveredCache))
                    visible = walk.allFloorsTransparent && !(floorZ < walk.camera.z && tile->isCovered(walk.firstVisibleFloor));
                if (visible) {
                    tile->onCollectedByMapView(slice.clearedTops);
                    floor.visibleTiles.push_back(tile);
                }
                if (walk.collectShading && (tile->isFullyOpaque() || tile->hasLargeGround()))
                    floor.shadingTiles.push_back(tile);
            }
        }
        // A floor that received a tile or shades is drawn.
        if (!floor.visibleTiles.empty() || !floor.shadingTiles.empty())
            slice.range.include(floorZ);
    }
}

template<typename Top>
void applyClearedTops(std::vector<Top>& clearedTops)
{
    for (const Top& tile : clearedTops)
        tile->setDrawsOwnTop(false);
    clearedTops.clear();
}

// Every diagonal on the calling thread, straight into the lists.
template<typename Source, typename T, typename Top>
void collectSerial(const Source& source, const Walk& walk, Slice<T, Top>& result)
{
    for (FloorLists<T>& floor : result.floors)
        floor.clear();
    result.range = FloorRange{};
    result.clearedTops.clear();
    collect(source, walk, 0, walk.diagonalCount(), result);
    applyClearedTops(result.clearedTops);
}

// The squares of a diagonal: from its first column while iy >= 0 and ix < width.
inline int diagonalLength(const Walk& walk, int diagonal)
{
    const int height = walk.drawDimension.height;
    const int firstColumn = diagonal < height ? 0 : diagonal - height;
    return std::min(diagonal - firstColumn + 1, walk.drawDimension.width - firstColumn);
}

// Where each of `count` slices begins, and the end of the last: contiguous
// ranges of diagonals that hold about as many squares each. Equal numbers
// of diagonals would leave the slices of the short corner diagonals idle
// while the middle ones walk three times as many squares.
inline std::vector<int> sliceBounds(const Walk& walk, int count)
{
    const int diagonals = walk.diagonalCount();
    int64_t squares = 0;
    for (int diagonal = 0; diagonal < diagonals; ++diagonal)
        squares += diagonalLength(walk, diagonal);
    std::vector<int> bounds(static_cast<size_t>(count) + 1, diagonals);
    bounds[0] = 0;
    int diagonal = 0;
    int64_t walked = 0;
    for (int i = 1; i < count; ++i) {
        const int64_t share = squares * i / count;
        while (diagonal < diagonals && walked + diagonalLength(walk, diagonal) <= share)
            walked += diagonalLength(walk, diagonal++);
        bounds[static_cast<size_t>(i)] = diagonal;
    }
    return bounds;
}

// One contiguous range of diagonals per pool worker; the slices joined in
// order give the lists of the serial collection. Each slice hands back the
// tiles whose own-top drawing its corpses take over, and those are marked
// after the join: a neighbour may lie in the slice before, collected at the
// same moment.
template<typename Source, typename T, typename Top>
void collectParallel(ThreadPool& pool, const Source& source, const Walk& walk, std::vector<Slice<T, Top>>& slices, Slice<T, Top>& result)
{
    const auto count = static_cast<int>(slices.size());
    if (count == 0) {
        collectSerial(source, walk, result);
        return;
    }
    const std::vector<int> bounds = sliceBounds(walk, count);
    std::vector<std::future<void>> tasks;
    tasks.reserve(slices.size());
    for (int i = 0; i < count; ++i) {
        Slice<T, Top>& slice = slices[static_cast<size_t>(i)];
        for (FloorLists<T>& floor : slice.floors)
            floor.clear();
        slice.range = FloorRange{};
        slice.clearedTops.clear();
        const int start = bounds[static_cast<size_t>(i)];
        const int end = bounds[static_cast<size_t>(i) + 1];
        tasks.push_back(pool.submit([&source, &walk, &slice, start, end] { collect(source, walk, start, end, slice); }));
    }
    for (std::future<void>& task : tasks)
        task.wait();
    for (size_t z = 0; z < result.floors.size(); ++z) {
        FloorLists<T>& floor = result.floors[z];
        floor.clear();
        for (Slice<T, Top>& slice : slices) {
            FloorLists<T>& part = slice.floors[z];
            // Moved: the slice's list is emptied before its next collection anyway.
            floor.visibleTiles.insert(
                floor.visibleTiles.end(), std::make_move_iterator(part.visibleTiles.begin()), std::make_move_iterator(part.visibleTiles.end()));
            floor.shadingTiles.insert(
                floor.shadingTiles.end(), std::make_move_iterator(part.shadingTiles.begin()), std::make_move_iterator(part.shadingTiles.end()));
        }
    }
    result.range = FloorRange{};
    result.clearedTops.clear();
    for (Slice<T, Top>& slice : slices) {
        if (!slice.range.isEmpty()) {
            result.range.include(slice.range.lowest);
            result.range.include(slice.range.highest);
        }
        applyClearedTops(slice.clearedTops);
    }
}

}
