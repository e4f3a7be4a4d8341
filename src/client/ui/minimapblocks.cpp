#include "minimapblocks.h"

#include "minimapgrid.h"

#include <client/map/minimap/mapmath.h>
#include <client/map/minimap/minimap.h>
#include <framework/core/color.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kUnknownColor = 255;
constexpr int kBlockSize = MinimapBlock::kSize;
constexpr int kHighestBlockCoordinate = 65535;

// The RGBA bytes of each colour byte.
using PixelTable = std::array<std::array<uint8_t, 4>, 256>;

const PixelTable& pixelTable()
{
    static const PixelTable table = [] {
        PixelTable made{};
        for (int value = 0; value < 256; ++value) {
            const Color color = value == kUnknownColor ? Color::black : Color::from8bit(value);
            made[static_cast<size_t>(value)] = {color.r(), color.g(), color.b(), color.a()};
        }
        return made;
    }();
    return table;
}

// The RGBA pixels of a block's tiles; false when every tile is unknown.
bool fillPixels(const MinimapTile* tiles, uint8_t* pixels)
{
    const PixelTable& table = pixelTable();
    bool shows = false;
    for (size_t tile = 0; tile < MinimapBlock::kTileCount; ++tile, pixels += 4) {
        const uint8_t color = tiles[tile].color;
        std::memcpy(pixels, table[color].data(), 4);
        shows |= color != kUnknownColor;
    }
    return shows;
}

// The block's picture anew when it is due. Built in one pass under the
// minimap's lock: a copy of the colours first would take as long again.
void updatePicture(MinimapBlock& block)
{
    std::vector<uint8_t> pixels;
    bool shows = false;
    const auto read = [&pixels, &shows](const MinimapTile* tiles) {
        pixels.resize(MinimapBlock::kTileCount * 4);
        shows = fillPixels(tiles, pixels.data());
    };
    if (!g_minimap.readDueTiles(block, read))
        return;
    if (!shows) {
        block.setTexture(nullptr);
        return;
    }
    const auto image = std::make_shared<Image>(Size(kBlockSize, kBlockSize), std::move(pixels));
    block.setTexture(std::make_shared<Texture>(image, MipmapChain::None));
}

void drawBlock(const Position& position, int x, int y, int side)
{
    if (!g_minimap.hasBlock(position))
        return;
    const MinimapBlockPtr block = g_minimap.getBlock(position);
    if (!block)
        return;
    updatePicture(*block);
    if (const TexturePtr& texture = block->getTexture())
        g_drawPool.addTexturedRect(Rect(x, y, side, side), texture, Rect(0, 0, kBlockSize, kBlockSize), Color::white);
}

} // namespace

void drawMinimapBlocks(const Rect& content, const Position& camera, float scale)
{
    const double blockPixels = static_cast<double>(kBlockSize * scale);
    if (!(blockPixels > 1.0))
        return;
    const MinimapGrid grid(content, camera, scale);
    // The start of the top-left tile's block; the remainders keep the sign
    // of the coordinate.
    const int64_t remainderX = grid.firstX() % kBlockSize;
    const int64_t remainderY = grid.firstY() % kBlockSize;
    const int64_t originX = content.x1 - (truncToInt(static_cast<float>(remainderX) * scale) + static_cast<int64_t>(grid.overhangX()));
    const int64_t originY = content.y1 - (truncToInt(static_cast<float>(remainderY) * scale) + static_cast<int64_t>(grid.overhangY()));
    const int side = truncToInt(kBlockSize * scale);

    // The pixels advance by the block's size, truncated after each
    // addition; in doubles, whose integers reach past int's and whose
    // infinity, at a scale too large for a float, ends the walk.
    int64_t blockY = grid.firstY() - remainderY;
    for (double y = static_cast<double>(originY); y <= content.y2; y = std::trunc(y + blockPixels), blockY += kBlockSize) {
        if (blockY > kHighestBlockCoordinate)
            break;
        if (blockY < 0)
            continue;
        int64_t blockX = grid.firstX() - remainderX;
        for (double x = static_cast<double>(originX); x <= content.x2; x = std::trunc(x + blockPixels), blockX += kBlockSize) {
            if (blockX > kHighestBlockCoordinate)
                break;
            if (blockX < 0)
                continue;
            const Position block(static_cast<int32_t>(blockX), static_cast<int32_t>(blockY), camera.z);
            drawBlock(block, clampToInt(static_cast<int64_t>(x)), clampToInt(static_cast<int64_t>(y)), side);
        }
    }
}
