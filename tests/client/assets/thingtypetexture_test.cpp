// Thing types compose their phase textures from sprites and draw frames of
// them into the current draw pool.

#include "assettest.h"

#include <client/assets/lightview.h>
#include <client/assets/spriteappearances.h>
#include <client/assets/spritemanager.h>
#include <client/assets/texturegrid.h>
#include <client/assets/thingtexturesource.h>
#include <client/assets/thingtype.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/core/stats.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <support/logcapture.h>
#include <support/poolframe.h>
#include <support/sheetwriter.h>
#include <support/sprwriter.h>
#include <support/vfsfixture.h>

#include <thread>

namespace {

constexpr int kSprites = 12;

// Sprite n is a solid 32 x 32 square of the colour (10n, 100, 200).
Color spriteColor(uint32_t id)
{
    // The cast keeps the low byte, so colours are distinct only up to id 25 (250); id 26 would
    // wrap to 4. With 12 sprites the highest red is 120.
    return Color(static_cast<uint8_t>(10 * id), 100, 200);
}

// Sprite 9: red, green, blue and yellow quadrants, for the band masks.
SpritePixels quadrantSprite()
{
    SpritePixels pixels;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Integer division numbers the quadrants row by row: x = 20, y = 5 gives 0 * 2 + 1 =
            // 1, green, and x = 20, y = 20 gives 1 * 2 + 1 = 3, yellow.
            const int quadrant = (y / 16) * 2 + x / 16;
            const uint8_t colors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
            pixels.insert(pixels.end(), {colors[quadrant][0], colors[quadrant][1], colors[quadrant][2], 255});
        }
    }
    return pixels;
}

Color pixelAt(const Image& image, int x, int y)
{
    // Pixels are four bytes each, stored row by row. In an image 64 wide, (40, 1) starts at byte
    // (64 + 40) * 4 = 416. There is no bounds check, so callers have to know the image's size.
    const uint8_t* pixel = image.getPixelData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return Color(pixel[0], pixel[1], pixel[2], pixel[3]);
}

// Stands in for the light view of a draw and keeps every light in the order it was added, so tests
// can check position, intensity and count.
class RecordingLightView : public LightView
{
public:
    void addLightSource(const Point& position, const Light& light) override { lights.emplace_back(position, light); }

    std::vector<std::pair<Point, Light>> lights;
};

class ThingTextureTest : public AssetTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        useGameVersion(860);
        SprWriter writer(false, false);
        for (uint32_t id = 1; id <= kSprites; ++id) {
            const Color color = spriteColor(id);
            // Two sprites differ from the solid squares: 9 holds the four mask colours and 10 has
            // no visible pixel. Tests that need a plain colour have to use other ids.
            if (id == 9)
                writer.sprite(quadrantSprite());
            else if (id == 10)
                writer.sprite(solidSprite(32, 0, 0, 0, 0, 1024));
            else
                writer.sprite(solidSprite(32, color.r(), color.g(), color.b()));
        }
        writeReal("work/sprites.spr", writer.bytes());
        ASSERT_TRUE(g_sprites.loadSpr("/sprites"));
        g_drawPool.init();
        setClockMillis(10'000);
    }
    void TearDown() override
    {
        // Build tasks may still be running when a test ends, so they are waited for before the
        // draw pool and the sprites they read from go away.
        g_threadPool.wait();
        g_drawPool.terminate();
        g_sprites.unload();
        // The flag belongs to the global application; left on, it would make the next test's
        // builds asynchronous.
        g_app.setLoadingAsyncTexture(false);
        AssetTest::TearDown();
    }

    // Each call reads a new dat with a single item, so the result has id 100 and takes the place
    // of the item from an earlier call. Older types live on only through the pointers a test
    // holds.
    static ThingTypePtr itemOf(const DatRecord& record)
    {
        readDat(DatWriter(currentDatLayout()).item(record).bytes());
        return item(100);
    }
    // Reads the image the texture still holds for upload, so no pixels have to be fetched back
    // from the graphics card. If any link is missing it returns an empty image, which makes a size
    // check fail instead of dereferencing null. The reference points into the texture, so
    // something must keep that texture alive.
    static const Image& imageOf(const PhaseTexturePtr& texture)
    {
        static const Image none(Size(0, 0));
        return texture && texture->texture && texture->texture->getPendingImage() ? *texture->texture->getPendingImage() : none;
    }
};

