// The minimap's tiles and blocks, the point of a map position in the
// minimap widget, and the import of world images.

#include <client/map/minimap/minimap.h>
#include <framework/core/position.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the global g_minimap: which calls create a 64 x 64 block, which only read, and what
// marks a block as due for an update or as holding data. Reads without a block answer with the
// unknown tile defined here, the value most tests compare against. The point conversion is static
// and needs no stored tiles. Image imports go through the virtual file system and then through the
// same tiles and blocks, so the fixtures clean the minimap before and after each test.
constexpr MinimapTile kUnknownTile{0, 255, 10};

class MinimapTest : public testing::Test
{
protected:
    void SetUp() override { g_minimap.clean(); }
    void TearDown() override { g_minimap.clean(); }
};

TEST_F(MinimapTest, PositionsWithoutABlockGiveTheDefaultTileAndMakeNone)
{
    // The first position is on the map but has no block yet; the others lie outside it: floor 16
    // is one above the highest, -1 is below the first column, and 65535 is not a map column
    // either.
    const Position positions[] = {{100, 100, 7}, {100, 100, 16}, {-1, 5, 7}, {65535, 5, 7}};
    for (const Position& position : positions) {
        SCOPED_TRACE(position.toString());
        EXPECT_EQ(g_minimap.getTile(position), kUnknownTile);
        EXPECT_FALSE(g_minimap.hasBlock(position));
    }
    EXPECT_EQ(g_minimap.getBlock({100, 100, 16}), nullptr);

    // Unlike getTile() and hasBlock(), getBlock() creates the block when it is missing. Off the
    // map it returns null, so callers have to check.
    const MinimapBlockPtr block = g_minimap.getBlock({100, 100, 7});
    ASSERT_NE(block, nullptr);
    // 100 / 64 is 1, so the block covers 64 to 127 in both directions and 128 belongs to the next
    // one.
    EXPECT_TRUE(g_minimap.hasBlock({64, 64, 7}));
    EXPECT_TRUE(g_minimap.hasBlock({127, 127, 7}));
    EXPECT_FALSE(g_minimap.hasBlock({128, 127, 7}));
    EXPECT_FALSE(g_minimap.hasBlock({100, 100, 6}));
    for (int y = 64; y < 128; ++y) {
        for (int x = 64; x < 128; ++x)
            ASSERT_EQ(g_minimap.getTile({x, y, 7}), kUnknownTile) << x << "," << y;
    }
    // A fresh block is due for its first update but holds no data until a tile is written.
    EXPECT_TRUE(block->mustUpdate());
    EXPECT_FALSE(block->hasData());
}

TEST_F(MinimapTest, AnUpdatedTileMarksItsBlockAsHoldingDataAndANewColourAsDue)
{
    g_minimap.updateTile({70, 80, 7}, {1, 30, 15});
    const MinimapBlockPtr block = g_minimap.getBlock({70, 80, 7});
    EXPECT_TRUE(block->hasData());
    EXPECT_EQ(g_minimap.getTile({70, 80, 7}), (MinimapTile{1, 30, 15}));
    EXPECT_EQ(g_minimap.getTile({71, 80, 7}), kUnknownTile);

    block->setMustUpdate(false);
    // Only the first and third values change while the colour stays 30, so the block is not due;
    // the change to 31 afterwards makes it due.
    g_minimap.updateTile({70, 80, 7}, {7, 30, 20});
    EXPECT_FALSE(block->mustUpdate());
    EXPECT_EQ(g_minimap.getTile({70, 80, 7}), (MinimapTile{7, 30, 20}));
    g_minimap.updateTile({70, 80, 7}, {7, 31, 20});
    EXPECT_TRUE(block->mustUpdate());

    // A write to a floor that does not exist is dropped without an error.
    g_minimap.updateTile({70, 80, 16}, {1, 30, 15});
    EXPECT_EQ(g_minimap.getTile({70, 80, 16}), kUnknownTile);
}

TEST_F(MinimapTest, CleanDropsEveryBlockButKeepsThoseHandedOut)
{
    // The lowest and the highest floor, so that a clean that missed either end would show.
    g_minimap.updateTile({70, 80, 0}, {1, 30, 15});
    g_minimap.updateTile({70, 80, 15}, {1, 30, 15});
    const MinimapBlockPtr held = g_minimap.getBlock({70, 80, 0});
    g_minimap.clean();
    EXPECT_FALSE(g_minimap.hasBlock({70, 80, 0}));
    EXPECT_FALSE(g_minimap.hasBlock({70, 80, 15}));
    // The shared pointer keeps the dropped block and its tiles alive. tileAt() takes map
    // coordinates here, not ones relative to the block.
    EXPECT_EQ(held->tileAt(70, 80), (MinimapTile{1, 30, 15}));
}

