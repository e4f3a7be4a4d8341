/*
 * Keeps remembered tiles in one hash map of blocks per floor and moves them between memory, images
 * and ZBMM files. A tile is found in two steps: blockKey picks the block, tileAt the tile in it;
 * reads leave an absent block absent, while updates and imports make it through blockFor. Loading
 * and saving do their zlib work outside the spin lock: loadZbmm inflates into a private block that
 * storeLoadedBlock then publishes, and encodeZbmm copies a block's tiles before compressing them.
 * Blocks freed by clean go into a pool that takeUnfilledBlock draws on for the next load.
 */
#include "minimap.h"
#include "mapmath.h"
#include "zbmmfile.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/graphics/image/image.h>
#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

// The name of a file of the write directory, as the file system would place
// it there, made a path of the real folder.
std::filesystem::path realWritePath(const std::string& fileName)
{
    // Leading slashes must go: joining an absolute path would replace the write directory instead
    // of extending it, so "/a.zbmm" becomes "a.zbmm". A name of slashes alone gives an empty rest,
    // as substr accepts a start equal to the size.
    const size_t start = fileName.find_first_not_of('/');
    return std::filesystem::path(g_resources.getWriteDir()) / fileName.substr(start == std::string::npos ? fileName.size() : start);
}

} // namespace

bool Minimap::isInside(const Position& position)
{
    // The bounds keep block keys unique: 65534 / 64 is 1023, so a block's column stays below the
    // 1024 that blockKey multiplies its row by.
    return isInside(position.x, position.y) && position.z <= Position::highestFloor();
}

bool Minimap::hasBlock(const Position& position) const
{
    if (!isInside(position))
        return false;
    const std::lock_guard lock(m_lock);
    return m_floors[position.z].contains(blockKey(position.x, position.y));
}

MinimapBlockPtr Minimap::getBlock(const Position& position)
{
    if (!isInside(position))
        return nullptr;
    const uint32_t key = blockKey(position.x, position.y);
    const std::lock_guard lock(m_lock);
    // Making the block and copying its pointer happen under one lock, so clean() cannot drop it in
    // between. The copy raises the use count, which keeps clean() from recycling the block.
    blockFor(position.z, key);
    return m_floors[position.z].at(key);
}

MinimapBlock& Minimap::blockFor(uint8_t z, uint32_t key)
{
    // The reference returned is to the block, not to its slot in the map, so a later insertion
    // that moves the slots leaves it valid. It holds only while the caller keeps the lock.
    MinimapBlockPtr& block = m_floors[z][key];
    if (!block)
        block = std::make_shared<MinimapBlock>();
    return *block;
}

MinimapTile Minimap::getTile(const Position& position) const
{
    if (!isInside(position))
        return kUnknownMinimapTile;
    const std::lock_guard lock(m_lock);
    const BlockMap& floor = m_floors[position.z];
    const auto found = floor.find(blockKey(position.x, position.y));
    return found == floor.end() ? kUnknownMinimapTile : found->second->tileAt(position.x, position.y);
}

void Minimap::updateTile(const Position& position, const MinimapTile& tile)
{
    if (!isInside(position))
        return;
    const std::lock_guard lock(m_lock);
    MinimapBlock& block = blockFor(position.z, blockKey(position.x, position.y));
    MinimapTile& stored = block.tileAt(position.x, position.y);
    // Compared before the tile is overwritten. The picture shows colours alone, so a change of
    // flags or speed does not make it due.
    if (stored.color != tile.color)
        block.setMustUpdate(true);
    stored = tile;
    block.setHasData();
}

// Works out each axis alone: the distance in tiles from the first one drawn, scaled to pixels,
// less half of what the drawn tiles exceed the rectangle by, plus half a tile to reach its middle.
// With a width of 100 from x 10 and scale 4 there are 25 columns, 12 of them before the camera, so
// the camera's tile lies at 10 + 48 - 0 + 2 = 60.
Point Minimap::getTilePoint(const Position& position, const Rect& rect, const Position& camera, float scale)
{
    if (!rect.isValid() || position.z != camera.z || !(scale > 0))
        return {-1, -1};
    const int width = rect.width();
    const int height = rect.height();
    const int columns = truncToInt(static_cast<float>(width) / scale);
    const int rows = truncToInt(std::ceil(static_cast<float>(height) / scale));
    const int half = truncToInt(static_cast<float>(truncToInt(scale)) * 0.5f);
    // Positions and scales come from scripts: the sums are made wide.
    const auto axis = [scale, half](int start, int size, int count, int tile, int center) {
        const int64_t first = static_cast<int64_t>(center) - (count - 1) / 2;
        // Negative when the tiles do not fill the rectangle: 25 columns at scale 4 in a width of
        // 102 give -1, which moves them one pixel inwards.
        const int overhang =
            truncToInt(static_cast<float>(static_cast<int64_t>(truncToInt(static_cast<float>(count) * scale)) - size) * 0.5f);
        return clampToInt(static_cast<int64_t>(start) + truncToInt(static_cast<float>(tile - first) * scale) - overhang + half);
    };
    return {axis(rect.x1, width, columns, position.x, camera.x), axis(rect.y1, height, rows, position.y, camera.y)};
}