TEST(TextureGrid, TheSmallestPowerOfTwoGridHoldsTheCells)
{
    // Both sides are powers of two, counted in sprites. Five 1 x 1 cells need 2 x 4, since 2 x 2
    // holds only four; two 3 x 1 cells get a width of 4, with one cell in each of two rows.
    const struct
    {
        Size cell;
        int cells;
        Size grid;
    } cases[] = {
        {{1, 1}, 1, {1, 1}}, {{2, 2}, 1, {2, 2}}, {{1, 1}, 5, {2, 4}}, {{3, 1}, 2, {4, 2}}, {{1, 1}, 64, {8, 8}}, {{1, 1}, 1024, {32, 32}},
        // Past the sprite size (32 units) the grid grows instead of
        // falling back to one that cannot hold the cells.
        {{1, 1}, 4096, {64, 64}}, {{64, 1}, 1, {64, 1}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.cell.width << "x" << row.cell.height << " " << row.cells);
        EXPECT_EQ(phaseTextureGrid(row.cell, row.cells, 32, 512), row.grid);
    }
    // Even 512 x 512 has room for only 262,144 cells, so a million gives no grid at all.
    EXPECT_EQ(phaseTextureGrid({1, 1}, 1'000'000, 32, 512), std::nullopt);
}

TEST_F(ThingTextureTest, SpriteZeroZeroIsTheBottomRightOfTheFrame)
{
    const ThingTypePtr type = itemOf(DatRecord().group(DatGroup{.width = 2, .height = 2, .sprites = {1, 2, 3, 4}}));
    const PhaseTexturePtr texture = type->getTexture(0);
    const Image& image = imageOf(texture);
    ASSERT_EQ(image.getSize(), Size(64, 64));
    // Sprites are listed from the bottom right, going left and then up: pixel (40, 40) lies in the
    // right column and bottom row and shows sprite 1, while (0, 0) shows the last one, 4.
    EXPECT_EQ(pixelAt(image, 40, 40), spriteColor(1));
    EXPECT_EQ(pixelAt(image, 0, 40), spriteColor(2));
    EXPECT_EQ(pixelAt(image, 40, 0), spriteColor(3));
    EXPECT_EQ(pixelAt(image, 0, 0), spriteColor(4));
    ASSERT_EQ(texture->frames.size(), 1u);
    EXPECT_EQ(texture->frames[0].cellRect, Rect(0, 0, 64, 64));
    EXPECT_EQ(texture->frames[0].visibleRect, Rect(0, 0, 64, 64));
    // All four sprites are solid, so no clear pixel is left in the frame and the type counts as
    // opaque.
    EXPECT_EQ(type->getOpaque(), 1);
    EXPECT_EQ(type->getExactSize(0, 0, 0, 0, 0), 64);
}

TEST_F(ThingTextureTest, ALayeredCreatureGetsItsFourMaskBands)
{
    // Sprite 5 is the base layer and sprite 9 the mask layer. The texture gets one cell for the
    // base and one for each of the four mask colours.
    const std::string bytes =
        DatWriter(currentDatLayout()).creature(DatRecord().group(DatGroup{.layers = 2, .sprites = {5, 9}})).bytes();
    readDat(bytes);
    const PhaseTexturePtr texture = creature(1)->getTexture(0);
    const Image& image = imageOf(texture);
    // Five 1 x 1 cells on a grid of 2 x 4 sprites.
    ASSERT_EQ(image.getSize(), Size(64, 128));
    ASSERT_EQ(texture->frames.size(), 5u);
    EXPECT_EQ(pixelAt(image, 5, 5), spriteColor(5));
    // Listed in the order of the bands, which is also the order of the colours in sprite 9: red,
    // green, blue, yellow.
    const Rect quadrants[4] = {Rect(0, 0, 16, 16), Rect(16, 0, 16, 16), Rect(0, 16, 16, 16), Rect(16, 16, 16, 16)};
    for (int band = 1; band <= 4; ++band) {
        SCOPED_TRACE(band);
        const FrameRect& frame = texture->frames[static_cast<size_t>(band)];
        // Cells fill the two columns row by row, with the base in cell 0. Band 3 lands at (32, 32)
        // and band 4 at (0, 64).
        EXPECT_EQ(frame.cellRect, Rect((band % 2) * 32, (band / 2) * 32, 32, 32));
        // Only the quadrant of the band's colour is left, in white.
        EXPECT_EQ(frame.visibleRect, quadrants[band - 1].translated(frame.cellRect.topLeft()));
        EXPECT_EQ(pixelAt(image, frame.visibleRect.left(), frame.visibleRect.top()), Color::white);
    }
}

