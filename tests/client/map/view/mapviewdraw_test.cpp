// The map view's map and light passes over g_map's tiles: the floors from
// the lowest up, each flushed on its own, the fade that ends the loop or
// dims a floor, translucency over the camera, the batches held back by a
// north-east neighbour's walkers, the layered floor of feature 116, the
// shadow under the camera floor, the crosshair and the highlight; the
// expiry of effects and missiles before the frame's pools are recorded; the
// lights of the same floors, which change nothing of the tiles.

#include "mapviewtest.h"

#include <client/assets/light.h>
#include <client/map/tile.h>
#include <client/map/view/maplightview.h>
#include <client/things/localplayer.h>
#include <client/things/missile.h>
#include <client/things/monster.h>
#include <framework/core/threadpool.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/colors.h>
#include <support/poolframe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace mapviewdrawtest {
namespace {

using mapviewtest::kCentre;
using mapviewtest::MapViewTest;
using tiletest::TestCreature;

// One line a draw: "name x,y", with " a<opacity>" under an opacity, or
// "name x,y light" for a light.
using DrawLog = std::vector<std::string>;

// Reads the opacity of the pool being recorded, so a thing must call it from within its own draw.
// No pool or full opacity gives an empty suffix, which keeps opaque draws plain in the expected
// logs.
std::string opacitySuffix()
{
    const DrawPool* pool = g_drawPool.getCurrentPool();
    if (!pool || pool->getOpacity() == 1.0f)
        return {};
    std::string opacity = std::to_string(pool->getOpacity());
    // std::to_string writes six decimals, so 0.16f comes out as "0.160000" and is cut after its
    // last non-zero digit to "0.16". The rounding also hides float noise: 0.7f reads "0.7".
    opacity.erase(opacity.find_last_not_of('0') + 1);
    return " a" + opacity;
}

std::string line(const std::string& name, const Point& point)
{
    return name + " " + std::to_string(point.x) + "," + std::to_string(point.y);
}

// Logs its draws and leaves a square of its own colour in the pool.
class LoggedItem : public Item
{
public:
    // The log is held by reference, so it has to outlive every draw of the item.
    LoggedItem(std::string name, DrawLog& log, const Color& color) : m_name(std::move(name)), m_log(log), m_color(color) {}
    void draw(const Point& dest, bool, LightView*) override
    {
        m_log.push_back(line(m_name, dest) + opacitySuffix());
        // The log shows the order of the draw calls, while these squares show the order in which
        // the pool leaves them once sorted and flushed. Each colour then names its item in
        // recordFloor.
        g_drawPool.addFilledRect(Rect(dest, Size(8, 8)), m_color);
    }
    void drawLight(const Point& dest, LightView*) override { m_log.push_back(line(m_name, dest) + " light"); }

private:
    std::string m_name;
    DrawLog& m_log;
    Color m_color;
};

class LoggedEffect : public Effect
{
public:
    LoggedEffect(std::string name, DrawLog& log) : m_name(std::move(name)), m_log(log) {}
    // One method answers for both passes. With drawThings false, a light view marks the light pass
    // as " light" and a null one gives " still".
    void draw(const Point& dest, bool drawThings, LightView* lightView) override
    {
        m_log.push_back(line(m_name, dest) + (drawThings ? "" : lightView ? " light" : " still"));
    }

private:
    std::string m_name;
    DrawLog& m_log;
};

class LoggedCreature : public TestCreature
{
public:
    LoggedCreature(std::string name, DrawLog& log) : m_name(std::move(name)), m_log(log) {}
    // Leaves nothing in the pool, so creatures appear in drawFloor's log but never among
    // recordFloor's rectangles.
    void draw(const Point& dest, bool, LightView*) override { m_log.push_back(line(m_name, dest) + opacitySuffix()); }
    void drawLight(const Point& dest, LightView*) override { m_log.push_back(line(m_name, dest) + " light"); }

private:
    std::string m_name;
    DrawLog& m_log;
};

class LoggedMissile : public Missile
{
public:
    LoggedMissile(std::string name, DrawLog& log) : m_name(std::move(name)), m_log(log) {}
    // Here drawThings alone tells the passes apart; the light view is not looked at.
    void draw(const Point& dest, bool drawThings, LightView*) override
    {
        m_log.push_back(line(m_name, dest) + (drawThings ? "" : " light"));
    }

private:
    std::string m_name;
    DrawLog& m_log;
};

// The camera's square lies at the frame's (8, 6) tiles of 32 pixels; a
// floor up moves a square one tile up-left.
Point frameOf(const Position& position, const Position& camera = kCentre)
{
    // Negative for a floor above the camera. With the camera at (100, 100, 7), the square (101,
    // 101, 6) has shift -1 and lands on (8 + 1 - 1, 6 + 1 - 1) tiles, the pixel (256, 192) of the
    // camera's own square. That is why such a square serves as a roof over the camera below.
    const int shift = static_cast<int>(position.z) - camera.z;
    return {(8 + position.x - camera.x + shift) * 32, (6 + position.y - camera.y + shift) * 32};
}

class MapViewDrawTest : public MapViewTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the creature calls set below replace whatever it has put
        // in place.
        MapViewTest::SetUp();
        // The creatures of these tests answer for themselves.
        setCreatureCalls(&creatures);
    }

    void TearDown() override
    {
        // The feature belongs to the global g_game, so a test that turned it on would otherwise
        // change how later tests draw their floors.
        g_game.disableFeature(Zmb::GameSignedDisplacement);
        MapViewTest::TearDown();
    }

    // The id gives the item its place among a tile's things, ground or common item for instance,
    // while the name and colour only serve the expectations.
    ThingPtr logged(const std::string& name, uint16_t id, const Color& color = Color::white)
    {
        auto made = std::make_shared<LoggedItem>(name, log, color);
        made->setId(id);
        return made;
    }
    void put(const std::string& name, uint16_t id, const Position& position, const Color& color = Color::white)
    {
        g_map.addThing(logged(name, id, color), position, -1);
    }
    std::shared_ptr<LoggedCreature> creatureNamed(const std::string& name) { return std::make_shared<LoggedCreature>(name, log); }

    // Runs the pass inside preDraw so that the map pool is current while the things log their
    // opacity. Clearing first means the returned copy holds this one pass, however often a test
    // draws.
    DrawLog drawFloor(MapView& view)
    {
        log.clear();
        g_drawPool.preDraw(DrawPoolType::Map, [&] { view.drawFloor(); });
        return log;
    }
    // Returns what the pool holds after the pass rather than the calls made. The things still
    // write to the log here, which is harmless to the expectations because drawFloor and
    // drawLights clear it before they draw.
    std::vector<PoolFrameRect> recordFloor(MapView& view)
    {
        return recordPoolFrame([&] { view.drawFloor(); }, DrawPoolType::Map);
    }
    DrawLog drawLights(MapView& view)
    {
        log.clear();
        g_drawPool.preDraw(DrawPoolType::Light, [&] { view.drawLights(); });
        return log;
    }

    // Counts from a camera at kCentre on the (8, 6) tile. Tests with another camera or another
    // view size work out their points themselves.
    static std::string at(const std::string& name, const Position& position, const std::string& suffix = "")
    {
        return line(name, frameOf(position)) + suffix;
    }

    // Shared by reference with the logged things a test makes, so that draws of different things
    // fall into one sequence.
    DrawLog log;
};