TEST(MinimapTilePoint, ColumnsAreTruncatedRowsRoundedUpAndBothCentred)
{
    const Position camera{100, 200, 7};
    // Three columns right of the camera and three rows above it, so x grows and y shrinks with the
    // scale.
    const Position position{103, 197, 7};
    struct Case
    {
        float scale;
        int width;
        int height;
        Point expected;
    };
    // At scale 4 a 10 x 10 rectangle holds 2.5 tiles each way: 2 columns, which leave 1 pixel on
    // each side, and 3 rows, which overhang by 1. The camera is the first of the 2 columns and the
    // middle of the 3 rows. With half a tile added to reach its centre, x is 10 + 1 + 12 + 2 = 25
    // and y is 20 - 1 - 8 + 2 = 13.
    const Case cases[] = {
        {1.0f, 11, 11, {18, 22}},
        {1.0f, 10, 10, {17, 21}},
        {2.0f, 11, 11, {21, 19}},
        {2.0f, 12, 13, {21, 21}},
        {4.0f, 10, 10, {25, 13}},
        {4.0f, 9, 9, {24, 13}},
        {0.5f, 11, 11, {16, 23}},
        {0.5f, 10, 9, {16, 22}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << row.scale << ", " << row.width << " x " << row.height);
        EXPECT_EQ(Minimap::getTilePoint(position, Rect(10, 20, row.width, row.height), camera, row.scale), row.expected);
    }
}

TEST(MinimapTilePoint, IsOffTheMinimapForAnotherFloorOrAnEmptyRectangle)
{
    const Position camera{100, 200, 7};
    const Point off{-1, -1};
    EXPECT_EQ(Minimap::getTilePoint({100, 200, 6}, Rect(0, 0, 10, 10), camera, 1.0f), off);
    EXPECT_EQ(Minimap::getTilePoint({100, 200, 7}, Rect(), camera, 1.0f), off);
    // A scale of 0 gives the off point too, instead of a division by zero.
    EXPECT_EQ(Minimap::getTilePoint({100, 200, 7}, Rect(0, 0, 10, 10), camera, 0.0f), off);
    // A one-pixel rectangle is not empty.
    EXPECT_EQ(Minimap::getTilePoint({100, 200, 7}, Rect(5, 6, 1, 1), camera, 1.0f), Point(5, 6));
}

class MinimapImageTest : public MinimapTest, public VfsFixture
{
protected:
    // A one-row image of RGBA pixels in the work directory.
    void writeImage(const std::string& name, const std::vector<uint8_t>& pixels)
    {
        // Four bytes make a pixel, so the width is the byte count divided by 4, and the pixel at
        // index n lands n columns right of the import's top left.
        const Bytes png = PngBuilder::rgbaImage(static_cast<uint32_t>(pixels.size() / 4), 1, pixels);
        writeReal("work/" + name, std::string(png.begin(), png.end()));
    }
};

TEST_F(MinimapImageTest, PixelsBecomeColoursOfUnseenTilesButWaterAndClearPixelsAreSkipped)
{
    writeImage("world.png", {
                                255, 0, 0, 255, // red
                                0x33, 0x00, 0xcc, 255, // water
                                0, 255, 0, 0, // transparent
                                0, 0, 255, 255, // over a tile seen before
                                0, 255, 0, 128, // over a tile with flags but not seen
                            });
    g_minimap.updateTile({13, 20, 7}, {MinimapTileWasSeen, 7, 15});
    g_minimap.updateTile({14, 20, 7}, {MinimapTileNotWalkable, 7, 15});
    // All five pixels fall into the block from 0, 0 to 63, 63. Clearing its flag here means that
    // the check at the end can only pass through the import.
    g_minimap.getBlock({13, 20, 7})->setMustUpdate(false);

    // The name has no extension; world.png is found all the same.
    ASSERT_TRUE(g_minimap.loadImage("/world", {10, 20, 7}, 0.0f));

    EXPECT_EQ(g_minimap.getTile({10, 20, 7}), (MinimapTile{0, 180, 10}));
    EXPECT_EQ(g_minimap.getTile({11, 20, 7}), kUnknownTile);
    EXPECT_EQ(g_minimap.getTile({12, 20, 7}), kUnknownTile);
    EXPECT_EQ(g_minimap.getTile({13, 20, 7}), (MinimapTile{MinimapTileWasSeen, 7, 15}));
    // The half-transparent pixel counts. It sets colour 30 and resets the flags to 0, while the
    // third value, 15, is kept.
    EXPECT_EQ(g_minimap.getTile({14, 20, 7}), (MinimapTile{0, 30, 15}));
    EXPECT_TRUE(g_minimap.getBlock({10, 20, 7})->mustUpdate());
}