TEST_F(ThingTextureTest, OneCellOnAGridOfOneAndAllClearCellsHaveNoVisibleRect)
{
    const ThingTypePtr one = itemOf(DatRecord().group(DatGroup{.sprites = {3}}));
    EXPECT_EQ(imageOf(one->getTexture(0)).getSize(), Size(32, 32));

    const ThingTypePtr clear = itemOf(DatRecord().group(DatGroup{.sprites = {10}}));
    const PhaseTexturePtr texture = clear->getTexture(0);
    ASSERT_NE(texture->texture, nullptr);
    // A cell without a visible pixel still gets a texture and a frame entry. Its invalid visible
    // rect is what marks it as having nothing to draw, and the draw below adds nothing to the
    // pool.
    EXPECT_FALSE(texture->frames[0].visibleRect.isValid());
    EXPECT_EQ(clear->getOpaque(), 0);
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { clear->draw({100, 100}, 0, 0, 0, 0, 0, Color::white); });
    EXPECT_TRUE(frame.empty());
}

TEST_F(ThingTextureTest, ACustomImageReplacesTheFirstPhaseOnly)
{
    writeReal("work/custom.png", spritePng(solidSprite(32, 1, 2, 3), 32));
    const ThingTypePtr type = itemOf(DatRecord().group(DatGroup{.phases = 2, .sprites = {1, 2}}));
    type->setCustomImage("/custom");
    // The type has two phases, built from sprites 1 and 2. The custom image takes the place of
    // sprite 1 in phase 0, while phase 1 still comes from sprite 2.
    EXPECT_EQ(pixelAt(imageOf(type->getTexture(0)), 5, 5), Color(1, 2, 3));
    EXPECT_EQ(pixelAt(imageOf(type->getTexture(1)), 5, 5), spriteColor(2));
    // Past the last phase nothing is built.
    EXPECT_EQ(type->getTexture(2)->texture, nullptr);
}

TEST_F(ThingTextureTest, AGridPastTheSpriteSizeGrowsToHoldEveryCell)
{
    // 64 x 64 patterns make 4096 cells of one sprite each, which fill a grid of 64 x 64 sprites,
    // 2048 pixels a side. The last cell therefore starts at 63 * 32 = 2016 both ways.
    const ThingTypePtr type = itemOf(DatRecord().group(DatGroup{.patternX = 64, .patternY = 64, .spritesWritten = std::nullopt}));
    const PhaseTexturePtr texture = type->getTexture(0);
    ASSERT_EQ(imageOf(texture).getSize(), Size(64 * 32, 64 * 32));
    ASSERT_EQ(texture->frames.size(), 4096u);
    EXPECT_EQ(texture->frames.back().cellRect, Rect(63 * 32, 63 * 32, 32, 32));
}