// Floor 7 has to come before floor 6. The two squares lie apart in the frame, (256, 192) against
// (352, 256), so only the order of the floors decides the sequence.
TEST_F(MapViewDrawTest, FloorsAreDrawnFromTheLowestUpAndEachIsFlushedOnItsOwn)
{
    const Position low(100, 100, 7);
    const Position high(104, 103, 6);
    put("ground7", tiletest::Ground, low, kRed);
    put("item7", tiletest::Common, low, kGreen);
    put("ground6", tiletest::Ground, high, kBlue);
    const auto view = viewAt(kCentre);

    EXPECT_EQ(drawFloor(*view), (DrawLog{at("ground7", low), at("item7", low), at("ground6", high)}));
    // The item's later draw order does not carry it over the floor above.
    std::vector<Color> colors;
    // The call log alone could not prove the flush. Were both floors sorted together, the green
    // common item would end up behind the blue ground in the pool, although it was drawn first.
    for (const PoolFrameRect& drawn : recordFloor(*view))
        colors.push_back(drawn.color);
    EXPECT_EQ(colors, (std::vector<Color>{kRed, kGreen, kBlue}));
}

TEST_F(MapViewDrawTest, AFadingFloorDimsUntilNearlyInAndAFloorFadedOutEndsTheLoop)
{
    const Position camera = kCentre;
    const Position moved(kCentre.x + 2, kCentre.y, 7);
    put("ground7", tiletest::Ground, Position(102, 100, 7));
    // A roof over the camera's first square, and a floor further up.
    put("roof", tiletest::Ground, Position(101, 101, 6));
    // Two floors up, the square moves two tiles up-left, so it lies over (101, 101, 7) and covers
    // neither camera position of this test.
    put("top", tiletest::Ground, Position(103, 103, 5));
    const auto view = makeView();
    view->setFloorViewMode(FloorViewMode::Fading);
    view->setCameraPosition(camera);
    view->setMapRect(mapviewtest::kWidgetRect);
    view->updateVisibleTiles();
    // Both upper floors are within the range the loop walks, so their absence below comes from the
    // fade and not from the view having left them out.
    ASSERT_EQ(view->getFloorMin(), 5);
    // Under the roof the floors above are faded out: the first of them ends the loop.
    EXPECT_EQ(drawFloor(*view), (DrawLog{line("ground7", frameOf({102, 100, 7}, camera))}));

    // Out from under the roof the floors above fade in over 500 ms.
    setNow(20'000);
    // Two squares east, the camera's square would be roofed by (103, 101, 6), which is empty. The
    // update at 20'000 is what starts the fade, so both rows count their time from there.
    view->setCameraPosition(moved);
    view->updateVisibleTiles();
    struct Case
    {
        int64_t now;
        std::string suffix;
    };
    // After 250 of the 500 ms a floor is half in. After 495 ms it would be at 0.99, yet the
    // expected line has no suffix: a floor so nearly in is drawn at full opacity.
    for (const Case& row : {Case{20'250, " a0.5"}, Case{20'495, ""}}) {
        SCOPED_TRACE(row.now);
        setNow(row.now);
        // The camera's own floor stays without a suffix in both rows, so a floor's dimming must
        // not carry over to another floor.
        EXPECT_EQ(drawFloor(*view),
            (DrawLog{line("ground7", frameOf({102, 100, 7}, moved)), line("roof", frameOf({101, 101, 6}, moved)) + row.suffix,
                line("top", frameOf({103, 103, 5}, moved)) + row.suffix}));
    }
}

TEST_F(MapViewDrawTest, TranslucentFloorsShowMostNearTheCameraAndTheFloorBelowIsOpaque)
{
    put("ground7", tiletest::Ground, kCentre);
    const Position near(101, 101, 6);
    // Lands five squares right of the camera's square, (13, 6) against (8, 6), while the near one
    // lies exactly over it. The distance is what separates the two opacities.
    const Position far(106, 101, 6);
    put("near", tiletest::Ground, near);
    put("far", tiletest::Ground, far);
    const auto view = makeView();
    view->setFloorViewMode(FloorViewMode::AllFloorsTransparent);
    view->setCameraPosition(kCentre);
    view->setMapRect(mapviewtest::kWidgetRect);
    view->updateVisibleTiles();
    // The first visible floor is the camera's own, yet floor 6 is still expected in the log: this
    // mode draws the floors above it as well, only translucent.
    ASSERT_EQ(view->getCachedFirstVisibleFloor(), 7);

    // Opacity rises with the distance from the camera, from 0.16 right over it to 0.7 five squares
    // away, so the player can see what is beneath. The ground of floor 7 has no suffix and is
    // therefore opaque.
    EXPECT_EQ(drawFloor(*view), (DrawLog{at("ground7", kCentre), at("near", near, " a0.16"), at("far", far, " a0.7")}));
}

TEST_F(MapViewDrawTest, ATileWaitsForItsNorthEastNeighbourWhileCreaturesWalkOverIt)
{
    // One diagonal, collected from the bottom left up.
    const Position first(100, 100, 7);
    // Each square is one step right and one up from the last, so x + y stays 200 and each is the
    // north-east neighbour of the one before.
    const Position second(101, 99, 7);
    const Position third(102, 98, 7);
    put("first", tiletest::Ground, first);
    put("second", tiletest::Ground, second);
    put("third", tiletest::Ground, third);
    struct Case
    {
        bool secondHasWalkers;
        bool thirdHasWalkers;
        DrawLog drawn;
    };
    // Without walkers the diagonal is drawn as collected. With walkers on the second tile, the
    // first is held until the second is drawn, and the third follows. With walkers on both, the
    // first waits for the second and the second for the third, so the whole batch comes out
    // reversed.
    const Case cases[] = {
        {false, false, {at("first", first), at("second", second), at("third", third)}},
        {true, false, {at("second", second), at("first", first), at("third", third)}},
        // The batch runs from its last tile back.
        {true, true, {at("third", third), at("second", second), at("first", first)}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.secondHasWalkers << row.thirdHasWalkers);
        const auto walker = creatureNamed("walker");
        walker->walking = true;
        // The walker's own position is on none of the three tiles. It counts for them solely
        // through the walking lists it is added to below.
        walker->setPosition(Position(kCentre.x - 5, kCentre.y - 5, 7));
        if (row.secondHasWalkers)
            g_map.getTile(second)->addWalkingCreature(walker);
        if (row.thirdHasWalkers)
            g_map.getTile(third)->addWalkingCreature(walker);
        const auto view = viewAt(kCentre);
        DrawLog drawn;
        for (const std::string& entry : drawFloor(*view)) {
            // rfind from position 0 is a test for the prefix. The walker's own lines are dropped
            // because the rows compare the order of the grounds alone.
            if (entry.rfind("walker", 0) != 0)
                drawn.push_back(entry);
        }
        EXPECT_EQ(drawn, row.drawn);
        // The tiles stay in g_map from row to row, so a walker left behind would hold back tiles
        // in a row that expects none.
        g_map.getTile(second)->removeWalkingCreature(walker);
        g_map.getTile(third)->removeWalkingCreature(walker);
    }
}

TEST_F(MapViewDrawTest, ANeighbourBeyondTheDrawAreaWithWalkersHoldsTheTopRowsTileBackToo)
{
    // A view beyond twice the aware range draws its edges: 20 x 16 squares
    // with the camera at (9, 7). The top row's square on the tenth
    // diagonal, then the eleventh diagonal's first square; the neighbour
    // lies above the draw area.
    const Position top(100, 93, 7);
    const Position next(91, 103, 7);
    // One square right and one up of the top tile, this is row 7 + 92 - 100 = -1 of the view, just
    // outside the area that is drawn.
    const Position beyond(101, 92, 7);
    put("top", tiletest::Ground, top);
    put("next", tiletest::Ground, next);
    const auto walker = creatureNamed("walker");
    walker->walking = true;
    // The tile gets no ground or item, just the walker, so nothing but the walking list can make
    // it matter.
    g_map.createTile(beyond)->addWalkingCreature(walker);
    const auto view = makeView();
    view->setLimitVisibleDimension(false);
    view->setVisibleDimension(Size(17, 13));
    // Guards the premise: unless the view ignores the range, its edge rows would not be drawn and
    // the case would not arise.
    ASSERT_TRUE(view->isIgnoringViewRange());
    view->setCameraPosition(kCentre);
    view->setMapRect(mapviewtest::kWidgetRect);
    view->updateVisibleTiles();
    // Only the two grounds were collected. The tile beyond is not among the view's tiles, so its
    // walkers have to be found in another way than by walking that list.
    ASSERT_EQ(view->getFloorTiles(7).visibleTiles.size(), 2u);

    // This larger view has the camera at its (9, 7) tile, so frameOf does not fit. There is no
    // shift for the floor, as all the squares are on the camera's floor.
    const auto frame = [&](const Position& position) { return Point((9 + position.x - 100) * 32, (7 + position.y - 100) * 32); };
    // The top tile is still held when its diagonal ends. It stays in the batch, the first tile of
    // the next diagonal joins it, and the batch is then drawn from its last tile back.
    EXPECT_EQ(drawFloor(*view), (DrawLog{line("next", frame(next)), line("top", frame(top))}));
    g_map.getTile(beyond)->removeWalkingCreature(walker);
    // No update of the visible tiles runs in between, so the walkers must be looked up at each
    // draw and not remembered from when the tiles were collected.
    EXPECT_EQ(drawFloor(*view), (DrawLog{line("top", frame(top)), line("next", frame(next))}));
}

TEST_F(MapViewDrawTest, OnlyFeature116WithANegativelyDisplacedCreatureDrawsTheFloorInLayers)
{
    const Position left(100, 100, 7);
    const Position right(101, 99, 7);
    put("groundA", tiletest::Ground, left);
    put("itemA", tiletest::Common, left);
    put("groundB", tiletest::Ground, right);
    const auto creature = creatureNamed("creature");
    g_map.addThing(creature, right, -1);
    struct Case
    {
        bool feature;
        bool displaced;
        bool layered;
    };
    // Both conditions are needed. The feature without a displaced creature, or such a creature
    // without the feature, keeps the order tile by tile.
    for (const Case& row : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << row.feature << row.displaced);
        // The feature is global and outlasts a row, so each row sets it one way or the other.
        if (row.feature)
            g_game.enableFeature(Zmb::GameSignedDisplacement);
        else
            g_game.disableFeature(Zmb::GameSignedDisplacement);
        creature->negativeDisplacement = row.displaced;
        const auto view = viewAt(kCentre);
        // Layered, all the grounds come first, so groundB is drawn before itemA. That keeps a
        // neighbour's ground from covering things that reach over onto it. It is the single
        // difference between the two expected logs.
        const DrawLog layered{at("groundA", left), at("groundB", right), at("itemA", left), at("creature", right)};
        const DrawLog tileByTile{at("groundA", left), at("itemA", left), at("groundB", right), at("creature", right)};
        EXPECT_EQ(drawFloor(*view), row.layered ? layered : tileByTile);
    }
}

