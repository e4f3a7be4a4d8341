// The light pass over a small map: floors from the lowest drawn up, the
// shading of lower floors' light, the end at a faded-out floor and the
// light that translucent floors let through near the camera.

#include <client/map/view/lightpass.h>
#include <client/map/view/maplightview.h>

#include <client/assets/light.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/glcontextfixture.h>
#include <support/poolframe.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace lightpasstest {
namespace {

struct PassTile
{
    Position position;
    Position getPosition() const { return position; }
};

using PassTilePtr = std::shared_ptr<PassTile>;

struct PassFloor
{
    std::vector<PassTilePtr> visibleTiles;
    std::vector<PassTilePtr> shadingTiles;
};

class LightPassTest : public PoolFrameFixture
{
protected:
    void SetUp() override
    {
        PoolFrameFixture::SetUp();
        prepareMainThreadDispatcher();
        // Made once the main thread takes events: it posts its texture's making.
        m_lightView = std::make_unique<MapLightView>(Size(-1, -1));
        m_lightView->resize(Size(18, 14), 32);
        m_lightView->setEnabled(true);
        m_frame.camera = Position(100, 100, 7);
        m_frame.virtualCenter = Point(8, 6);
        m_frame.floorMin = 5;
        m_frame.floorMax = 7;
        m_frame.firstVisibleFloor = 5;
    }

    static PassTilePtr tileAt(const Position& position) { return std::make_shared<PassTile>(PassTile{position}); }

    // Each visible tile shines with light 3 at its frame point; the floor's
    // missiles add nothing.
    void runPass(const std::function<float(uint8_t)>& fadeLevel = [](uint8_t) { return 1.0f; })
    {
        g_drawPool.preDraw(DrawPoolType::Light, [&] {
            LightPass::run(
                m_frame, m_floors, fadeLevel,
                [&](const PassTilePtr& tile, const Point& point) {
                    m_litFloors.push_back(tile->position.z);
                    m_lightView->addLightSource(point, Light{3, 215});
                },
                [](uint8_t) {}, *m_lightView, g_drawPool.get(DrawPoolType::Light));
        });
    }

    // The light-map tile that a map position lies on.
    static size_t lightTileOf(const Position& position)
    {
        const Point point = LightPass::framePoint(position, Position(100, 100, 7), Point(8, 6), 32);
        return static_cast<size_t>(point.x / 32 + point.y / 32 * 18);
    }

    std::unique_ptr<MapLightView> m_lightView;
    LightPass::Frame m_frame;
    std::array<PassFloor, 16> m_floors;
    std::vector<uint8_t> m_litFloors;
};

TEST_F(LightPassTest, ARoofAboveTakesTheLightOfTheFloorsBelowAwayFromItsTile)
{
    m_floors[7].visibleTiles = {tileAt({100, 100, 7}), tileAt({101, 100, 7})};
    // Floor 6 over (100, 100, 7) is (101, 101, 6).
    m_floors[6].shadingTiles = {tileAt({101, 101, 6})};
    m_floors[6].visibleTiles = {tileAt({102, 102, 6})};
    runPass();

    EXPECT_EQ(m_litFloors, (std::vector<uint8_t>{7, 7, 6}));
    ASSERT_EQ(m_lightView->getSources().size(), 3u);
    const std::vector<uint64_t>& starts = m_lightView->getStartIndexes();
    EXPECT_EQ(lightTileOf({101, 101, 6}), lightTileOf({100, 100, 7}));
    // Both lights of floor 7 came before the roof's mark; floor 6's after it.
    EXPECT_EQ(starts[lightTileOf({100, 100, 7})], 2u);
    EXPECT_EQ(starts[lightTileOf({101, 100, 7})], 0u);
    EXPECT_EQ(m_lightView->getSources()[0].x, 8 * 32);
    EXPECT_EQ(m_lightView->getSources()[0].y, 6 * 32);
}

TEST_F(LightPassTest, AFloorFadedOutEndsThePassAndFloorsFadingOutShadeNothing)
{
    m_frame.fading = true;
    m_floors[7].visibleTiles = {tileAt({100, 100, 7})};
    m_floors[6].shadingTiles = {tileAt({101, 101, 6})};
    m_floors[6].visibleTiles = {tileAt({102, 102, 6})};
    m_floors[5].visibleTiles = {tileAt({103, 103, 5})};

    runPass([](uint8_t z) { return z == 5 ? 0.0f : 1.0f; });
    EXPECT_EQ(m_litFloors, (std::vector<uint8_t>{7, 6}));
    EXPECT_EQ(m_lightView->getStartIndexes()[lightTileOf({100, 100, 7})], 1u);

    // While the floors above disappear, one half faded shades nothing.
    m_litFloors.clear();
    m_frame.disappearing = true;
    runPass([](uint8_t z) { return z == 6 ? 0.5f : 1.0f; });
    EXPECT_EQ(m_litFloors, (std::vector<uint8_t>{7, 6, 5}));
    EXPECT_EQ(m_lightView->getStartIndexes()[lightTileOf({100, 100, 7})], 0u);
}

TEST_F(LightPassTest, TranslucentFloorsLetTheLightThroughNearTheCamera)
{
    m_frame.allFloorsTransparent = true;
    m_frame.firstVisibleFloor = 7;
    m_floors[7].visibleTiles = {tileAt({100, 100, 7}), tileAt({104, 100, 7})};
    // The camera seen on floor 6 is (101, 101, 6): the first roof is within
    // the 2 squares around it, the second is not.
    m_floors[6].shadingTiles = {tileAt({101, 101, 6}), tileAt({105, 101, 6})};
    runPass();
    EXPECT_EQ(m_lightView->getStartIndexes()[lightTileOf({100, 100, 7})], 0u);
    EXPECT_EQ(m_lightView->getStartIndexes()[lightTileOf({104, 100, 7})], 2u);
}

}
}
