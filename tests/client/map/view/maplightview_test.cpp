// A map view's light: the ambient light of the camera's floor, the sources
// a frame takes, and the light map drawn over the map (the GL cases read it
// back from a white frame).

#include <client/map/view/ambientlight.h>
#include <client/map/view/maplightview.h>

#include <client/assets/light.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/painter.h>

#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/poolframe.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace maplightviewtest {
namespace {

// Each row gives a world light, camera floor and minimum, with floor 7 passed as the last one
// under the open sky. Lighting stops being needed at 250, so the rows at 250 and 249 pin both
// sides of that limit.
TEST(AmbientLight, TheCameraFloorAndTheMinimumGiveTheLightAndWhetherItIsNeeded)
{
    struct Case
    {
        const char* name;
        Light world;
        uint8_t cameraFloor;
        // A share of full light: 0.5 becomes 127, as 127.5 loses its fraction, and 2.0 is held at
        // 255. Where the minimum lifts the light, the colour becomes 215 in place of the world's
        // own.
        float minimum;
        uint8_t intensity;
        bool enabled;
        Color color;
    };
    const Case cases[] = {
        {"day on the sea floor", {255, 215}, 7, 0.0f, 255, false, Color(255, 255, 255)},
        {"250 needs no lighting", {250, 180}, 3, 0.0f, 250, false, Color(250, 0, 0)},
        {"249 does", {249, 215}, 7, 0.0f, 249, true, Color::from8bit(215, 249.0f / 255.0f)},
        {"underground is dark", {255, 180}, 8, 0.0f, 0, true, Color(0, 0, 0)},
        {"the minimum lifts it", {255, 180}, 8, 0.5f, 127, true, Color::from8bit(215, 127.0f / 255.0f)},
        {"a minimum above 1 is full light", {0, 215}, 7, 2.0f, 255, false, Color(255, 255, 255)},
        {"night keeps its colour", {40, 30}, 0, 0.0f, 40, true, Color::from8bit(30, 40.0f / 255.0f)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const AmbientLight ambient = AmbientLight::at(row.world, row.cameraFloor, 7, row.minimum);
        EXPECT_EQ(ambient.light.intensity, row.intensity);
        EXPECT_EQ(ambient.enabled, row.enabled);
        EXPECT_EQ(ambient.color, row.color);
    }
}

class MapLightViewSources : public PoolFrameFixture
{
protected:
    void SetUp() override
    {
        PoolFrameFixture::SetUp();
        // Must come before a test makes its view, because a MapLightView posts the making of its
        // texture to the main thread.
        prepareMainThreadDispatcher();
    }

    // Runs the adds as one recording of the light pool.
    std::vector<LightSource> sourcesOf(MapLightView& view, const std::function<void()>& adds)
    {
        g_drawPool.preDraw(DrawPoolType::Light, [&] {
            // Sources pile up within a view until cleared, so without this a second recording
            // would still hold those of the first.
            view.clear();
            adds();
        });
        return view.getSources();
    }
};

// Lights of one colour at one point become a single source with the strongest intensity; another
// colour or another point gets its own entry.
TEST_F(MapLightViewSources, AFrameTakesLightsOnlyWhileEnabledMergingRepeatsAtOnePlace)
{
    MapLightView view(Size(-1, -1));
    // At (10, 10), colour 180 comes with 3, 5 and 2 and ends as 5, while colour 30 stays apart
    // with 2. At (20, 10) the light of intensity 0 leaves no entry beside the 4.
    const auto adds = [&] {
        view.addLightSource(Point(10, 10), Light{3, 180});
        view.addLightSource(Point(10, 10), Light{5, 180});
        view.addLightSource(Point(10, 10), Light{2, 180});
        view.addLightSource(Point(10, 10), Light{2, 30});
        view.addLightSource(Point(20, 10), Light{0, 30});
        view.addLightSource(Point(20, 10), Light{4, 30});
    };
    // A new view starts disabled, so the same adds leave nothing behind.
    EXPECT_TRUE(sourcesOf(view, adds).empty());

    view.setEnabled(true);
    const std::vector<LightSource> expected{{5, 180, 10, 10}, {2, 30, 10, 10}, {4, 30, 20, 10}};
    EXPECT_EQ(sourcesOf(view, adds), expected);
}

TEST_F(MapLightViewSources, TheTileSizeOverTheSpriteSizeIsTheLightPoolsScale)
{
    MapLightView view(Size(-1, -1));
    ASSERT_TRUE(view.isTextureCreated());
    view.resize(Size(18, 14), 16);
    EXPECT_EQ(view.getSize(), Size(18, 14));
    EXPECT_EQ(view.getTileSize(), 16);
    // Tiles of 16 pixels against sprites of 32 give 16 / 32 = 0.5.
    EXPECT_FLOAT_EQ(g_drawPool.get(DrawPoolType::Light)->getScaleFactor(), 0.5f);
}

TEST_F(MapLightViewSources, ShadingMarksOutsideTheMapAreIgnored)
{
    MapLightView view(Size(-1, -1));
    view.resize(Size(2, 2), 32);
    view.setEnabled(true);
    // A map of 2 x 2 tiles has the indexes 0 to 3. These are one below, one past the end, and one
    // that would turn into the valid index 0 if it were cut to 32 bits.
    for (const int64_t index : {int64_t{-1}, int64_t{4}, int64_t{1} << 40})
        view.setShadingTile(index);
    // Drawing works through the light map after the marks, so a mark written out of range would
    // have its chance to do harm here. No value is compared: reaching the end is the result.
    g_drawPool.preDraw(DrawPoolType::Light, [&] { view.draw(Rect(0, 0, 64, 64), Rect(0, 0, 64, 64)); });
    SUCCEED();
}

// A 64 x 64 white frame with the light pool drawn over it.
class MapLightViewDrawing : public GlContextFixture
{
protected:
    static constexpr int kTile = 16;
    // Allowed difference in a colour channel where linear filtering mixes a lit tile with its
    // neighbours. Evenly lit places use 2.
    static constexpr int kFilterTolerance = 6;

    void SetUp() override
    {
        GlContextFixture::SetUp();
        // The pools need the GL context that the base SetUp makes, so they start after it and
        // TearDown ends them before it goes.
        g_drawPool.init();
    }

    void TearDown() override
    {
        g_drawPool.terminate();
        GlContextFixture::TearDown();
    }

    // A view of 4 x 4 tiles of 16 pixels over the whole frame, under the
    // ambient light of that world light.
    static void prepare(MapLightView& view, const Light& world)
    {
        view.resize(Size(4, 4), kTile);
        // Camera floor and sea floor are both 7, so the world light applies unchanged: intensity
        // 40 of colour 215 gives the grey (40, 40, 40).
        const AmbientLight ambient = AmbientLight::at(world, 7, 7, 0.0f);
        view.setEnabled(ambient.enabled);
        view.setGlobalLight(ambient.color);
    }

    // One frame: each view draws its lights over its destination.
    void drawFrame(const std::vector<std::function<void()>>& lightPasses)
    {
        // All passes go into one recording, which lets two views share a frame.
        g_drawPool.preDraw(DrawPoolType::Light, [&] {
            for (const auto& pass : lightPasses)
                pass();
        });
        // The light map multiplies what lies under it, so over white the pixels read back are the
        // light values themselves.
        clearSurface(Color::white);
        g_drawPool.drawPool(DrawPoolType::Light);
    }

    static std::function<void()> lightPass(MapLightView& view, const Rect& dest, const std::vector<std::pair<Point, Light>>& lights)
    {
        // The view is held by reference and must outlive the returned function; the destination
        // and the lights are copied, so temporaries may be passed.
        return [&view, dest, lights] {
            view.clear();
            for (const auto& [point, light] : lights)
                view.addLightSource(point, light);
            view.draw(dest, Rect(0, 0, 4 * kTile, 4 * kTile));
        };
    }
};

TEST_F(MapLightViewDrawing, TheLightMapDarkensTheFrameAndALitItemBrightensItsTile)
{
    MapLightView view(Size(-1, -1));
    prepare(view, Light{40, 215});
    // An item of light 2 drawn on tile (1, 1).
    drawFrame({lightPass(view, Rect(0, 0, 64, 64), {{Point(24, 24), Light{2, 215}}})});

    // Filtered: a pixel centre lies half a pixel off the texel's centre,
    // towards the dimmer neighbours.
    EXPECT_TRUE(pixelNear(24, 24, Color(102, 102, 102), kFilterTolerance));
    // Tiles (3, 3) and (3, 0) lie two columns from the lit tile (1, 1), out of reach of its light,
    // and show only the ambient 40.
    EXPECT_TRUE(pixelNear(56, 56, Color(40, 40, 40), 2));
    EXPECT_TRUE(pixelNear(56, 8, Color(40, 40, 40), 2));
}

TEST_F(MapLightViewDrawing, OnlyFramesWithAChangedLightUpload)
{
    MapLightView view(Size(-1, -1));
    prepare(view, Light{40, 215});
    GlCallRecorder recorder;
    const auto frame = [&](const Point& point) {
        // Clearing first makes the count that of this frame alone.
        recorder.clear();
        drawFrame({lightPass(view, Rect(0, 0, 64, 64), {{point, Light{2, 215}}})});
        return recorder.count("texImage2D");
    };
    EXPECT_EQ(frame(Point(24, 24)), 1u);
    EXPECT_EQ(frame(Point(24, 24)), 0u);
    // The last texture is drawn again.
    EXPECT_TRUE(pixelNear(24, 24, Color(102, 102, 102), kFilterTolerance));
    EXPECT_EQ(frame(Point(40, 40)), 1u);
    EXPECT_TRUE(pixelNear(40, 40, Color(102, 102, 102), kFilterTolerance));
    // The light now stands on tile (2, 2), so tile (1, 1) is its diagonal neighbour and drops from
    // 102 to about 51, still above the ambient 40. The wider tolerance allows for filtering
    // towards the brighter tile.
    EXPECT_TRUE(pixelNear(24, 24, Color(51, 51, 51), 12));
}

// Each view keeps track of its own light map, so neither the upload nor the unchanged state of one
// may stand in for the other's.
TEST_F(MapLightViewDrawing, TwoViewsInOneFrameBothUpload)
{
    MapLightView left(Size(-1, -1));
    MapLightView right(Size(-1, -1));
    prepare(left, Light{40, 215});
    prepare(right, Light{120, 215});
    GlCallRecorder recorder;
    // Each whole light map is squeezed into half the frame's width. With no light sources the maps
    // are uniform, so the squeezing does not alter the colours.
    drawFrame({lightPass(left, Rect(0, 0, 32, 64), {}), lightPass(right, Rect(32, 0, 32, 64), {})});
    EXPECT_EQ(recorder.count("texImage2D"), 2u);
    EXPECT_TRUE(pixelNear(8, 30, Color(40, 40, 40), 2));
    EXPECT_TRUE(pixelNear(56, 30, Color(120, 120, 120), 2));

    // Unchanged, neither uploads; both are drawn again.
    recorder.clear();
    drawFrame({lightPass(left, Rect(0, 0, 32, 64), {}), lightPass(right, Rect(32, 0, 32, 64), {})});
    EXPECT_EQ(recorder.count("texImage2D"), 0u);
    EXPECT_TRUE(pixelNear(56, 30, Color(120, 120, 120), 2));
}

}

}