TEST_F(MapViewDrawTest, TheShadowDarkensTheWholeFrameOverTheFloorBelowTheCameraOnly)
{
    const Position camera(100, 100, 6);
    put("ground7", tiletest::Ground, Position(100, 100, 7), kRed);
    put("ground6", tiletest::Ground, Position(100, 100, 6), kGreen);
    put("ground5", tiletest::Ground, Position(103, 103, 5), kBlue);
    const auto view = viewAt(camera);
    view->setShadowFloorIntensity(0.5f);
    // The camera is on floor 6, so floor 7 has to be in the drawn range for there to be something
    // to darken.
    ASSERT_EQ(view->getFloorMax(), 7);

    std::vector<std::pair<Color, float>> drawn;
    std::vector<Rect> shadows;
    for (const PoolFrameRect& rect : recordFloor(*view)) {
        drawn.emplace_back(rect.color, rect.opacity);
        if (rect.color == Color::black)
            shadows.push_back(rect.rect);
    }
    // The black falls between floor 7 and the camera's floor at the set intensity. The green and
    // blue squares are back at 1.0, which shows that the shadow's opacity does not leak into the
    // floors drawn after it.
    EXPECT_EQ(drawn, (std::vector<std::pair<Color, float>>{{kRed, 1.0f}, {Color::black, 0.5f}, {kGreen, 1.0f}, {kBlue, 1.0f}}));
    // The comparison also settles that there is exactly one shadow and that it spans the whole
    // frame, not just the squares that hold tiles.
    EXPECT_EQ(shadows, (std::vector<Rect>{view->getGeometry().frameRect}));

    // At zero no rectangle is recorded at all, not even a fully transparent one.
    view->setShadowFloorIntensity(0.0f);
    EXPECT_TRUE(rectsOfColor(recordFloor(*view), Color::black).empty());
}