TEST_F(ThingTextureTest, AFrameLandsWithItsBottomRightCellOnTheDestination)
{
    useGameVersion(860);
    // Attribute 21 carries the light, intensity 5 and colour 100. Attribute 24 carries the
    // displacement, 8 across and 5 down.
    const ThingTypePtr type =
        itemOf(DatRecord().attr(21).u16(5).u16(100).attr(24).u16(8).u16(5).group(DatGroup{.width = 2, .height = 2, .phases = 2}));
    RecordingLightView lights;
    // Phase 3 is asked for although the type has only phases 0 and 1; the draw must still yield
    // its one frame.
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { type->draw({100, 100}, 0, 0, 0, 0, 3, Color::white, true, &lights); });
    ASSERT_EQ(frame.size(), 1u);
    // A frame two cells wide starts one cell, 32 pixels, left of and above the destination, and
    // the displacement moves it further: 100 - 32 - 8 = 60 and 100 - 32 - 5 = 63.
    EXPECT_EQ(frame[0].rect, Rect(60, 63, 64, 64));
    ASSERT_EQ(lights.lights.size(), 1u);
    // The light sits at the centre of the drawn rect, whose right and bottom edges are inclusive.
    // Across, that is (60 + 123) / 2 = 91 after integer division; down, (63 + 126) / 2 = 94.
    EXPECT_EQ(lights.lights[0].first, Point((2 * 60 - 1 + 64) / 2, (2 * 63 - 1 + 64) / 2));
    EXPECT_EQ(lights.lights[0].second, (Light{.intensity = 5, .color = 100}));

    // The pool's scale multiplies the offsets and the size.
    const std::vector<PoolFrameRect> scaled = recordPoolFrame([&] {
        g_drawPool.getCurrentPool()->setScaleFactor(2.0f);
        type->draw({100, 100}, 0, 0, 0, 0, 0, Color::white);
        // The pool outlives this test body, so the scale goes back to 1 before the next recorded
        // frame.
        g_drawPool.getCurrentPool()->setScaleFactor(1.0f);
    });
    ASSERT_EQ(scaled.size(), 1u);
    // The offsets of the unscaled draw, 32 + 8 = 40 and 32 + 5 = 37, double to 80 and 74, and the
    // 64 pixel frame doubles to 128. The destination itself is not scaled.
    EXPECT_EQ(scaled[0].rect, Rect(100 - 80, 100 - 74, 128, 128));

    // Without the sprite the light is still added.
    lights.lights.clear();
    EXPECT_TRUE(recordPoolFrame([&] { type->draw({100, 100}, 0, 0, 0, 0, 0, Color::white, false, &lights); }).empty());
    EXPECT_EQ(lights.lights.size(), 1u);
}

TEST_F(ThingTextureTest, ABuiltPhaseDrawsAsTheDrawThatBuiltIt)
{
    // The first draw builds the phase; later plain ones find it built and
    // take their own path to the pool.
    const ThingTypePtr type = itemOf(DatRecord().attr(21).u16(5).u16(100).group(DatGroup{.width = 2, .height = 2, .patternX = 2}));
    RecordingLightView lights;
    auto drawOnce = [&](int xPattern) {
        return recordPoolFrame([&] {
            // The second argument limits the opacity to the next draw. The white draw after it is
            // there to show whether the value leaks.
            g_drawPool.getCurrentPool()->setOpacity(0.25f, true);
            type->draw({100, 100}, 0, xPattern, 0, 0, 0, Color(10, 20, 30, 255), true, &lights);
            type->draw({140, 100}, 0, 1, 0, 0, 0, Color::white);
        });
    };
    const std::vector<PoolFrameRect> building = drawOnce(0);
    ASSERT_TRUE(type->hasTexture());
    const std::vector<PoolFrameRect> built = drawOnce(0);
    ASSERT_EQ(building.size(), 2u);
    ASSERT_EQ(built.size(), 2u);
    for (size_t n = 0; n < built.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(built[n].rect, building[n].rect);
        EXPECT_EQ(built[n].color, building[n].color);
        EXPECT_FLOAT_EQ(built[n].opacity, building[n].opacity);
    }
    EXPECT_FLOAT_EQ(built[0].opacity, 0.25f);
    // Only the first draw of each call is given the light view, so two calls leave two lights.
    ASSERT_EQ(lights.lights.size(), 2u);
    EXPECT_EQ(lights.lights[1], lights.lights[0]);

    // A frame past the patterns of a built phase draws nothing, adds no
    // light, and the opacity set for it does not reach the next draw.
    lights.lights.clear();
    const std::vector<PoolFrameRect> outside = drawOnce(5);
    // The type has two patterns, 0 and 1, so pattern 5 drops the first draw and only the white one
    // is left. It is the second entry of a full frame, hence the comparison with built[1].
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].rect, built[1].rect);
    EXPECT_FLOAT_EQ(outside[0].opacity, 1.0f);
    EXPECT_TRUE(lights.lights.empty());
}

