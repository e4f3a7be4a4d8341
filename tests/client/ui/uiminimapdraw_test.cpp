// The minimap widget's drawing, read back from the interface pool: the
// widget colour under the blocks' pictures, each block's square on the
// grid, the pictures' palette, when they are rebuilt, and the satellite
// map in their place when it has pictures for the floor.

#include "uiminimaptest.h"

#include <client/map/minimap/minimapblock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <support/satelliteindexbuilder.h>

#include <array>
#include <cstdint>

namespace uiminimaptest {
namespace {

constexpr Color kWidgetColor(10, 20, 30);

void setColor(const Position& position, uint8_t color)
{
    g_minimap.updateTile(position, MinimapTile{MinimapTileWasSeen, color, 10});
}

// The RGBA of a texture's pixel, from the image it waits to upload.
std::array<uint8_t, 4> pixelOf(const Texture& texture, int x, int y)
{
    const ImagePtr& image = texture.getPendingImage();
    const uint8_t* pixel =
        image->getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(image->getWidth()) + static_cast<size_t>(x)) * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

class UIMinimapDrawTest : public UIMinimapTest
{
protected:
    // Its colour under a content rectangle of 64 x 64 at (20, 30).
    UIMinimapPtr framedMinimap(const Position& camera = kCamera)
    {
        const UIMinimapPtr widget = minimap(Rect(18, 28, 68, 68), camera);
        widget->setPadding(2);
        widget->setColor(kWidgetColor);
        return widget;
    }
};

TEST_F(UIMinimapDrawTest, ABlocksPictureShowsThePaletteOverTheWidgetColour)
{
    // Block (64, 64): tile (64 + i, 64) of colour i's value.
    const uint8_t colors[] = {180, 30, 5, 255, 216, 0};
    for (int i = 0; i < 6; ++i)
        setColor({64 + i, 64, 7}, colors[i]);
    const UIMinimapPtr widget = framedMinimap();

    const std::vector<PoolFrameRect> frame = drawnBy(widget);
    ASSERT_EQ(frame.size(), 2u);
    const Rect content(20, 30, 64, 64);
    EXPECT_EQ(frame[0].rect, content);
    EXPECT_EQ(frame[0].color, kWidgetColor);
    EXPECT_EQ(frame[0].texture, nullptr);
    // The grid's first tile (69, 69) is the block's fifth: the block starts 5 pixels before the content.
    EXPECT_EQ(frame[1].rect, Rect(15, 25, 64, 64));
    EXPECT_EQ(frame[1].color, Color::white);
    for (const PoolFrameRect& quad : frame)
        EXPECT_EQ(quad.clip, content);

    ASSERT_NE(frame[1].texture, nullptr);
    const Texture& picture = *frame[1].texture;
    EXPECT_EQ(picture.getSize(), Size(64, 64));
    const std::array<uint8_t, 4> expected[] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pixelOf(picture, i, 0), expected[i]) << "colour " << int{colors[i]};
    EXPECT_EQ(pixelOf(picture, 63, 63), (std::array<uint8_t, 4>{0, 0, 0, 255})) << "unknown tiles are black";
}

TEST_F(UIMinimapDrawTest, ABlockOfUnknownTilesDrawsNothing)
{
    g_minimap.getBlock(kCamera);
    const UIMinimapPtr widget = framedMinimap();
    const std::vector<PoolFrameRect> frame = drawnBy(widget);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].color, kWidgetColor);
    EXPECT_EQ(g_minimap.getBlock(kCamera)->getTexture(), nullptr);
    EXPECT_FALSE(g_minimap.getBlock(kCamera)->mustUpdate());
}

TEST_F(UIMinimapDrawTest, APictureIsRebuiltOnceForEachChange)
{
    setColor(kCamera, 180);
    const UIMinimapPtr widget = framedMinimap();
    const MinimapBlockPtr block = g_minimap.getBlock(kCamera);

    drawnBy(widget);
    const TexturePtr first = block->getTexture();
    ASSERT_NE(first, nullptr);
    drawnBy(widget);
    EXPECT_EQ(block->getTexture(), first) << "an unchanged block keeps its picture";

    setColor(kCamera, 30);
    const std::vector<PoolFrameRect> frame = drawnBy(widget);
    const TexturePtr second = block->getTexture();
    ASSERT_NE(second, first);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[1].texture, second.get());
    drawnBy(widget);
    EXPECT_EQ(block->getTexture(), second);
}