TEST_F(MapViewDrawTest, TheCrosshairMarksTheSquareUnderTheMouseAndTheMouseOffTheMapDropsTheHighlight)
{
    const Position square(103, 101, 7);
    put("ground", tiletest::Ground, square);
    // Four pixels of four bytes each, 16 bytes of 255: an opaque white square. Its size differs
    // from a tile's on purpose for the comparison below.
    const Bytes png = PngBuilder::rgbaImage(2, 2, std::vector<uint8_t>(16, 255));
    // Written below "work/" and loaded as "/crosshair.png", so that directory answers as the root
    // of the paths the view loads from.
    writeReal("work/crosshair.png", std::string(png.begin(), png.end()));
    const auto view = viewAt(kCentre);
    view->setDrawHighlightTarget(true);
    window.input().mouseMovedTo(middleOf(*view, square));
    // The camera and the map have not changed since the view was set up, so the refresh is
    // requested to have the next update look at the mouse's new place.
    view->requestPlacementRefresh();
    view->updateVisibleTiles();
    ASSERT_EQ(view->getMousePosition(), square);
    ASSERT_TRUE(view->getHighlightedTile());

    // The logged items leave plain filled squares without a texture, so whatever has one here is
    // the crosshair.
    const auto texturedRects = [&] {
        std::vector<Rect> textured;
        for (const PoolFrameRect& drawn : recordFloor(*view)) {
            if (drawn.texture)
                textured.push_back(drawn.rect);
        }
        return textured;
    };
    EXPECT_TRUE(texturedRects().empty()) << "no crosshair texture";
    view->setCrosshairTexture("/crosshair.png");
    ASSERT_TRUE(view->getCrosshairTexture());
    // The 2 x 2 image is stretched over the full 32 x 32 square.
    EXPECT_EQ(texturedRects(), (std::vector<Rect>{Rect(frameOf(square), Size(32, 32))}));
    view->setCrosshairTexture("");
    EXPECT_TRUE(texturedRects().empty()) << "an empty path clears it";

    view->setCrosshairTexture("/crosshair.png");
    window.input().mouseMovedTo(Point(900, 900));
    EXPECT_TRUE(texturedRects().empty()) << "no crosshair off the map";
    // No update of the visible tiles runs after the mouse left; the move and a recorded frame must
    // be enough to drop the highlight and the position.
    EXPECT_FALSE(view->getHighlightedTile());
    EXPECT_FALSE(view->getMousePosition().isValid());
    // The selection is kept on the map's tile and not in the view, so it has to be taken back
    // there too, or the tile would stay marked.
    EXPECT_FALSE(g_map.getTile(square)->isSelected());
}