TEST_F(ThingTextureTest, OpacityReplacesTheAlphaAndAFrameOutOfRangeDrawsNothing)
{
    const ThingTypePtr type = itemOf(DatRecord().group(DatGroup{.sprites = {1}}));
    type->setOpacity(0.5f);
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] {
        type->draw({0, 0}, 0, 0, 0, 0, 0, Color(255, 0, 0, 255));
        // A frame past the patterns draws nothing, and the opacity set for
        // that one draw does not reach the next.
        g_drawPool.getCurrentPool()->setOpacity(0.25f, true);
        type->draw({0, 0}, 0, 5, 0, 0, 0, Color::white);
        type->draw({40, 0}, 0, 0, 0, 0, 0, Color::white);
    });
    ASSERT_EQ(frame.size(), 2u);
    // The type's opacity gives 0.5 * 255 = 127.5, cut to 127, in place of the 255 passed in. The
    // colour channels stay as they were.
    EXPECT_EQ(frame[0].color.a(), 127);
    EXPECT_EQ(frame[0].color.r(), 255);
    EXPECT_EQ(frame[1].rect, Rect(40, 0, 32, 32));
    EXPECT_FLOAT_EQ(frame[1].opacity, 1.0f);
    // Sprite 1 is solid, so it is the opacity below 1 that makes the type count as not opaque.
    EXPECT_EQ(type->getOpaque(), 0);
}

TEST_F(ThingTextureTest, AsynchronousBuildsRunOncePerTypeWhileManyThreadsAsk)
{
    const ThingTypePtr type = itemOf(DatRecord().group(DatGroup{.width = 2, .height = 2, .phases = 3}));
    g_app.setLoadingAsyncTexture(true);
    // The counter is global and keeps counting across tests, so only the difference from here on
    // is meaningful.
    const uint32_t before = g_stats.getCount(StatsCounter::TexturesCreated);
    std::vector<std::thread> askers;
    std::atomic<int> empty = 0;
    for (int t = 0; t < 4; ++t) {
        askers.emplace_back([&] {
            for (int n = 0; n < 50; ++n) {
                // While a build is pending, getTexture answers at once with an entry whose texture
                // is null. The threads count those answers.
                if (!type->getTexture(n % 3)->texture)
                    ++empty;
            }
        });
    }
    for (std::thread& asker : askers)
        asker.join();
    // Joining the askers does not end the builds, which run on the thread pool. Without this wait
    // the checks below could still meet a null texture.
    g_threadPool.wait();
    EXPECT_GT(empty, 0);
    for (int phase = 0; phase < 3; ++phase)
        EXPECT_NE(type->getTexture(phase)->texture, nullptr) << phase;
    // 200 requests from four threads may create just three textures, one a phase; a higher count
    // means that two threads started the same build.
    EXPECT_EQ(g_stats.getCount(StatsCounter::TexturesCreated) - before, 3u);
}

TEST_F(ThingTextureTest, TexturesAreDroppedOnTheMainThreadAndRebuiltWhenAskedAgain)
{
    const ThingTypePtr type = itemOf(DatRecord().group(DatGroup{.sprites = {1}}));
    ASSERT_NE(type->getTexture(0)->texture, nullptr);
    // The test's thread is the main thread: its dispatcher runs a posted
    // event at once.
    g_mainThreadDispatcher.init();
    ThingTypeTextureSource source;
    EXPECT_TRUE(source.hasTexture(ThingCategoryItem, 100));
    source.releaseTextures(ThingCategoryItem, 100);
    EXPECT_FALSE(type->hasTexture());
    ASSERT_NE(type->getTexture(0)->texture, nullptr);

    // A new sprite scale drops them once; the same scale again does not.
    g_sprites.setScaleFactor(2);
    EXPECT_FALSE(type->hasTexture());
    ASSERT_NE(type->getTexture(0)->texture, nullptr);
    // The 32 pixel sprite is composed at scale 2 and so comes out 64 pixels wide and high.
    EXPECT_EQ(imageOf(type->getTexture(0)).getSize(), Size(64, 64));
    g_sprites.setScaleFactor(2);
    EXPECT_TRUE(type->hasTexture());
    // The scale is global state of the sprites and would change the image sizes in later checks.
    g_sprites.setScaleFactor(1);

    // Every phase keeps its texture until the release, and builds a new one
    // when asked after it.
    const ThingTypePtr animated = itemOf(DatRecord().group(DatGroup{.phases = 3}));
    // Holding the old entries also keeps their addresses in use, so a rebuilt entry cannot compare
    // equal by landing on freed memory.
    std::vector<PhaseTexturePtr> built;
    for (int phase = 0; phase < 3; ++phase) {
        built.push_back(animated->getTexture(phase));
        EXPECT_EQ(animated->getTexture(phase), built.back()) << phase;
    }
    source.releaseTextures(ThingCategoryItem, 100);
    for (int phase = 0; phase < 3; ++phase) {
        const PhaseTexturePtr rebuilt = animated->getTexture(phase);
        EXPECT_NE(rebuilt, built[static_cast<size_t>(phase)]) << phase;
        EXPECT_NE(rebuilt->texture, nullptr) << phase;
    }
    g_mainThreadDispatcher.shutdown();
}