TEST_F(UIMinimapDrawTest, TheBlocksLieOnTheGridFromTheTopLeftBlockOn)
{
    const struct Case
    {
        const char* name;
        Rect rect;
        float scale;
        Position camera;
        std::vector<Position> blocks;
        std::vector<Rect> squares;
    } cases[] = {
        // 75 columns from x 63 and 16 rows from y 93, one pixel over the
        // top: the blocks of x 0, 64 and 128 reach the content, those of
        // x 192 and y 128 and of floor 6 do not.
        {"a row of three at 4", Rect(10, 20, 300, 61), 4.0f, kCamera,
            {{0, 64, 7}, {64, 64, 7}, {128, 64, 7}, {192, 64, 7}, {64, 128, 7}, {64, 64, 6}},
            {Rect(-242, -97, 256, 256), Rect(14, -97, 256, 256), Rect(270, -97, 256, 256)}},
        // The grid starts at x and y -39, so the first block, of 0, 39 pixels in.
        {"near the map's corner", Rect(0, 0, 100, 100), 1.0f, {10, 10, 7}, {{0, 0, 7}}, {Rect(39, 39, 64, 64)}},
        {"a block of a pixel", Rect(0, 0, 100, 100), 1.0f / 64, kCamera, {{64, 64, 7}}, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        g_minimap.clean();
        for (const Position& block : row.blocks)
            setColor(block, 180);
        const UIMinimapPtr widget = minimap(row.rect, row.camera);
        widget->setScale(row.scale);
        const std::vector<PoolFrameRect> frame = drawnBy(widget);
        ASSERT_EQ(frame.size(), row.squares.size() + 1);
        for (size_t square = 0; square < row.squares.size(); ++square) {
            EXPECT_EQ(frame[square + 1].rect, row.squares[square]) << square;
            EXPECT_NE(frame[square + 1].texture, nullptr);
        }
    }
    // The tile a picture shows at a pixel is the one getTilePoint places there.
    const UIMinimapPtr widget = minimap(cases[0].rect, kCamera);
    widget->setScale(4.0f);
    EXPECT_EQ(widget->getTilePoint(kCamera), Point(14 + (kCamera.x - 64) * 4 + 2, -97 + (kCamera.y - 64) * 4 + 2));
}

TEST_F(UIMinimapDrawTest, NoCameraOrNoVisibleAreaDrawsNoBlocks)
{
    setColor(kCamera, 180);
    EXPECT_EQ(drawnBy(framedMinimap(Position())).size(), 1u) << "the colour alone";

    const UIMinimapPtr widget = framedMinimap();
    const auto clipped = [&widget](const Rect& clip) {
        return recordPoolFrame([&] {
            g_drawPool.getCurrentPool()->setClipRect(clip);
            widget->drawSelf(DrawPoolType::ForegroundUI);
        });
    };
    const std::vector<PoolFrameRect> inside = clipped(Rect(0, 0, 40, 40));
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[1].clip, Rect(20, 30, 20, 10)) << "within the parent's clip";
    EXPECT_TRUE(clipped(Rect(0, 0, 10, 10)).empty()) << "outside the parent's clip";

    // A block's size beyond a float's ends the walk after the first block.
    widget->setMaxZoom(127);
    widget->setZoom(127);
    EXPECT_EQ(drawnBy(widget).size(), 2u);

    widget->setPadding(40);
    EXPECT_TRUE(drawnBy(widget).empty());
    // Outside the interface pool's recording there is nothing to draw into.
    widget->setPadding(2);
    widget->drawSelf(DrawPoolType::ForegroundUI);
    EXPECT_TRUE(takePoolFrameCommands(DrawPoolType::ForegroundUI).empty());
}

TEST_F(UIMinimapDrawTest, TheSatelliteMapTakesThePlaceOfTheBlocksWhereItHasPictures)
{
    setColor(kCamera, 180);
    writeReal("work/sat/satellite/index.dat", SatelliteIndexBuilder(40, 50, 60).chunk({.floor = 9}).finish());
    writeReal("work/sat7/satellite/index.dat", SatelliteIndexBuilder(40, 50, 60).chunk({.floor = 7}).finish());
    const UIMinimapPtr widget = framedMinimap();
    widget->setSatelliteMode(true);

    const struct Case
    {
        const char* name;
        const char* folder;
        bool satellite;
    } cases[] = {
        {"not loaded", nullptr, false},
        {"no pictures for the floor", "/sat", false},
        {"pictures for the floor", "/sat7", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        g_satelliteMap.clear();
        if (row.folder) {
            ASSERT_TRUE(g_satelliteMap.loadFloors(row.folder));
        }
        const std::vector<PoolFrameRect> frame = drawnBy(widget);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(frame[0].color, row.satellite ? Color(40, 50, 60) : kWidgetColor);
        EXPECT_EQ(frame[0].rect, Rect(20, 30, 64, 64));
        EXPECT_EQ(frame.size(), row.satellite ? 1u : 2u) << "the satellite's chunk has no picture file";
    }
    widget->setSatelliteMode(false);
    EXPECT_EQ(drawnBy(widget)[0].color, kWidgetColor);
}

} // namespace
} // namespace uiminimaptest