TEST_F(MapViewDrawTest, EffectsAndMissilesWhoseTimeIsOverLeaveTheirListsBeforeThePoolsAreRecorded)
{
    const Position square(101, 100, 7);
    put("ground", tiletest::Ground, square);
    const auto over = std::make_shared<LoggedEffect>("over", log);
    over->setId(5);
    g_map.addThing(over, square, -1);
    const auto flown = std::make_shared<LoggedMissile>("flown", log);
    flown->setPath(square, Position(square.x + 3, square.y, 7));
    g_map.addThing(flown, square, -1);
    const auto view = viewAt(kCentre);

    // Once both have had their time, another effect and missile start.
    const auto flownFor = static_cast<int64_t>(std::ceil(flown->getDuration()));
    // The missile's duration was rounded up to whole milliseconds, and the longer of the two times
    // is waited out, so both are over however their lengths compare.
    setNow(g_clock.millis() + std::max<int64_t>(over->getDuration(), flownFor));
    const auto playing = std::make_shared<LoggedEffect>("playing", log);
    playing->setId(1);
    g_map.addThing(playing, square, -1);
    const auto flying = std::make_shared<LoggedMissile>("flying", log);
    flying->setPath(square, Position(square.x + 3, square.y, 7));
    g_map.addThing(flying, square, -1);
    // Adding new ones does not clear out the ended ones. The lists still hold both, so what
    // vanishes next is the update's doing.
    ASSERT_EQ(g_map.getTile(square)->getEffects().size(), 2u);
    ASSERT_EQ(g_map.getFloorMissiles(7).size(), 2u);

    view->updateVisibleTiles();
    EXPECT_EQ(g_map.getTile(square)->getEffects(), (std::vector<EffectPtr>{playing}));
    EXPECT_EQ(g_map.getFloorMissiles(7), (std::vector<MissilePtr>{flying}));

    // The passes that follow only read the lists.
    const DrawLog drawn = drawFloor(*view);
    // The missile has only just started and is still on its first square. The log is searched
    // rather than compared whole, as the ground and the effect are drawn too.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), at("flying", square)), drawn.end());
    drawLights(*view);
    EXPECT_EQ(g_map.getTile(square)->getEffects().size(), 1u);
    EXPECT_EQ(g_map.getFloorMissiles(7).size(), 1u);
}