TEST_F(ThingTextureTest, APreloadedTextureIsUsedWhenItIsStored)
{
    // Loaded later than the type was made, and never asked for: the sweep
    // must not take it for one unused since the load.
    const ThingTypePtr type = itemOf(DatRecord().group(DatGroup{.sprites = {1}}));
    const ticks_t before = g_clock.micros();
    // The clock takes microseconds. One hour is 3,600,000,000 of them, more than a 32-bit int
    // holds, hence the int64_t before the multiplication.
    g_clock.setCurrentMicros(int64_t{3'600'000} * 1000);
    ASSERT_TRUE(type->loadTexture(0));
    const ThingTypeTextureSource source;
    EXPECT_TRUE(source.hasTexture(ThingCategoryItem, 100));
    // The time of last use is reported in milliseconds and must be that of the load, even though
    // nothing has asked for the texture yet.
    EXPECT_EQ(source.getLastTextureUse(ThingCategoryItem, 100), 3'600'000);
    g_clock.setCurrentMicros(before);
}

TEST_F(ThingTextureTest, SheetFramesArePastedBottomRightAndAMissingOneIsLoggedOncePerPhase)
{
    writeReal("work/sheets/a.sheet", sheetFile(sheetCanvas(0)));
    g_spriteAppearances.setPath("/sheets/");
    // The sheet serves sprite ids 1 to 144, so 2 is found below and 5000 is not.
    g_spriteAppearances.addSpriteSheet(std::make_shared<SpriteSheet>(1, 144, 0, "a.sheet"));
    g_game.setProtocolVersion(1281);
    // Sheet sprites are whole frames: one id a frame.
    const ThingTypePtr framed = itemOf(DatRecord().group(DatGroup{.width = 2, .height = 2, .patternX = 4, .sprites = {2, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));

    // Off the interface's pool the build goes to a task.
    const LogCapture log;
    EXPECT_EQ(framed->getTexture(0)->texture, nullptr);
    g_threadPool.wait();
    std::vector<PoolFrameRect> frame;
    // Three draws show that the missing sprite is not looked up and logged again. Nothing is drawn
    // although pattern 0 has its own valid sprite 2: one missing sprite leaves the whole phase
    // without a picture.
    for (int attempt = 0; attempt < 3; ++attempt)
        frame = recordPoolFrame([&] { framed->draw({0, 0}, 0, 0, 0, 0, 0, Color::white); });
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Failed to fetch sprite id 5000 for thing  (100, item), layer 0, pattern 1x0x0, frame 0"});

    // A 32 x 32 sheet sprite in a 2 x 2 frame sits in its bottom-right cell.
    const ThingTypePtr small = itemOf(DatRecord().group(DatGroup{.width = 2, .height = 2, .patternX = 4, .sprites = {2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    // The draw runs inside the pool's frame, where the phase is built on the spot, so getTexture
    // finds it finished on the next line.
    recordPoolFrame([&] { small->draw({0, 0}, 0, 0, 0, 0, 0, Color::white); });
    const PhaseTexturePtr texture = small->getTexture(0);
    ASSERT_NE(texture->texture, nullptr);
    const FrameRect& first = texture->frames[0];
    EXPECT_EQ(first.visibleRect, Rect(32, 32, 32, 32));
    EXPECT_EQ(pixelAt(imageOf(texture), 40, 40), Color(1, 7, 90));
    // The protocol version and the sprite sheets are global and are not reset by this fixture's
    // TearDown, so the test has to undo them itself.
    g_game.setProtocolVersion(0);
    g_spriteAppearances.unload();
}

} // namespace
