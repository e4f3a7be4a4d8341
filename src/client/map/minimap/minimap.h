#pragma once

// What the client remembers of the world (client/map/minimap, the lowest
// layer of the map): the minimap's blocks of colours, walkability and
// speeds, fed by the store as tiles change and read by the path searches,
// its ZBMM file (zbmmfile.h) and its image import, g_minimap's bindings,
// and the integer screen arithmetic the map's layers share (mapmath.h).

#include "minimapblock.h"

#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/spinlock.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class Image;
class Position;

// What the client remembers of every map position it has seen or imported
// (g_minimap): a colour, walkability flags and a walking speed, in blocks of
// 64 x 64 tiles per floor made on demand. It is filled as map tiles change,
// imported from images of the world, saved to and loaded from the user's ZBMM
// file, read by the path finder for positions the map does not know, and
// drawn by the minimap widget.
//
// Threads: the path-finding workers read tiles while the logic thread
// changes them; every lookup, creation, read and write takes the one spin
// lock. Blocks are shared pointers, so a block handed out stays alive after
// clean().
class Minimap
{
public:
    // The highest x or y of a map position.
    static constexpr int kMaxCoordinate = 65534;
    // The palette index of "#3300cc", the water of imported images, which
    // leaves its tiles unknown.
    static constexpr uint8_t kWaterColor = 40;

    // The index of a colour in the 6 x 6 x 6 palette.
    static uint8_t paletteIndex(uint8_t red, uint8_t green, uint8_t blue) { return (red / 51) * 36 + (green / 51) * 6 + blue / 51; }

    bool hasBlock(const Position& position) const;
    // The block of the position, made empty when absent; null for a
    // position outside the map or above the highest floor.
    MinimapBlockPtr getBlock(const Position& position);
    // kUnknownMinimapTile where no block is (nothing is made).
    MinimapTile getTile(const Position& position) const;
    // Stores the tile and marks its block as holding data; a new colour
    // makes the block's picture due for an update. Positions outside the
    // map are ignored.
    // The map feeds it what its tiles show (Tile::getMinimapTile).
    void updateTile(const Position& position, const MinimapTile& tile);

    // For the minimap widget: when the block's picture is due, hands its
    // tiles (MinimapBlock::tiles) to `read` under the lock, clears the mark
    // and answers true; false when the picture is current. The path
    // finder's workers wait while `read` runs: it should only read.
    template<typename Read>
    bool readDueTiles(MinimapBlock& block, Read&& read) const
    {
        const std::lock_guard lock(m_lock);
        if (!block.mustUpdate())
            return false;
        read(block.tiles());
        block.setMustUpdate(false);
        return true;
    }

    // Where the minimap widget draws a map position inside its rectangle at
    // a scale in pixels per tile: (-1, -1) for another floor than the
    // camera's, an empty rectangle or a scale not above 0. The widget draws
    // truncate(width / scale) columns and ceil(height / scale) rows centred
    // on the camera.
    static Point getTilePoint(const Position& position, const Rect& rect, const Position& camera, float scale);

    // Drops every block of every floor. The memory of the blocks nobody
    // else holds is kept (up to kMaxSpareBlocks) for the next load.
    void clean();

    // Imports an image of the world with its top-left pixel at topLeft: each
    // pixel's colour, its channels scaled by the factor (0.01 and less count
    // as 1) and taken modulo 256, becomes the palette colour of a tile not
    // seen yet. Transparent and water pixels are skipped, and so are those
    // that fall outside the map. Logs "failed to load ZBMM minimap: ..." and
    // answers false when the image cannot be read.
    bool loadImage(const std::string& fileName, const Position& topLeft, float colorFactor);
    // Reads a ZBMM file into the blocks. A file that is not one, that
    // breaks off or holds a broken block, or that holds more blocks than one
    // load reads, logs "failed to load ZBMM minimap: ..." and answers false;
    // the blocks read before stay.
    bool loadZbmm(const std::string& fileName);
    // Each block read takes 12288 bytes, from a record that may be 35 bytes
    // long: a load reads at most this many, 384 MiB of tiles, a world of
    // 4096 x 2048 tiles on every floor.
    static constexpr size_t kDefaultLoadBlockLimit = 32768;
    void setLoadBlockLimit(size_t limit) { m_loadBlockLimit = limit; }
    // Writes every block that holds data into a ZBMM file of the write
    // directory. The file is written under a temporary name and takes the
    // place of the old one only once it is complete: a failed save logs
    // "failed to save ZBMM minimap: ..." and leaves the old file as it was.
    bool saveZbmm(const std::string& fileName);

    // Blocks whose memory clean() keeps: 4096 blocks are about 50 MB.
    static constexpr size_t kMaxSpareBlocks = 4096;

private:
    using BlockMap = boost::unordered_flat_map<uint32_t, MinimapBlockPtr>;

    // The key of a position's block; the position must lie inside the map.
    static uint32_t blockKey(int x, int y)
    {
        return static_cast<uint32_t>(y / MinimapBlock::kSize) * 1024 + static_cast<uint32_t>(x / MinimapBlock::kSize);
    }
    static bool isInside(int x, int y) { return x >= 0 && y >= 0 && x <= kMaxCoordinate && y <= kMaxCoordinate; }
    static bool isInside(const Position& position);

    // Under the lock.
    MinimapBlock& blockFor(uint8_t z, uint32_t key);
    void importImage(const Image& image, const Position& topLeft, float colorFactor);
    void storeLoadedBlock(int x, int y, uint8_t z, MinimapBlockPtr loaded);
    // A block for the loader to fill whole: a spare one, else a new one.
    MinimapBlockPtr takeUnfilledBlock();
    // Under the lock; `block` must be held by nobody else.
    void keepSpareBlock(MinimapBlockPtr block);
    // The ZBMM file of every block that holds data, floor by floor.
    std::string encodeZbmm() const;

    // One map per floor; a position's floor is a byte, so every floor has one.
    std::array<BlockMap, 256> m_floors;
    // Freed blocks kept for the next load: a load of thousands of blocks
    // would otherwise fault in all their memory afresh (the heap gives it
    // back to the system once they are all freed).
    std::vector<MinimapBlockPtr> m_spareBlocks;
    size_t m_loadBlockLimit = kDefaultLoadBlockLimit;
    mutable SpinLock m_lock;
};

extern Minimap g_minimap;