TEST_F(MapViewDrawTest, TheLightPassLightsTheFloorsThingsRaisedByTheirElevationAndLeavesTheTilesAsTheyWere)
{
    g_map.setLight(Light{40, 215});
    const Position square(101, 100, 7);
    put("ground", tiletest::Ground, square);
    // The newest of a pile lies on top: the lamp on the raised thing.
    put("lamp", tiletest::Common, square);
    put("raised", tiletest::Elevated, square);
    const auto creature = creatureNamed("creature");
    g_map.addThing(creature, square, -1);
    const auto effect = std::make_shared<LoggedEffect>("effect", log);
    effect->setId(5);
    g_map.addThing(effect, square, -1);
    const auto missile = std::make_shared<LoggedMissile>("missile", log);
    missile->setId(1);
    missile->setPath(square, Position(square.x + 2, square.y, 7));
    g_map.addThing(missile, square, -1);
    // A floor the camera's square hides nothing of.
    put("upper", tiletest::Ground, Position(105, 104, 6));
    const auto view = viewAt(kCentre);
    view->setDrawLights(true);
    // The lights were turned on after the view had been set up, so another update is run before
    // the light view is expected to be enabled.
    view->updateVisibleTiles();
    ASSERT_TRUE(view->getLightView().isEnabled());
    // A marker that differs from the 10 pixels this pile really has. Were the light pass to write
    // its own elevation to the tile, the check at the end would no longer find 3.
    g_map.getTile(square)->setDrawElevation(3);

    const Point point = frameOf(square);
    const Point raised(point.x - 10, point.y - 10);
    // An elevated thing lifts what comes after it, not itself: "raised" is lit at the bare square,
    // and the lamp, creature and effect 10 pixels up-left. The missile belongs to the floor and
    // not to the tile, so it gets no elevation. The upper floor follows last.
    EXPECT_EQ(drawLights(*view),
        (DrawLog{
            line("ground", point) + " light",
            line("raised", point) + " light",
            line("lamp", raised) + " light",
            line("creature", raised) + " light",
            line("effect", raised) + " light",
            line("missile", point) + " light",
            at("upper", Position(105, 104, 6), " light"),
        }));
    EXPECT_EQ(g_map.getTile(square)->getDrawElevation(), 3) << "the map pass's to write";
}