void Minimap::clean()
{
    const std::lock_guard lock(m_lock);
    for (BlockMap& floor : m_floors) {
        for (auto& [key, block] : floor) {
            // A block the widget still holds stays its own.
            if (block.use_count() == 1)
                keepSpareBlock(std::move(block));
        }
        // Blocks moved to the pool leave null pointers behind. They must be gone before the lock
        // is released, since getTile follows a found pointer without a check.
        floor.clear();
    }
}

void Minimap::keepSpareBlock(MinimapBlockPtr block)
{
    // A spare block's picture is built anew for its next tiles.
    block->setTexture(nullptr);
    // A spare keeps its old tiles and its data mark, so it may only go to a caller that overwrites
    // all tiles; blockFor therefore makes new blocks instead. Past the limit the block is freed
    // when the parameter goes.
    if (m_spareBlocks.size() < kMaxSpareBlocks)
        m_spareBlocks.push_back(std::move(block));
}

MinimapBlockPtr Minimap::takeUnfilledBlock()
{
    {
        const std::lock_guard lock(m_lock);
        if (!m_spareBlocks.empty()) {
            MinimapBlockPtr block = std::move(m_spareBlocks.back());
            m_spareBlocks.pop_back();
            // Its tiles are written whole by the loader, which also marks it
            // as holding data.
            block->setMustUpdate(true);
            return block;
        }
    }
    return std::make_shared<MinimapBlock>(MinimapBlock::Unfilled{});
}

bool Minimap::loadImage(const std::string& fileName, const Position& topLeft, float colorFactor)
{
    // Written as a negation so that NaN, which fails every comparison, also becomes 1.
    if (!(colorFactor > 0.01f) || !std::isfinite(colorFactor))
        colorFactor = 1.0f;
    try {
        if (topLeft.z > Position::highestFloor())
            throw stdext::exception("the image's floor {} lies above the highest floor {}", topLeft.z, Position::highestFloor());
        const std::string path = g_resources.guessFilePath(fileName, "png");
        const ImagePtr image = Image::loadFromFile(path);
        // importImage steps four bytes per pixel and reads the fourth as alpha, so no other pixel
        // size may pass.
        if (!image || image->getBpp() != 4)
            throw stdext::exception("'{}' is no image that can be read", path);
        importImage(*image, topLeft, colorFactor);
        return true;
    } catch (const std::exception& error) {
        g_logger.error("failed to load ZBMM minimap: {}", error.what());
        return false;
    }
}

void Minimap::importImage(const Image& image, const Position& topLeft, float colorFactor)
{
    // A channel's value after the factor, for each value it can have.
    std::array<uint8_t, 256> scaled{};
    // Reduced before the cast, because converting a double beyond the range of uint8_t is
    // undefined: 200 with a factor of 1.5 gives 300, then 44.
    for (size_t value = 0; value < scaled.size(); ++value)
        scaled[value] = static_cast<uint8_t>(std::fmod(std::trunc(static_cast<double>(value) * colorFactor), 256.0));

    const uint8_t* pixel = image.getPixelData();
    for (int row = 0; row < image.getHeight(); ++row) {
        const int y = topLeft.y + row;
        if (!isInside(0, y)) {
            // The skipped row's pixels must still be stepped over, or the next row would read from
            // the wrong place.
            pixel += static_cast<size_t>(image.getWidth()) * 4;
            continue;
        }
        const std::lock_guard lock(m_lock);
        // Found anew for each row: the lock is released between rows, and clean() may free the
        // block meanwhile. Within a row the pointer saves a map look-up for each pixel.
        MinimapBlock* block = nullptr;
        uint32_t blockOfRow = 0;
        for (int column = 0; column < image.getWidth(); ++column, pixel += 4) {
            const int x = topLeft.x + column;
            if (pixel[3] == 0 || !isInside(x, y))
                continue;
            // Water is recognised after scaling, so the factor decides which source colours count
            // as it. Unscaled, 51, 0, 204 gives 36 + 0 + 4 = 40.
            const uint8_t color = paletteIndex(scaled[pixel[0]], scaled[pixel[1]], scaled[pixel[2]]);
            if (color == kWaterColor)
                continue;
            if (const uint32_t key = blockKey(x, y); !block || key != blockOfRow) {
                block = &blockFor(topLeft.z, key);
                blockOfRow = key;
            }
            MinimapTile& tile = block->tileAt(x, y);
            if (tile.hasFlag(MinimapTileWasSeen))
                continue;
            tile.color = color;
            // The speed is left alone, which in a new block is the unknown tile's 10.
            tile.flags = 0;
            block->setMustUpdate(true);
        }
    }
}

