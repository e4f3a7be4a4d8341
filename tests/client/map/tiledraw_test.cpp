// A tile's drawing as it reaches the map pool: which things each pass draws,
// where (raised by the elevation under them, at the pool's scale) and in
// which draw order; the fill colour, the light pass, walking, dying and
// local-player creatures, both orderings of the whole-tile draw, and the
// creatures a large corpse draws for its neighbours.

#include "tiletest.h"

#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/things/sessionstate.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/poolframe.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tiledrawtest {
namespace {

using tiletest::TestCreature;

// What the things drew, one line a draw: "name x,y o<draw order>", with
// " still" when not animated, " light" for a light, and " a<opacity>"
// under a one-draw opacity.
using DrawLog = std::vector<std::string>;

std::string describe(const std::string& name, const Point& point, bool light, bool animate)
{
    const DrawPool* pool = g_drawPool.getCurrentPool();
    std::string line = name + " " + std::to_string(point.x) + "," + std::to_string(point.y);
    if (light)
        return line + " light";
    line += " o" + std::to_string(pool ? static_cast<int>(pool->getDrawOrder()) : -1);
    if (!animate)
        line += " still";
    if (pool && pool->getOpacity() != 1.0f)
        line += " a" + std::to_string(pool->getOpacity());
    return line;
}

class RecordingItem : public Item
{
public:
    RecordingItem(std::string name, DrawLog& log) : m_name(std::move(name)), m_log(log) {}
    void draw(const Point& dest, bool drawThings, LightView*) override { m_log.push_back(describe(m_name, dest, false, drawThings)); }
    void drawLight(const Point& dest, LightView*) override { m_log.push_back(describe(m_name, dest, true, false)); }

private:
    std::string m_name;
    DrawLog& m_log;
};

class RecordingEffect : public Effect
{
public:
    RecordingEffect(std::string name, DrawLog& log) : m_name(std::move(name)), m_log(log) {}
    void draw(const Point& dest, bool drawThings, LightView*) override { m_log.push_back(describe(m_name, dest, false, drawThings)); }

private:
    std::string m_name;
    DrawLog& m_log;
};

class RecordingCreature : public TestCreature
{
public:
    RecordingCreature(std::string name, DrawLog& log, Kind kind) : TestCreature(kind), m_name(std::move(name)), m_log(log) {}
    void draw(const Point& dest, bool drawThings, LightView*) override { m_log.push_back(describe(m_name, dest, false, drawThings)); }
    void drawLight(const Point& dest, LightView*) override { m_log.push_back(describe(m_name, dest, true, false)); }

private:
    std::string m_name;
    DrawLog& m_log;
};

class TileDrawTest : public tiletest::TileTest
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        g_drawPool.init();
        // A wall: on the bottom of the stack, not walkable.
        setFlag(tiletest::Wall, ThingFlagOnBottom);
    }
    void TearDown() override
    {
        g_sessionState.setLocalPlayer(nullptr);
        g_app.setDrawEffectOnTop(false);
        for (const Zmb::GameFeature feature : {Zmb::GameSignedDisplacement, Zmb::GameOnBottomWithItems})
            g_game.disableFeature(feature);
        g_drawPool.terminate();
        TileTest::TearDown();
    }

    ThingPtr recorded(const std::string& name, uint16_t id)
    {
        auto made = std::make_shared<RecordingItem>(name, log);
        made->setId(id);
        return made;
    }
    std::shared_ptr<RecordingCreature> creatureNamed(const std::string& name, TestCreature::Kind kind = TestCreature::Kind::Monster)
    {
        return std::make_shared<RecordingCreature>(name, log, kind);
    }
    ThingPtr effectNamed(const std::string& name, uint32_t id = 1)
    {
        auto made = std::make_shared<RecordingEffect>(name, log);
        made->setId(id);
        return made;
    }
    // The named things, placed by their priority.
    TilePtr stacked(const std::vector<std::pair<std::string, uint16_t>>& things, const Position& position = {100, 100, 7})
    {
        TilePtr square = tile(position);
        for (const auto& [name, id] : things)
            square->addThing(recorded(name, id), -1);
        return square;
    }

    // Runs the drawing as the map pool's recording, at the pool's scale;
    // gives what the things drew and takes it out of the log.
    DrawLog drawn(const std::function<void()>& draw, float scale = 1.0f)
    {
        frame = recordPoolFrame(
            [&] {
                g_drawPool.getCurrentPool()->setScaleFactor(scale);
                draw();
                g_drawPool.getCurrentPool()->setScaleFactor(1.0f);
            },
            DrawPoolType::Map);
        DrawLog taken;
        taken.swap(log);
        return taken;
    }

    DrawLog log;
    std::vector<PoolFrameRect> frame;
};