// One frame as the application records it: the logic thread updates the
// view (the expiry among it), then the light and foreground-map tasks run
// beside the map pass, and beside a task that reads the tiles' effects as
// the light pass does. Run under ThreadSanitizer it shows the lists are
// only read while the pools are recorded.
TEST_F(MapViewDrawTest, TheFourPoolsOfAFrameAreRecordedWhileAnotherTaskReadsTheEffects)
{
    g_map.setLight(Light{40, 215});
    std::vector<Position> squares;
    for (int y = 96; y <= 104; ++y) {
        for (int x = 94; x <= 106; ++x) {
            squares.emplace_back(x, y, 7);
            g_map.addThing(item(tiletest::Ground), squares.back(), -1);
            g_map.addThing(item(tiletest::LightItem), squares.back(), -1);
        }
    }
    const auto view = viewAt(kCentre);
    view->setDrawLights(true);
    // Counts the effects still playing and changes nothing. It captures the local squares by
    // reference, so its future has to be collected before they go.
    const auto readEffects = [&] {
        size_t live = 0;
        for (const Position& square : squares) {
            for (const EffectPtr& effect : g_map.getTile(square)->getEffects())
                live += effect->getStartTimer().ticksElapsed() < effect->getDuration() ? 1 : 0;
        }
        return live;
    };
    int64_t now = g_clock.millis();
    for (int frame = 0; frame < 12; ++frame) {
        // A new effect every other square, and missiles across the floor.
        for (size_t n = static_cast<size_t>(frame % 2); n < squares.size(); n += 2)
            g_map.addThing(effect(frame % 3 == 0 ? 5 : 1), squares[n], -1);
        auto missile = std::make_shared<Missile>();
        missile->setPath(squares.front(), squares.back());
        g_map.addThing(missile, squares.front(), -1);
        // Every change to the lists, the additions above and the expiry in here, is done before
        // the first task is submitted. Moving one of them below would let it race with the passes.
        view->updateVisibleTiles();

        std::vector<std::future<void>> tasks;
        tasks.push_back(g_threadPool.submit([&] { g_drawPool.preDraw(DrawPoolType::Light, [&] { view->drawLights(); }); }));
        tasks.push_back(g_threadPool.submit([&] {
            // These two pools share one task and are recorded one after the other; the light pool
            // has its own task and the map pool is recorded on the test's thread.
            g_drawPool.preDraw(DrawPoolType::CreatureInformation, [&] { view->drawCreatureInformation(); });
            g_drawPool.preDraw(DrawPoolType::ForegroundMap, [&] { view->drawForeground(g_map.getTexts()); });
        }));
        std::future<size_t> reader = g_threadPool.submit(readEffects);
        g_drawPool.preDraw(DrawPoolType::Map, [&] { view->drawFloor(); });
        // Waits for the tasks and rethrows what they threw. Neither the clock nor the map may
        // change before this, since the tasks read both.
        for (std::future<void>& task : tasks)
            task.get();
        // Effects were added at the start of this very frame with no time gone by, so at least
        // those are still playing.
        EXPECT_GT(reader.get(), 0u);
        for (const DrawPoolType type :
            {DrawPoolType::Map, DrawPoolType::Light, DrawPoolType::CreatureInformation, DrawPoolType::ForegroundMap})
            takePoolFrameCommands(type);
        now += 100;
        setNow(now);
    }
    // What expired is gone by the next update; what plays stays.
    view->updateVisibleTiles();
    size_t effects = 0;
    for (const Position& square : squares)
        effects += g_map.getTile(square)->getEffects().size();
    // The lists' full size equals the number still playing, so the update removed each ended
    // effect and none of the others.
    EXPECT_EQ(effects, readEffects());
}

// The creature-information pass over real creatures: the floor their cover
// is tested against, and the state posted to the logic thread.
using MapViewInformationTest = MapViewTest;