bool Minimap::loadZbmm(const std::string& fileName)
{
    try {
        const std::string contents = g_resources.readFileContents(fileName);
        ZbmmReader reader(std::span(reinterpret_cast<const uint8_t*>(contents.data()), contents.size()));
        size_t blocksRead = 0;
        while (const std::optional<ZbmmBlockRecord> record = reader.next(Position::highestFloor())) {
            // Counts before it inflates: with a limit of 2 the third record throws, and the two
            // blocks before it stay stored.
            if (blocksRead++ == m_loadBlockLimit)
                throw stdext::exception("{}: more than {} blocks; the block at byte {} and those after it are not read", fileName,
                    m_loadBlockLimit, record->offset);
            // Inflated outside the lock into a block of its own: a broken
            // record changes nothing, and the path finder's workers do not
            // wait for zlib.
            MinimapBlockPtr block = takeUnfilledBlock();
            inflateZbmmBlock(*record, block->bytes());
            // The record's x and y need not be multiples of 64, as blockKey rounds them down to
            // their block; even 65535 falls into column 1023.
            storeLoadedBlock(record->x, record->y, record->z, std::move(block));
        }
        return true;
    } catch (const std::exception& error) {
        g_logger.error("failed to load ZBMM minimap: {}", error.what());
        return false;
    }
}

void Minimap::storeLoadedBlock(int x, int y, uint8_t z, MinimapBlockPtr loaded)
{
    // Needs no lock yet, as nobody else can reach the block before it is stored.
    loaded->setHasData();
    const std::lock_guard lock(m_lock);
    MinimapBlockPtr& block = m_floors[z][blockKey(x, y)];
    if (!block) {
        block = std::move(loaded);
        return;
    }
    // A block already handed out (to the minimap widget) keeps its identity.
    std::memcpy(block->bytes(), loaded->bytes(), MinimapBlock::kByteSize);
    block->setMustUpdate(true);
    block->setHasData();
    keepSpareBlock(std::move(loaded));
}

std::string Minimap::encodeZbmm() const
{
    ZbmmWriter writer;
    std::vector<uint8_t> tiles(MinimapBlock::kByteSize);
    for (size_t z = 0; z <= Position::highestFloor(); ++z) {
        // Holds shared pointers, so a clean() during the save does not destroy these blocks. Each
        // is saved as it stands when its own copy is made, not as the whole map stood at one
        // moment.
        std::vector<std::pair<uint32_t, MinimapBlockPtr>> blocks;
        {
            const std::lock_guard lock(m_lock);
            for (const auto& entry : m_floors[z]) {
                if (entry.second->hasData())
                    blocks.push_back(entry);
            }
        }
        for (const auto& [key, block] : blocks) {
            // Copied under the lock, compressed outside it: the path
            // finder's workers do not wait for zlib.
            {
                const std::lock_guard lock(m_lock);
                std::memcpy(tiles.data(), block->bytes(), MinimapBlock::kByteSize);
            }
            // Undoes blockKey: 32000, 32100 has the key 501 * 1024 + 500, which gives back the
            // block's corner 32000, 32064.
            writer.addBlock(static_cast<uint16_t>((key % 1024) * MinimapBlock::kSize),
                static_cast<uint16_t>((key / 1024) * MinimapBlock::kSize), static_cast<uint8_t>(z), tiles.data());
        }
    }
    return writer.finish();
}

bool Minimap::saveZbmm(const std::string& fileName)
{
    const std::string temporaryName = fileName + ".tmp";
    // Only a file this save made is removed again: a name the file system
    // refused may point anywhere.
    bool created = false;
    try {
        // Encoded before the file is made, so a failure to compress leaves nothing to remove.
        const std::string bytes = encodeZbmm();
        {
            const FileStreamPtr file = g_resources.createFile(temporaryName);
            created = true;
            file->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
            file->close();
        }
        std::error_code error;
        // The file is closed by now, since some systems refuse to rename an open one. The error
        // code is turned into an exception so that every failure passes through the one clean-up
        // below.
        std::filesystem::rename(realWritePath(temporaryName), realWritePath(fileName), error);
        if (error)
            throw stdext::exception("cannot replace '{}': {}", fileName, error.message());
        return true;
    } catch (const std::exception& error) {
        g_logger.error("failed to save ZBMM minimap: {}", error.what());
        if (created) {
            std::error_code ignored;
            std::filesystem::remove(realWritePath(temporaryName), ignored);
        }
        return false;
    }
}