TEST_F(MinimapImageTest, TheFactorScalesEachChannelModulo256)
{
    writeImage("pixel.png", {200, 100, 255, 255});
    struct Case
    {
        float factor;
        uint8_t color;
    };
    // Each channel counts in steps of 51 and the colour is 36 * red + 6 * green + blue. For factor
    // 2, 200 becomes 400 - 256 = 144, 100 becomes 200, and 255 becomes 510 - 256 = 254; the steps
    // 2, 3 and 4 give 72 + 18 + 4 = 94.
    const Case cases[] = {
        {0.0f, 119}, // 0.01 and less count as 1
        {0.01f, 119},
        {-3.0f, 119},
        {1.0f, 119},
        {0.02f, 0}, // 4, 2, 5
        {0.5f, 38}, // 100, 50, 127
        {2.0f, 94}, // 144, 200, 254
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.factor);
        // Without the clean, a row that imported nothing could pass on the tile left by the row
        // before.
        g_minimap.clean();
        ASSERT_TRUE(g_minimap.loadImage("/pixel.png", {0, 0, 7}, row.factor));
        EXPECT_EQ(g_minimap.getTile({0, 0, 7}).color, row.color);
    }
}

TEST_F(MinimapImageTest, AnImportedBlockHoldsNoDataToSave)
{
    writeImage("pixel.png", {200, 100, 255, 255});
    ASSERT_TRUE(g_minimap.loadImage("/pixel.png", {0, 0, 7}, 1.0f));
    // updateTile() marks a block as holding data, an import does not, and a save leaves out blocks
    // without data.
    EXPECT_FALSE(g_minimap.getBlock({0, 0, 7})->hasData());
}

TEST_F(MinimapImageTest, PixelsOutsideTheMapAreSkipped)
{
    writeImage("edge.png", {255, 0, 0, 255, 255, 0, 0, 255});
    // The first pixel falls on column -1 and is skipped, the second on column 0. The skipped one
    // does not fail the import.
    ASSERT_TRUE(g_minimap.loadImage("/edge.png", {-1, 0, 7}, 1.0f));
    EXPECT_EQ(g_minimap.getTile({0, 0, 7}).color, 180);
    ASSERT_TRUE(g_minimap.loadImage("/edge.png", {65533, 3, 7}, 1.0f));
    EXPECT_EQ(g_minimap.getTile({65534, 3, 7}).color, 180);
    // Column 65534 is the last on the map. 65535 would fall into the same block, 65472 to 65535,
    // yet hasBlock() says false because it checks the position itself first.
    EXPECT_FALSE(g_minimap.hasBlock({65535, 3, 7}));
}

TEST_F(MinimapImageTest, AnImageThatCannotBeImportedIsAnErrorLine)
{
    writeImage("pixel.png", {200, 100, 255, 255});
    writeReal("work/broken.png", "not an image");
    struct Case
    {
        const char* file;
        Position topLeft;
        const char* error;
    };
    // One row for each stage that can fail: opening the file, decoding it, and checking the floor.
    // The third uses a good image, so only its position can be the reason.
    const Case cases[] = {
        {"/missing", {0, 0, 7}, "unable to open file '/missing.png'"},
        {"/broken.png", {0, 0, 7}, "'/broken.png' is no image"},
        {"/pixel.png", {0, 0, 16}, "the image's floor 16 lies above the highest floor 15"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        const LogCapture log;
        EXPECT_FALSE(g_minimap.loadImage(row.file, row.topLeft, 1.0f));
        EXPECT_TRUE(log.saw(std::string("ERROR: failed to load ZBMM minimap: ") + row.error)) << log.text();
        // A refused import leaves no empty block behind.
        EXPECT_FALSE(g_minimap.hasBlock({0, 0, 7}));
    }
}

} // namespace
