// The satellite map: its index, the images it reads on demand, the zone
// masks, and what it draws into the current pool at each scale.

#include <client/map/satellite/satellitemap.h>
#include <framework/core/clock.h>
#include <framework/core/position.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/text/fontmanager.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/poolframe.h>
#include <support/satelliteindexbuilder.h>
#include <support/syntheticfont.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const Color kSatelliteBackground(10, 20, 30);

// An image of one colour and one alpha.
std::string solidPng(int width, int height, uint8_t alpha = 255)
{
    // Four bytes a pixel, row by row. Tests choose the size to tell images apart later, because a
    // drawn rectangle can be asked for the width of its texture.
    std::vector<uint8_t> pixels;
    for (int n = 0; n < width * height; ++n)
        pixels.insert(pixels.end(), {200, 100, 50, alpha});
    const Bytes png = PngBuilder::rgbaImage(static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixels);
    return std::string(png.begin(), png.end());
}

// Joins a recorded draw pool with files written for the test. The map is replaced by a new one
// before and after each test, so no folder, image or overlay carries over.
class SatelliteMapTest : public PoolFrameFixture, public VfsFixture
{
protected:
    void SetUp() override
    {
        PoolFrameFixture::SetUp();
        satellite = SatelliteMap();
    }
    void TearDown() override
    {
        // The map goes first, while the pool fixture still stands, since it may hold textures. The
        // default font is global and would otherwise stay set for later tests.
        satellite = SatelliteMap();
        g_fonts.setDefaultFont(nullptr);
        PoolFrameFixture::TearDown();
    }

    // The folder "work/<folder>/satellite" with its index and images.
    void writeIndex(const std::string& folder, const std::string& index)
    {
        // What is written under "work/<folder>" is what loadFloors("/<folder>") reads.
        writeReal("work/" + folder + "/satellite/index.dat", index);
    }
    void writeImage(const std::string& folder, const std::string& name, const std::string& png)
    {
        writeReal("work/" + folder + "/satellite/" + name, png);
    }

    // Floors 5, 7, 9 and 16; images 1 (level 2), 2 (level 1) and 3 (level 0)
    // on floor 7, image 4 on floor 5 and 5 on floor 9.
    void writeWorld(const std::string& folder = "sat")
    {
        // All three levels of detail on floor 7 cover the camera of drawAt(), so the scale alone
        // decides which image shows. The chunk on floor 16 is there to be skipped.
        writeIndex(folder, SatelliteIndexBuilder(10, 20, 30)
                               .chunk({.floor = 7, .x = 30, .y = 40, .width = 9, .height = 3, .level = 2, .imageId = 1})
                               .chunk({.floor = 7, .x = 0, .y = 0, .width = 64, .height = 64, .level = 1, .imageId = 2})
                               .chunk({.floor = 7, .x = 0, .y = 0, .width = 256, .height = 256, .level = 0, .imageId = 3})
                               .chunk({.floor = 5, .x = 40, .y = 50, .width = 2, .height = 2, .level = 2, .imageId = 4})
                               .chunk({.floor = 9, .x = 40, .y = 50, .width = 2, .height = 2, .level = 2, .imageId = 5})
                               .chunk({.floor = 16, .x = 40, .y = 50, .width = 2, .height = 2, .level = 2, .imageId = 6})
                               .finish());
        // Image n is n by n pixels, so the width of a drawn texture names the image id.
        for (int id = 1; id <= 6; ++id)
            writeImage(folder, std::to_string(id) + ".png", solidPng(id, id));
    }

    // Draws at the scale into (0, 0, 100, 100) around (50, 50, z).
    std::vector<PoolFrameRect> drawAt(float scale, int z = 7, float separator = 0.5f)
    {
        // The target is 100 by 100 pixels with the camera on tile (50, 50). At scale 1 that tile
        // lands on pixel 49.
        return recordPoolFrame([&] { satellite.draw(Rect(0, 0, 100, 100), Position(50, 50, z), scale, separator); });
    }

    // The textured rectangles of a frame, by the width of their texture.
    static std::vector<std::pair<int, PoolFrameRect>> texturedRects(const std::vector<PoolFrameRect>& frame)
    {
        std::vector<std::pair<int, PoolFrameRect>> rects;
        for (const PoolFrameRect& rect : frame) {
            // The background is drawn without a texture and drops out here; the order of drawing
            // is kept.
            if (rect.texture)
                rects.emplace_back(rect.texture->getWidth(), rect);
        }
        return rects;
    }

    SatelliteMap satellite;
};