const Point kDest(32, 32);

TEST_F(TileDrawTest, ThePassesDrawWhatTheyOwnWhereItStands)
{
    using Pass = std::function<void(Tile&)>;
    const Pass whole = [](Tile& square) { square.draw(kDest, Tile::DrawThings); };
    const Pass ground = [](Tile& square) { square.drawGround(kDest, nullptr, false); };
    const Pass items = [](Tile& square) { square.drawCommonItems(kDest, Tile::DrawThings, nullptr, false); };
    const Pass lightPass = [](Tile& square) {
        square.setDrawElevation(0);
        square.drawCommonItems(kDest, Tile::DrawLights, nullptr, false);
    };
    const std::vector<std::pair<std::string, uint16_t>> tableUnderItem = {
        {"ground", tiletest::Ground}, {"table", tiletest::Elevated}, {"item", tiletest::Common}};
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, uint16_t>> things;
        std::function<void()> setting;
        Pass pass;
        float scale;
        DrawLog expected;
    };
    const Case cases[] = {
        {"a table under an item", tableUnderItem, nullptr, whole, 1.0f, {"ground 32,32 o0", "table 32,32 o2", "item 22,22 o2"}},
        {"a table under an item at half scale", tableUnderItem, nullptr, whole, 0.5f,
            {"ground 32,32 o0", "table 32,32 o2", "item 27,27 o2"}},
        {"two tables under an item",
            {{"ground", tiletest::Ground}, {"table", tiletest::Elevated}, {"table", tiletest::Elevated}, {"item", tiletest::Common}},
            nullptr, whole, 1.0f, {"ground 32,32 o0", "table 32,32 o2", "table 22,22 o2", "item 12,12 o2"}},
        {"three tables reach no higher than max-elevation",
            {{"table", tiletest::Elevated}, {"table", tiletest::Elevated}, {"table", tiletest::Elevated}, {"item", tiletest::Common}},
            nullptr, whole, 1.0f, {"table 32,32 o2", "table 22,22 o2", "table 12,12 o2", "item 8,8 o2"}},
        {"a border in its own draw order, an on-bottom thing in the common one",
            {{"ground", tiletest::Ground}, {"border", tiletest::Border}, {"bottom", tiletest::Bottom}}, nullptr, ground, 1.0f,
            {"ground 32,32 o0", "border 32,32 o1", "bottom 32,32 o2"}},
        {"a border of 2 x 2 squares in the common draw order", {{"border", tiletest::LargeBorder}}, nullptr, ground, 1.0f,
            {"border 32,32 o2"}},
        {"the ground pass draws the wall", {{"ground", tiletest::Ground}, {"wall", tiletest::Wall}, {"item", tiletest::Common}}, nullptr,
            ground, 1.0f, {"ground 32,32 o0", "wall 32,32 o2"}},
        {"with the walls drawn with the items the ground pass leaves them",
            {{"ground", tiletest::Ground}, {"wall", tiletest::Wall}, {"item", tiletest::Common}},
            [] { g_game.enableFeature(Zmb::GameOnBottomWithItems); }, ground, 1.0f, {"ground 32,32 o0"}},
        {"and the items draw them", {{"ground", tiletest::Ground}, {"wall", tiletest::Wall}, {"item", tiletest::Common}},
            [] { g_game.enableFeature(Zmb::GameOnBottomWithItems); }, items, 1.0f, {"wall 32,32 o2", "item 32,32 o2"}},
        {"the light pass adds lights and raises nothing", tableUnderItem, nullptr, lightPass, 1.0f,
            {"table 32,32 light", "item 32,32 light"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.setting)
            row.setting();
        const TilePtr square = stacked(row.things);
        EXPECT_EQ(drawn([&] { row.pass(*square); }, row.scale), row.expected);
        g_game.disableFeature(Zmb::GameOnBottomWithItems);
    }
}

