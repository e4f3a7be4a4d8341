/*
 * Checks where the shelf packer puts tiles on its square layers, when it opens a shelf or a layer,
 * and what it refuses. Each test starts with a new packer, and every position depends on the tiles
 * placed before it, so the order of the place calls is part of what is expected.
 */
#include <framework/graphics/vulkan/vulkanatlaspacker.h>

#include <gtest/gtest.h>

namespace {

using Placement = VulkanAtlasPacker::Placement;

void expectAt(const std::optional<Placement>& placed, uint32_t x, uint32_t y, uint32_t layer)
{
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->x, x);
    EXPECT_EQ(placed->y, y);
    EXPECT_EQ(placed->layer, layer);
}

}

TEST(VulkanAtlasPacker, tilesKeepAOnePixelGutterOnTheirShelf)
{
    VulkanAtlasPacker packer(64, 4);
    const auto first = packer.place(1, 1);
    expectAt(first, 0, 0, 0);
    // 1 pixel of tile and 1 of gutter: the next tile starts at x = 2.
    expectAt(packer.place(1, 1), 2, 0, 0);

    const VulkanAtlasRegion region = packer.regionOf(*first, 1, 1);
    EXPECT_TRUE(region.valid);
    EXPECT_FLOAT_EQ(region.uMin, 0);
    EXPECT_FLOAT_EQ(region.vMin, 0);
    // The region leaves the gutter out: 1 pixel of 64, not 2.
    EXPECT_FLOAT_EQ(region.uMax, 1.0f / 64);
    EXPECT_FLOAT_EQ(region.vMax, 1.0f / 64);
    EXPECT_EQ(region.width, 1u);
    EXPECT_EQ(region.height, 1u);
}

TEST(VulkanAtlasPacker, aShorterTileReusesATallerShelfAndATallerOneOpensAShelfBelow)
{
    VulkanAtlasPacker packer(64, 4);
    expectAt(packer.place(10, 20), 0, 0, 0); // shelf of height 21
    expectAt(packer.place(10, 30), 0, 21, 0); // taller: a shelf below, 31 high
    expectAt(packer.place(10, 5), 11, 0, 0); // shorter: the first shelf that has room
    // 25 and its gutter make 26, too high for the first shelf's 21 but within the second's 31.
    expectAt(packer.place(10, 25), 11, 21, 0); // fits the second shelf only
}

TEST(VulkanAtlasPacker, aTileAsWideAsALayerFitsButOneAsHighIsRefusedWithoutANewLayer)
{
    VulkanAtlasPacker packer(64, 4);
    expectAt(packer.place(64, 10), 0, 0, 0);
    // Height counts the gutter, 64 + 1 > 64, while a tile's width may reach the layer's edge
    // without one.
    EXPECT_FALSE(packer.place(10, 64));
    EXPECT_FALSE(packer.place(65, 1));
    EXPECT_FALSE(packer.place(0, 5));
    EXPECT_EQ(packer.getLayerCount(), 1u);
    // The full-width shelf takes nothing more.
    expectAt(packer.place(1, 1), 0, 11, 0);
}

TEST(VulkanAtlasPacker, layersFillInOrderUpToTheLimit)
{
    VulkanAtlasPacker packer(64, 3);
    // 63 x 63 takes a whole layer with its gutter.
    for (uint32_t layer = 0; layer < 3; ++layer)
        expectAt(packer.place(63, 63), 0, 0, layer);
    EXPECT_EQ(packer.getLayerCount(), 3u);
    EXPECT_FALSE(packer.place(63, 63));
    EXPECT_EQ(packer.getLayerCount(), 3u);
}