TEST_F(SatelliteMapTest, TheIndexFillsTheFloorsAndSkipsFloorsAbove15)
{
    writeWorld();
    // Captured before the load, so an empty log also shows that the chunk on floor 16 is skipped
    // without a word.
    const LogCapture log;
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    EXPECT_TRUE(satellite.isLoaded());
    EXPECT_TRUE(log.lines().empty()) << log.text();
    EXPECT_EQ(satellite.getBackgroundColor(), kSatelliteBackground);
    ASSERT_EQ(satellite.getChunks(7).size(), 3u);
    // The chunks of a floor keep the order of the index, so the first one is image 1.
    const SatelliteChunk& first = satellite.getChunks(7)[0];
    EXPECT_EQ((std::vector<int>{first.x, first.y, first.width, first.height, first.imageId, first.detailLevel}),
        (std::vector<int>{30, 40, 9, 3, 1, 2}));
    EXPECT_EQ(satellite.getChunks(5).size(), 1u);
    EXPECT_EQ(satellite.getChunks(9).size(), 1u);
    for (int floor : {0, 6, 8, 15})
        EXPECT_TRUE(satellite.getChunks(floor).empty()) << floor;
}

TEST_F(SatelliteMapTest, LoadingEdgeCases)
{
    writeWorld("sat");
    writeIndex("other", SatelliteIndexBuilder().chunk({.floor = 9}).finish());
    writeIndex("wrong", SatelliteIndexBuilder(1, 2, 3, "SATX").chunk({}).finish());
    // The index announces a million chunks and holds one. Chunk 0 is read and kept on floor 3, and
    // the read of chunk 1 fails.
    writeIndex("short", SatelliteIndexBuilder(1, 2, 3).chunk({.floor = 3}).finish(1000000));
    writeIndex("header", SatelliteIndexBuilder().finish().substr(0, 20));
    writeIndex("magic", "SA");

    struct Case
    {
        const char* path;
        bool loads;
        // Part of the error line; null when nothing is logged.
        const char* error;
        int floorWithChunks;
    };
    // A foreign signature fails in silence, while an index that breaks off or cannot be opened
    // leaves one error line. Only "/short" fails with a chunk already in its lists.
    const Case cases[] = {
        {"/other", true, nullptr, 9},
        {"/wrong", false, nullptr, -1},
        {"/short", false, "SatelliteMap: failed to parse /short/satellite/index.dat: read failed: chunk 1 of 1000000 at byte 44", 3},
        {"/header", false, "SatelliteMap: failed to parse /header/satellite/index.dat: read failed", -1},
        {"/magic", false, "SatelliteMap: failed to parse /magic/satellite/index.dat: read failed", -1},
        {"/none", false, "SatelliteMap: failed to parse /none/satellite/index.dat: unable to open file", -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        // Loading the full world before each row gives the lists something to lose: chunks that
        // survived the next load would show up in the counts below.
        ASSERT_TRUE(satellite.loadFloors("/sat"));
        const LogCapture log;
        EXPECT_EQ(satellite.loadFloors(row.path), row.loads);
        EXPECT_EQ(satellite.isLoaded(), row.loads);
        if (row.error) {
            ASSERT_EQ(log.lines().size(), 1u) << log.text();
            // Only the beginning is compared, so the line may go on after the expected text.
            EXPECT_TRUE(log.lines()[0].starts_with(std::string("ERROR: ") + row.error)) << log.lines()[0];
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.text();
        }
        // The lists of the folder before are gone; what was read before a break stays.
        for (int floor = 0; floor < SatelliteMap::kFloors; ++floor)
            EXPECT_EQ(satellite.getChunks(floor).size(), floor == row.floorWithChunks ? 1u : 0u) << floor;
    }
}

TEST_F(SatelliteMapTest, TheSameFolderIsReadOnceAndAFailedOneAgain)
{
    writeWorld();
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    // The index on disk is now empty, yet the three chunks stay, because a folder that is already
    // loaded is not read again.
    writeIndex("sat", SatelliteIndexBuilder().finish());
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    EXPECT_EQ(satellite.getChunks(7).size(), 3u);

    // After a failure the folder does not count as loaded, so the repaired index is picked up by
    // the next call with the same path.
    writeIndex("later", "SATX");
    EXPECT_FALSE(satellite.loadFloors("/later"));
    writeIndex("later", SatelliteIndexBuilder().chunk({.floor = 2}).finish());
    EXPECT_TRUE(satellite.loadFloors("/later"));
    EXPECT_EQ(satellite.getChunks(2).size(), 1u);
}

TEST_F(SatelliteMapTest, FloorsUpTo7LookDownTo7)
{
    writeIndex("seven", SatelliteIndexBuilder().chunk({.floor = 7}).finish());
    EXPECT_FALSE(satellite.hasChunksForView(7));
    ASSERT_TRUE(satellite.loadFloors("/seven"));
    struct Case
    {
        int floor;
        bool shown;
    };
    // A single chunk on floor 7 serves the views 0 to 7. View 8 does not look up to it, and 16 and
    // -1, outside the floors, are answered with false.
    for (const Case row : {Case{0, true}, {5, true}, {7, true}, {8, false}, {9, false}, {15, false}, {16, false}, {-1, false}})
        EXPECT_EQ(satellite.hasChunksForView(row.floor), row.shown) << row.floor;

    writeWorld();
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    // Floor 9 has a chunk of its own. Floor 10 has none, and the chunk on 9 does not help it.
    EXPECT_TRUE(satellite.hasChunksForView(9));
    EXPECT_FALSE(satellite.hasChunksForView(10));
}

TEST_F(SatelliteMapTest, AMaskCoversTilesWhereItsAlphaIs41OrMore)
{
    writeIndex("sat", SatelliteIndexBuilder().finish());
    // Two pixels in a row: alpha 40, then 41.
    const Bytes png = PngBuilder::rgbaImage(2, 1, std::vector<uint8_t>{0, 0, 0, 40, 0, 0, 0, 41});
    // The file is named after the zone id, sign included.
    writeImage("sat", "zones/-3.png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    struct Case
    {
        int zone;
        int x;
        int y;
        bool inside;
    };
    // The mask's origin is (100, 200), so tile (101, 200) falls on pixel (1, 0), with alpha 41.
    // Tiles off the two-pixel image are outside, as is a zone without an image.
    const Case cases[] = {
        {-3, 100, 200, false}, // alpha 40
        {-3, 101, 200, true}, // alpha 41
        {-3, 102, 200, false}, // right of the image
        {-3, 101, 201, false}, // below it
        {-3, 99, 200, false}, // left of its origin
        {4, 101, 200, false}, // no image
    };
    for (const Case& row : cases)
        EXPECT_EQ(satellite.maskContains(row.zone, 100, 200, row.x, row.y), row.inside) << row.zone << " " << row.x << "," << row.y;

    // A missing image is not looked for again until clear().
    writeImage("sat", "zones/4.png", solidPng(1, 1));
    // The image exists by now, but the miss of the table above is remembered; the same question is
    // answered with true after clear() and a new load.
    EXPECT_FALSE(satellite.maskContains(4, 0, 0, 0, 0));
    satellite.clear();
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    EXPECT_TRUE(satellite.maskContains(4, 0, 0, 0, 0));
}

TEST_F(SatelliteMapTest, ClearKeepsTheOverlaysAndTheColours)
{
    writeWorld();
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    satellite.addHighlightMask(10, 20, 1, 1, 3);
    // Corners are stored inclusively, as start + size - 1: width 0 gives 10 + 0 - 1 = 9, a right
    // edge left of the left one, and height 5 gives 20 + 5 - 1 = 24.
    satellite.addHighlightMask(10, 20, 0, 5, 4);
    satellite.setHighlightColor(Color(1, 2, 3, 4));
    satellite.addCityLabel(5, 6, "Town");
    satellite.addPoiMarker(7, 8, true);
    // Drops the floors and the loaded state. The background colour came from the index and still
    // stays, like the overlays set by hand.
    satellite.clear();

    EXPECT_FALSE(satellite.isLoaded());
    EXPECT_FALSE(satellite.hasChunksForView(7));
    EXPECT_TRUE(satellite.getChunks(7).empty());
    EXPECT_EQ(satellite.getHighlightMasks(),
        (std::vector<SatelliteMap::HighlightMask>{{10, 20, 10, 20, 3}, {10, 20, 9, 24, 4}}));
    EXPECT_EQ(satellite.getHighlightColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(satellite.getCityLabels().size(), 1u);
    EXPECT_EQ(satellite.getPoiMarkers().size(), 1u);
    EXPECT_EQ(satellite.getBackgroundColor(), kSatelliteBackground);
}

TEST_F(SatelliteMapTest, ChunksOfTheScalesLevelAreDrawnAtTheirScreenRectangles)
{
    writeWorld();
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    // Level 2 is drawn from scale 0.4 up, level 1 at 0.15 and 0.39, and level 0 at 0.14; the rows
    // sit on both sides of each switch.
    struct Case
    {
        float scale;
        // Texture width (the image id) and rectangle of each chunk drawn.
        std::vector<std::pair<int, Rect>> chunks;
    };
    // At 1: 100 columns and rows from 50 - 49, so tile x lands at x - 1.
    // At 0.5: 200 from 50 - 99, x at 24 + x / 2. At 0.4: 250 from 50 - 124,
    // x at 29 + trunc(0.4 x). At 0.14: 714 from 50 - 356, x at
    // trunc(0.14 * 306) = 42 + trunc(0.14 x).
    const Case cases[] = {
        {1.0f, {{1, Rect(Point(29, 39), Point(37, 41))}}},
        {0.5f, {{1, Rect(Point(39, 44), Point(43, 45))}}},
        {0.4f, {{1, Rect(Point(41, 45), Point(44, 46))}}},
        {0.39f, {{2, Rect(Point(30, 30), Point(54, 54))}}},
        {0.15f, {{2, Rect(Point(42, 42), Point(51, 51))}}},
        {0.14f, {{3, Rect(Point(42, 42), Point(77, 77))}}},
    };
    // The sizes in the rows are the scaled ones rounded up. At 0.4 the chunk of 9 by 3 tiles
    // measures 3.6 by 1.2, so it takes 4 by 2 pixels: 41 to 44 and 45 to 46.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.scale);
        const std::vector<PoolFrameRect> frame = drawAt(row.scale, 7);
        ASSERT_FALSE(frame.empty());
        // The first rectangle is the background over the whole target, so places without a chunk
        // show its colour.
        EXPECT_EQ(frame[0].rect, Rect(0, 0, 100, 100));
        EXPECT_EQ(frame[0].color, kSatelliteBackground);
        EXPECT_EQ(frame[0].texture, nullptr);
        std::vector<std::pair<int, Rect>> drawn;
        for (const auto& [width, rect] : texturedRects(frame)) {
            drawn.emplace_back(width, rect.rect);
            EXPECT_EQ(rect.color, Color::white);
            EXPECT_EQ(rect.clip, Rect(0, 0, 100, 100));
        }
        EXPECT_EQ(drawn, row.chunks);
    }
}

TEST_F(SatelliteMapTest, LowerFloorsShowThroughWithTheSeparatorsOpacity)
{
    writeWorld();
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    struct Case
    {
        int z;
        float separator;
        // Texture width (image id) and alpha of each chunk drawn, in order.
        std::vector<std::pair<int, int>> chunks;
    };
    // From floor 5 the chunk on floor 7 comes first and floor 5 goes over it, opaque. The
    // separator is held between 0 and 1: 0.5 gives 127, 3 gives 255 and -1 gives 0, where the
    // chunk is still drawn. From floor 9 nothing of floor 7 shows.
    const Case cases[] = {
        {5, 0.5f, {{1, 127}, {4, 255}}},
        {5, 3.0f, {{1, 255}, {4, 255}}},
        {5, -1.0f, {{1, 0}, {4, 255}}},
        {7, 0.5f, {{1, 255}}},
        {9, 0.5f, {{5, 255}}},
        {16, 0.5f, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "z " << row.z << ", separator " << row.separator);
        std::vector<std::pair<int, int>> drawn;
        for (const auto& [width, rect] : texturedRects(drawAt(1.0f, row.z, row.separator)))
            drawn.emplace_back(width, rect.color.a());
        EXPECT_EQ(drawn, row.chunks);
    }
}

TEST_F(SatelliteMapTest, TheClipIsTheRectangleWhileDrawingAndRestoredAfter)
{
    writeWorld();
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    const Rect outer(5, 5, 500, 500);
    Rect after;
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] {
        DrawPool& pool = *g_drawPool.getCurrentPool();
        // The outer clip begins at (5, 5), so the clip (0, 0, 100, 100) expected below shows that
        // draw() replaces it and does not intersect the two.
        pool.setClipRect(outer);
        satellite.draw(Rect(0, 0, 100, 100), Position(50, 50, 7), 1.0f, 1.0f);
        // Read inside the recording, right after draw(), while the pool is still the current one.
        after = pool.getClipRect();
    });
    EXPECT_EQ(after, outer);
    ASSERT_FALSE(frame.empty());
    for (const PoolFrameRect& rect : frame)
        EXPECT_EQ(rect.clip, Rect(0, 0, 100, 100));

    // Nothing at all for an empty rectangle or a scale of 0.
    EXPECT_TRUE(recordPoolFrame([&] { satellite.draw(Rect(), Position(50, 50, 7), 1.0f, 1.0f); }).empty());
    EXPECT_TRUE(recordPoolFrame([&] { satellite.draw(Rect(0, 0, 10, 10), Position(50, 50, 7), 0.0f, 1.0f); }).empty());
}

