// g_satelliteMap as scripts see it.

#include <client/map/satellite/satellitemap.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/pngbuilder.h>
#include <support/satelliteindexbuilder.h>
#include <support/vfsfixture.h>

namespace {

// Drives g_satelliteMap through Lua snippets and reads the outcome back as Lua text or from the
// C++ object. The map is a global that outlives a test, so a fresh one is assigned once Lua is up
// and again before Lua goes down; folders and overlays from one test cannot reach the next. Files
// written under work/ appear to scripts at the root, so work/sat is loaded as '/sat'.
class SatelliteMapApiTest : public LuaFixture, public VfsFixture
{
protected:
    SatelliteMapApiTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        g_satelliteMap = SatelliteMap();
    }
    void TearDown() override
    {
        g_satelliteMap = SatelliteMap();
        LuaFixture::TearDown();
    }
};

TEST_F(SatelliteMapApiTest, ScriptsLoadAFolderAndAskItsFloorsAndMasks)
{
    writeReal("work/sat/satellite/index.dat", SatelliteIndexBuilder().chunk({.floor = 7}).finish());
    // Two black pixels that differ in alpha alone, 40 and 41. They pin the mask's threshold: x = 0
    // must be outside and x = 1 inside.
    const Bytes png = PngBuilder::rgbaImage(2, 1, std::vector<uint8_t>{0, 0, 0, 40, 0, 0, 0, 41});
    writeReal("work/sat/satellite/zones/3.png", std::string(png.begin(), png.end()));
    writeReal("work/bad/satellite/index.dat", "SATX");

    EXPECT_EQ(text("g_satelliteMap.loadFloors('/sat', 1, 2)"), "true");
    EXPECT_EQ(text("g_satelliteMap.hasChunksForView(5)"), "true");
    EXPECT_EQ(text("g_satelliteMap.hasChunksForView(9)"), "false");
    EXPECT_EQ(text("g_satelliteMap.maskContains(3, 0, 0, 0, 0)"), "false");
    EXPECT_EQ(text("g_satelliteMap.maskContains(3, 0, 0, 1, 0)"), "true");

    // Created after the good load, so what it holds comes from the failing one; a bad signature
    // must give false without a log line.
    const LogCapture log;
    EXPECT_EQ(text("g_satelliteMap.loadFloors('/bad', 0, 0)"), "false");
    EXPECT_TRUE(log.lines().empty()) << log.text();
    run("g_satelliteMap.clear()");
    EXPECT_FALSE(g_satelliteMap.isLoaded());
}

TEST_F(SatelliteMapApiTest, TheSettersFillAndEmptyTheOverlays)
{
    // The 1, 1 act as extents with inclusive ends: 10 + 1 - 1 = 10 and 20 + 1 - 1 = 20, hence the
    // {10, 20, 10, 20, 3} expected below.
    run("g_satelliteMap.addHighlightMask(10, 20, 1, 1, 3)");
    run("g_satelliteMap.setHighlightColor('#102030')");
    run("g_satelliteMap.addCityLabel(5, 6, 'Town')");
    run("g_satelliteMap.addPoiMarker(7, 8, true)");
    EXPECT_EQ(g_satelliteMap.getHighlightMasks(), (std::vector<SatelliteMap::HighlightMask>{{10, 20, 10, 20, 3}}));
    EXPECT_EQ(g_satelliteMap.getHighlightColor(), Color(0x10, 0x20, 0x30));
    ASSERT_EQ(g_satelliteMap.getCityLabels().size(), 1u);
    EXPECT_EQ(g_satelliteMap.getCityLabels()[0].name, "Town");
    ASSERT_EQ(g_satelliteMap.getPoiMarkers().size(), 1u);
    EXPECT_TRUE(g_satelliteMap.getPoiMarkers()[0].done);

    run("g_satelliteMap.clearHighlight() g_satelliteMap.clearCityLabels() g_satelliteMap.clearPoiMarkers()");
    EXPECT_TRUE(g_satelliteMap.getHighlightMasks().empty());
    EXPECT_TRUE(g_satelliteMap.getCityLabels().empty());
    EXPECT_TRUE(g_satelliteMap.getPoiMarkers().empty());
}

} // namespace