TEST_F(MapViewInformationTest, ACreaturesCoveredStateFollowsTheTestFloorOfTheModeThroughTheLogicThread)
{
    const Position square(101, 100, 7);
    g_map.addThing(item(tiletest::Ground), square, -1);
    // A roof over the creature's square, over the camera's too.
    g_map.addThing(item(tiletest::FullGroundItem), Position(102, 101, 6), -1);
    // This roof decides the Normal row: with the camera's own square covered, the floors above it
    // are not shown, and so cannot cover the creature either.
    g_map.addThing(item(tiletest::FullGroundItem), Position(101, 101, 6), -1);
    struct Case
    {
        FloorViewMode mode;
        bool covered;
    };
    // Translucent floors show the creatures near the camera.
    for (const Case& row :
        {Case{FloorViewMode::AllFloors, true}, Case{FloorViewMode::Normal, false}, Case{FloorViewMode::AllFloorsTransparent, false}}) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        // A fresh monster for each row starts out uncovered, so the check before the poll cannot
        // be met by a state left from the previous mode.
        const MonsterPtr monster = Monster::create();
        monster->setId(7);
        monster->setHealthPercent(100);
        g_map.addThing(monster, square, -1);
        g_map.addCreature(monster);
        const auto view = makeView();
        view->setFloorViewMode(row.mode);
        view->setCameraPosition(kCentre);
        view->setMapRect(mapviewtest::kWidgetRect);
        view->updateVisibleTiles();

        g_drawPool.preDraw(DrawPoolType::CreatureInformation, [&] { view->drawCreatureInformation(); });
        EXPECT_FALSE(monster->isCovered()) << "changed on the logic thread only";
        // The pass only posts the new state. Polling runs what was posted, here on the test's own
        // thread, which stands for the logic thread.
        g_dispatcher.poll();
        EXPECT_EQ(monster->isCovered(), row.covered);
        // The monster was added to its tile and to the map's creatures, so it leaves both before
        // the next row uses the id 7 again.
        g_map.removeThing(monster);
        g_map.removeCreatureById(7);
    }
}

TEST_F(MapViewInformationTest, TheLocalPlayerTakesItsOwnSwitchesAndPartyMembersTheirManaBar)
{
    const auto view = makeView();
    const MonsterPtr monster = Monster::create();
    const PlayerPtr stranger = Player::create();
    const PlayerPtr member = Player::create();
    // The shield is what makes this player a party member for the view; the stranger has none set
    // and gets the same flags as the monster.
    member->setShield(3);
    const auto self = std::make_shared<LocalPlayer>();
    enum Switch { Names, HealthBars, PlayerNames, PlayerBars, ManaBar, PartyManaBar, Harmony };
    struct Case
    {
        // The switches turned off in this row; the rest are on. The four numbers after it are the
        // expected flag sums. With nothing off, a monster has 1 + 4 + 8 = 13, a party member 16
        // more for its mana bar, 29, and the local player another 32, 61.
        std::vector<Switch> off;
        int monster, stranger, member, self;
    };
    // 1 always, 4 health bar, 8 name, 16 mana bar, 32 harmony bar.
    const Case cases[] = {
        {{}, 13, 13, 29, 61},
        {{Names, HealthBars}, 1, 1, 17, 61},
        {{PlayerNames, PlayerBars}, 13, 13, 29, 49},
        {{ManaBar, Harmony}, 13, 13, 29, 13},
        {{PartyManaBar}, 13, 13, 13, 61},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.monster * 1000 + row.self);
        const auto isOff = [&](Switch which) { return std::find(row.off.begin(), row.off.end(), which) != row.off.end(); };
        // All seven switches are set in every row, as the one view is used throughout. The general
        // name and bar switches leave the local player at 61, and its own two take 12 from it
        // alone, giving 49.
        view->setDrawNames(!isOff(Names));
        view->setDrawHealthBars(!isOff(HealthBars));
        view->setDrawPlayerNames(!isOff(PlayerNames));
        view->setDrawPlayerBars(!isOff(PlayerBars));
        view->setDrawManaBar(!isOff(ManaBar));
        view->setDrawPartyManaBar(!isOff(PartyManaBar));
        view->setDrawHarmony(!isOff(Harmony));
        EXPECT_EQ(view->getInformationFlags(*monster), row.monster);
        EXPECT_EQ(view->getInformationFlags(*stranger), row.stranger);
        EXPECT_EQ(view->getInformationFlags(*member), row.member);
        EXPECT_EQ(view->getInformationFlags(*self), row.self);
    }
}

}
}