TEST_F(SatelliteMapTest, HighlightMasksPulseInTheHighlightColour)
{
    writeIndex("sat", SatelliteIndexBuilder().finish());
    writeImage("sat", "zones/3.png", solidPng(2, 2));
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    satellite.addHighlightMask(10, 20, 4, 2, 3);
    // A mask without an image draws nothing, which is why one textured rectangle is expected in
    // each row.
    satellite.addHighlightMask(10, 20, 4, 2, 8); // no zone image
    struct Case
    {
        int64_t millis;
        int alpha;
    };
    // The rows follow a pulse of 1400 ms. 14000 is ten whole periods and the low point, 51; half a
    // period later comes the peak, 165; both quarter points give 108, midway between them.
    for (const Case row : {Case{14000, 51}, {14350, 108}, {14700, 165}, {15050, 108}}) {
        SCOPED_TRACE(row.millis);
        g_clock.setCurrentMicros(row.millis * 1000);
        const auto drawn = texturedRects(drawAt(1.0f));
        ASSERT_EQ(drawn.size(), 1u);
        // Tiles 10 to 13 and 20 to 21 land one pixel lower at scale 1, and the 2 by 2 image is
        // stretched over all 4 by 2 of them.
        EXPECT_EQ(drawn[0].second.rect, Rect(Point(9, 19), Point(12, 20)));
        EXPECT_EQ(drawn[0].second.color, Color(255, 220, 0, row.alpha));
    }
}