TEST_F(TileDrawTest, AFillColourReplacesTheWholeTile)
{
    const TilePtr square = stacked({{"ground", tiletest::Ground}, {"item", tiletest::Common}, {"top", tiletest::Top}});
    square->addThing(effectNamed("effect"), -1);
    const Color red(255, 0, 0);
    square->setFill(red);
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        size_t squares;
    };
    const Case cases[] = {
        {"the whole tile", [&] { square->draw(kDest, Tile::DrawThings); }, 1},
        {"the ground pass", [&] { square->drawGround(kDest, nullptr, true); }, 1},
        {"the items and the top",
            [&] {
                square->drawCommonItems(kDest, Tile::DrawThings, nullptr, true);
                square->drawTop(kDest, Tile::DrawThings, nullptr, true);
            },
            0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(drawn(row.draw).empty());
        EXPECT_EQ(frame.size(), row.squares);
        if (row.squares != 0) {
            EXPECT_EQ(frame.front().rect, Rect(32, 32, 32, 32));
            EXPECT_EQ(frame.front().color, red);
        }
    }
    square->setFill(Color::transparent);
    EXPECT_EQ(drawn([&] { square->draw(kDest, Tile::DrawThings); }).size(), 4u);
}

TEST_F(TileDrawTest, EffectsGoOnTopWhenTheApplicationSaysSo)
{
    const TilePtr square = stacked({{"ground", tiletest::Ground}});
    square->addThing(effectNamed("effect"), -1);
    EXPECT_EQ(drawn([&] { square->draw(kDest, Tile::DrawThings); }), (DrawLog{"ground 32,32 o0", "effect 32,32 o2"}));
    g_app.setDrawEffectOnTop(true);
    EXPECT_EQ(drawn([&] { square->draw(kDest, Tile::DrawThings); }), (DrawLog{"ground 32,32 o0", "effect 32,32 o3"}));
    // An effect whose time is over is not drawn, though still on the tile.
    setNow(10'000 + 225);
    EXPECT_EQ(drawn([&] { square->draw(kDest, Tile::DrawThings); }), (DrawLog{"ground 32,32 o0"}));
}

// One stack of every kind, with a creature stepping south-west across it.
class TileOrderingTest : public TileDrawTest
{
protected:
    TilePtr everyKind()
    {
        const TilePtr square = stacked({{"ground", tiletest::Ground}, {"border", tiletest::Border}, {"wall", tiletest::Wall},
            {"top", tiletest::Top}, {"table", tiletest::Elevated}, {"item", tiletest::Common}});
        square->addThing(creatureNamed("creature"), -1);
        square->addThing(effectNamed("effect"), -1);
        const auto walker = creatureNamed("walker");
        walker->walking = true;
        walker->direction = Zmb::SouthWest;
        walker->setPosition({99, 101, 7});
        walker->stepDestination = {99, 101, 7};
        square->addWalkingCreature(walker);
        return square;
    }
};

TEST_F(TileOrderingTest, WithoutTheFeaturesWallsStandOverTheCreaturesSteppingAcross)
{
    const TilePtr square = everyKind();
    EXPECT_EQ(drawn([&] { square->draw(kDest, Tile::DrawThings); }),
        (DrawLog{"ground 32,32 o0", "border 32,32 o1", "table 32,32 o2", "item 22,22 o2", "walker 0,64 o2", "wall 22,22 o2",
            "creature 22,22 o2", "effect 32,32 o2", "top 32,32 o2"}));
    EXPECT_EQ(square->getLastDrawDest(), kDest);
    EXPECT_EQ(square->getDrawElevation(), 10) << "the whole-tile draw keeps its elevation to itself";
}

TEST_F(TileOrderingTest, WithEitherFeatureThePassesDrawInTurn)
{
    for (const Zmb::GameFeature feature : {Zmb::GameSignedDisplacement, Zmb::GameOnBottomWithItems}) {
        SCOPED_TRACE(static_cast<int>(feature));
        g_game.enableFeature(feature);
        const TilePtr square = everyKind();
        // On-top things stand over the pile, not on it, in the draw order of
        // whatever was drawn before; effects are raised.
        EXPECT_EQ(drawn([&] { square->draw(kDest, Tile::DrawThings); }),
            (DrawLog{"ground 32,32 o0", "border 32,32 o1", "wall 32,32 o2", "table 32,32 o2", "item 22,22 o2", "walker 0,64 o2",
                "creature 22,22 o2", "effect 22,22 o2", "top 32,32 o0"}));
        g_game.disableFeature(feature);
    }
}

TEST_F(TileDrawTest, WalkingCreaturesAreDrawnByTheirStepsTile)
{
    struct Case
    {
        const char* name;
        Zmb::Direction direction;
        Position position;
        Position destination;
        DrawLog expected;
    };
    // The walker has reached (101, 100); the tile at (100, 100) draws its
    // step from there, 4 pixels up for its elevation.
    const Case cases[] = {
        {"stepping east", Zmb::East, {101, 100, 7}, {101, 100, 7}, {"ground 32,32 o0", "wall 32,32 o2", "walker 60,28 o2"}},
        {"stepping north-east to another tile", Zmb::NorthEast, {101, 99, 7}, {101, 99, 7},
            {"ground 32,32 o0", "walker 60,-4 o2", "wall 32,32 o2"}},
        {"stepping south-west onto this tile", Zmb::SouthWest, {100, 100, 7}, {100, 100, 7},
            {"ground 32,32 o0", "wall 32,32 o2", "walker 28,28 o2"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = stacked({{"ground", tiletest::Ground}, {"wall", tiletest::Wall}});
        const auto walker = creatureNamed("walker");
        walker->walking = true;
        walker->direction = row.direction;
        walker->elevation = 4;
        walker->setPosition(row.position);
        walker->stepDestination = row.destination;
        square->addWalkingCreature(walker);
        EXPECT_EQ(drawn([&] { square->draw(kDest, Tile::DrawThings); }), row.expected);
    }
    // At half scale the whole offset halves; the light pass adds the light.
    const TilePtr square = tile();
    const auto walker = creatureNamed("walker");
    walker->walking = true;
    walker->elevation = 4;
    walker->setPosition({101, 100, 7});
    square->addWalkingCreature(walker);
    EXPECT_EQ(drawn([&] { square->drawCreatures(kDest, Tile::DrawThings, true, 0, nullptr); }, 0.5f), (DrawLog{"walker 46,30 o2"}));
    EXPECT_EQ(drawn([&] { square->drawCreatures(kDest, Tile::DrawLights, true, 0, nullptr); }), (DrawLog{"walker 60,28 light"}));
}

TEST_F(TileDrawTest, TheCreaturePassDrawsTheLocalPlayerOnceWhereItStands)
{
    const auto player = creatureNamed("player", TestCreature::Kind::LocalPlayer);
    g_sessionState.setLocalPlayer(player);
    struct Case
    {
        const char* name;
        bool onTheStack;
        Position position;
        bool walking;
        DrawLog expected;
    };
    const Case cases[] = {
        {"on the stack", true, {100, 100, 7}, false, {"monster 22,22 o2", "player 22,22 o2"}},
        {"off the stack, standing on the tile", false, {100, 100, 7}, false, {"monster 22,22 o2", "player 22,22 o2"}},
        {"on the stack, gone ahead by a predicted step", true, {101, 100, 7}, false, {"monster 22,22 o2"}},
        {"off the stack, walking", false, {100, 100, 7}, true, {"monster 22,22 o2"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = stacked({{"table", tiletest::Elevated}});
        square->addThing(creatureNamed("monster"), -1);
        if (row.onTheStack)
            square->addThing(player, -1);
        player->setPosition(row.position);
        player->walking = row.walking;
        EXPECT_EQ(drawn([&] { square->drawCreatures(kDest, Tile::DrawThings, false, 10, nullptr); }), row.expected);
        // Not forced, a tile whose top a corpse takes over draws none.
        square->setDrawsOwnTop(false);
        EXPECT_TRUE(drawn([&] { square->drawCreatures(kDest, Tile::DrawThings, false, 10, nullptr); }).empty());
    }
}

TEST_F(TileDrawTest, ADeadCreatureIsDrawnForItsDeathThenLetGo)
{
    const TilePtr square = stacked({{"ground", tiletest::Ground}});
    const auto dead = creatureNamed("dead");
    square->addThing(dead, -1);
    dead->health = 0;
    square->removeThing(dead);
    ASSERT_EQ(square->getDyingCreatures().size(), 1u);
    setNow(10'000 + 699);
    EXPECT_EQ(drawn([&] { square->drawCreatures(kDest, Tile::DrawThings, false, 0, nullptr); }), (DrawLog{"dead 32,32 o0"}));
    EXPECT_EQ(drawn([&] { square->drawCreatures(kDest, Tile::DrawLights, false, 0, nullptr); }), (DrawLog{"dead 32,32 light"}));
    setNow(10'000 + 700);
    EXPECT_TRUE(drawn([&] { square->drawCreatures(kDest, Tile::DrawThings, false, 0, nullptr); }).empty());

    // The next death on the tile lets the first one go.
    const auto next = creatureNamed("next");
    square->addThing(next, -1);
    next->health = 0;
    square->removeThing(next);
    EXPECT_EQ(square->getDyingCreatures(), (ThingList{next}));
}

TEST_F(TileDrawTest, TopPassesDrawOnlyTheirOwnTopUnlessForced)
{
    const TilePtr square = stacked({{"table", tiletest::Elevated}, {"top", tiletest::Top}});
    square->addThing(effectNamed("effect"), -1);
    // The elevation the tile's last items pass reached.
    square->setDrawElevation(10);
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        DrawLog expected;
    };
    const Case cases[] = {
        {"the top pass", [&] { square->drawTop(kDest, Tile::DrawThings, nullptr, false); }, {"effect 22,22 o2", "top 32,32 o0"}},
        {"the top pass with lights", [&] { square->drawTop(kDest, Tile::DrawLights, nullptr, false); },
            {"effect 22,22 o2 still", "top 22,22 light"}},
        {"the simple top pass", [&] { square->drawTopSimple(kDest, Tile::DrawThings, false); }, {"effect 32,32 o2", "top 32,32 o2"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        square->setDrawsOwnTop(true);
        EXPECT_EQ(drawn(row.draw), row.expected);
        square->setDrawsOwnTop(false);
        EXPECT_TRUE(drawn(row.draw).empty());
    }
    EXPECT_EQ(drawn([&] { square->drawTopSimple(kDest, Tile::DrawThings, true); }).size(), 2u);
}

TEST_F(TileDrawTest, LayeredPassesSplitTheGroundFromWhatStandsOnIt)
{
    const TilePtr square = stacked({{"ground", tiletest::Ground}, {"border", tiletest::Border}, {"wall", tiletest::Wall},
        {"table", tiletest::Elevated}, {"item", tiletest::Common}});
    EXPECT_EQ(drawn([&] { square->drawGround(kDest, nullptr, true); }), (DrawLog{"ground 32,32 o0"}));
    EXPECT_EQ(drawn([&] { square->drawCommonItems(kDest, Tile::DrawThings, nullptr, true); }),
        (DrawLog{"border 32,32 o1", "wall 32,32 o2", "table 32,32 o2", "item 22,22 o2"}));
    EXPECT_EQ(square->getDrawElevation(), 10);
}

// A 2 x 2 corpse on (100, 100, 7) lies over the squares up-left of it: their
// creatures stand behind it unless the corpse's tile draws them after it.
class TileCorpseDrawTest : public TileDrawTest
{
protected:
    void SetUp() override
    {
        TileDrawTest::SetUp();
        g_map.init();
        setFlag(tiletest::LargeCommon, ThingFlagLyingCorpse);
    }
    void TearDown() override
    {
        g_map.clean();
        TileDrawTest::TearDown();
    }

    TilePtr placed(const Position& position, const std::vector<std::pair<std::string, uint16_t>>& things)
    {
        const TilePtr& square = g_map.getOrCreateTile(position);
        for (const auto& [name, id] : things)
            square->addThing(recorded(name, id), -1);
        return square;
    }
    static Point destOf(const Position& position) { return {(position.x - 98) * 32, (position.y - 98) * 32}; }
};

TEST_F(TileCorpseDrawTest, TheCorpsesTileDrawsItsNeighboursCreaturesAtTheirLastDestinations)
{
    for (const bool byPasses : {false, true}) {
        SCOPED_TRACE(byPasses ? "by passes" : "in one go");
        if (byPasses)
            g_game.enableFeature(Zmb::GameOnBottomWithItems);
        // In the map view's collection order: diagonal by diagonal, each
        // from its bottom-left end.
        const std::vector<Position> order = {{99, 99, 7}, {99, 100, 7}, {100, 99, 7}, {100, 100, 7}};
        std::vector<TilePtr> tiles;
        for (size_t i = 0; i < 3; ++i) {
            tiles.push_back(placed(order[i], {{"ground" + std::to_string(i), tiletest::Ground}}));
            tiles.back()->addThing(creatureNamed("creature" + std::to_string(i)), -1);
        }
        tiles.push_back(placed(order[3], {{"ground3", tiletest::Ground}, {"corpse", tiletest::LargeCommon}}));
        std::vector<TilePtr> clearedTops;
        for (const TilePtr& square : tiles)
            square->onCollectedByMapView(clearedTops);
        for (const TilePtr& cleared : clearedTops)
            cleared->setDrawsOwnTop(false);

        EXPECT_EQ(drawn([&] {
            for (size_t i = 0; i < tiles.size(); ++i)
                tiles[i]->draw(destOf(order[i]), Tile::DrawThings);
        }),
            (DrawLog{"ground0 32,32 o0", "ground1 32,64 o0", "ground2 64,32 o0", "ground3 64,64 o0", "corpse 64,64 o2",
                "creature0 32,32 o2", "creature1 32,64 o2", "creature2 64,32 o2"}));
        g_map.clean();
        g_game.disableFeature(Zmb::GameOnBottomWithItems);
    }
}

}
}
