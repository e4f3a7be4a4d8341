#include "minimapblocks.h"

#include "minimapgrid.h"

#include <client/map/minimap/mapmath.h>
#include <client/map/minimap/minimap.h>
#include <framework/core/color.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <array>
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

void drawBlock(const Position& block, int x, int y, int side, MinimapBlockColors& colors)
{
    if (!g_minimap.hasBlock(block))
        return;
    const MinimapBlockPtr found = g_minimap.getBlock(block);
    if (!found)
        return;
    if (g_minimap.takeDueColors(*found, colors))
        found->setTexture(buildMinimapBlockPicture(colors));
    if (const TexturePtr& texture = found->getTexture())
        g_drawPool.addTexturedRect(Rect(x, y, side, side), texture, Rect(0, 0, kBlockSize, kBlockSize), Color::white);
}

// The next block's pixel, the advance truncated after each addition.
int64_t advance(int64_t pixel, double blockPixels)
{
    return static_cast<int64_t>(static_cast<double>(pixel) + blockPixels);
}

} // namespace

TexturePtr buildMinimapBlockPicture(const MinimapBlockColors& colors)
{
    const PixelTable& table = pixelTable();
    bool shows = false;
    std::vector<uint8_t> pixels(colors.size() * 4);
    uint8_t* pixel = pixels.data();
    for (const uint8_t color : colors) {
        std::memcpy(pixel, table[color].data(), 4);
        pixel += 4;
        shows |= color != kUnknownColor;
    }
    if (!shows)
        return nullptr;
    const auto image = std::make_shared<Image>(Size(kBlockSize, kBlockSize), std::move(pixels));
    return std::make_shared<Texture>(image, MipmapChain::None);
}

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

    MinimapBlockColors colors;
    int64_t blockY = grid.firstY() - remainderY;
    for (int64_t y = originY; y <= content.y2; y = advance(y, blockPixels), blockY += kBlockSize) {
        if (blockY < 0 || blockY > kHighestBlockCoordinate)
            continue;
        int64_t blockX = grid.firstX() - remainderX;
        for (int64_t x = originX; x <= content.x2; x = advance(x, blockPixels), blockX += kBlockSize) {
            if (blockX >= 0 && blockX <= kHighestBlockCoordinate)
                drawBlock(Position(static_cast<int32_t>(blockX), static_cast<int32_t>(blockY), camera.z), clampToInt(x), clampToInt(y),
                    side, colors);
        }
    }
}