TEST_F(SatelliteMapTest, LabelsShowFrom04AndMarkersFrom03)
{
    writeIndex("sat", SatelliteIndexBuilder(10, 20, 30).finish());
    // Sides of 3 and 4 pixels tell the done marker from the open one by texture width.
    writeImage("sat", "poi_done.png", solidPng(3, 3));
    writeImage("sat", "poi_todo.png", solidPng(4, 4));
    ASSERT_TRUE(satellite.loadFloors("/sat"));
    g_fonts.setDefaultFont(makeSyntheticFont());
    satellite.addCityLabel(50, 50, "A");
    satellite.addPoiMarker(50, 50, true);
    satellite.addPoiMarker(51, 50, false);
    // Outside the rectangle widened by 18 pixels at every scale here.
    satellite.addPoiMarker(50, 500, false);
    struct Case
    {
        float scale;
        bool labels;
        bool markers;
    };
    // The rows stand on and just under each limit: 0.4 for labels and 0.3 for markers. Even at 0.3
    // the far marker lies 450 x 0.3 = 135 pixels below the camera, beyond the 50 + 18 that would
    // still let it in.
    for (const Case row : {Case{1.0f, true, true}, {0.4f, true, true}, {0.39f, false, true}, {0.3f, false, true}, {0.29f, false, false}}) {
        SCOPED_TRACE(row.scale);
        const std::vector<PoolFrameRect> frame = drawAt(row.scale);
        // Black comes only from a label's shadow box, so its presence stands for the label.
        EXPECT_EQ(rectsOfColor(frame, Color::black).empty(), !row.labels);
        std::vector<int> markers;
        for (const auto& [width, rect] : texturedRects(frame)) {
            if (width == 3 || width == 4) {
                markers.push_back(width);
                // Markers keep their 18 pixels whatever the scale; only their place follows the
                // map.
                EXPECT_EQ(rect.rect.width(), 18);
            }
        }
        EXPECT_EQ(markers, (row.markers ? std::vector<int>{3, 4} : std::vector<int>{}));
    }
    // The label's shadow box is one pixel down and right of the name's.
    const std::vector<Rect> black = rectsOfColor(drawAt(1.0f), Color::black);
    // The comparison below relies on the name's box being the first white rectangle of the frame.
    const std::vector<Rect> white = rectsOfColor(drawAt(1.0f), Color::white);
    ASSERT_EQ(black.size(), 1u);
    ASSERT_FALSE(white.empty());
    EXPECT_EQ(black[0].topLeft(), white[0].topLeft() + Point(1, 1));
    // The marker of the point at the camera: 9 pixels up-left to 8 down-right.
    const auto drawn = texturedRects(drawAt(1.0f));
    const auto done = std::find_if(drawn.begin(), drawn.end(), [](const auto& entry) { return entry.first == 3; });
    ASSERT_NE(done, drawn.end());
    // The camera's tile is at pixel 49, so the marker runs from 40 to 57, which is 18 pixels with
    // one more before the point than after it.
    EXPECT_EQ(done->second.rect, Rect(Point(49 - 9, 49 - 9), Point(49 + 8, 49 + 8)));
}

} // namespace
