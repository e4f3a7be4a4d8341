// What a look, use, move, multi-use or attack means on a tile, the
// selection tint, the loot marks of effect 252, the spectators around a
// position and the line of sight.

#include "tiletest.h"

#include <client/map/map.h>
#include <client/map/minimap/minimap.h>
#include <client/map/tiletextlist.h>
#include <client/things/sessionstate.h>
#include <client/things/statictext.h>

#include <support/logcapture.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using tiletest::TestCreature;

constexpr Color kPickerYellow{255, 255, 0, 255};

class TilePickerTest : public tiletest::TileTest
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        g_map.init();
        g_map.setCentralPosition({100, 100, 7});
        setFlag(tiletest::LightItem, ThingFlagForceUse);
        setFlag(tiletest::Elevated, ThingFlagNotMoveable);
    }

    void TearDown() override
    {
        g_sessionState.setLocalPlayer(nullptr);
        g_map.clean();
        g_map.setCentralPosition({65535, 65535, 255});
        g_minimap.clean();
        g_dispatcher.poll();
        TileTest::TearDown();
    }

    // A stack from its ids in stack order (each added at the top); 0 is a
    // creature, 1 the local player.
    static std::vector<ThingPtr> stack(const TilePtr& tile, const std::vector<uint16_t>& ids)
    {
        std::vector<ThingPtr> things;
        for (const uint16_t id : ids) {
            ThingPtr thing;
            if (id == 0)
                thing = creature();
            else if (id == 1)
                thing = creature(TestCreature::Kind::LocalPlayer);
            else
                thing = item(id);
            tile->addThing(thing, tile->getThingCount());
            things.push_back(thing);
        }
        return things;
    }
};

TEST_F(TilePickerTest, EachPickerOnItsStacks)
{
    using Pick = ThingPtr (*)(const Tile&);
    struct Case
    {
        const char* name;
        Pick pick;
        std::vector<uint16_t> stack;
        // Index into the stack of the expected pick.
        int expected;
    };
    const Pick top = [](const Tile& t) { return t.getTopThing(); };
    const Pick look = [](const Tile& t) { return t.getTopLookThing(); };
    const Pick use = [](const Tile& t) { return t.getTopUseThing(); };
    const Pick move = [](const Tile& t) { return t.getTopMoveThing(); };
    const Pick multiUse = [](const Tile& t) { return t.getTopMultiUseThing(); };
    const Pick creatureOnly = [](const Tile& t) { return t.getTopCreature(false); };
    using namespace tiletest;
    const Case cases[] = {
        {"top: the creature of ground, border, creature", top, {Ground, Border, 0}, 2},
        {"top: the top of the common pile", top, {Ground, Common, Elevated}, 1},
        {"look: the first creature or common item", look, {Ground, Top, Common}, 2},
        {"look: ignore-look things are passed over", look, {Ground, IgnoreLookItem}, 0},
        {"use: a table over a splash", use, {Ground, Splash, Common}, 2},
        {"use: ground and splash give the ground", use, {Ground, Splash}, 0},
        {"use: force-use comes first", use, {Ground, LightItem, Common}, 1},
        {"use: a bottom thing from the top down", use, {Ground, Bottom}, 1},
        {"move: a common item", move, {Ground, Common}, 1},
        {"move: a not-moveable one gives the thing below", move, {Ground, Top, Elevated}, 1},
        {"move: no common item, the creature", move, {Ground, 0}, 1},
        {"move: nothing else, the ground", move, {Ground, Border}, 0},
        {"multi-use: the creature", multiUse, {Ground, 0, Common}, 1},
        {"multi-use: force-use", multiUse, {Ground, Common, LightItem}, 2},
        {"multi-use: a splash gives the thing below", multiUse, {Ground, Border, Splash}, 1},
        {"multi-use: bottom things only", multiUse, {Ground, Bottom}, 1},
        {"creature: the local player alone", creatureOnly, {Ground, 1}, 1},
        {"creature: another creature before the player", creatureOnly, {Ground, 1, 0}, 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = tile();
        const std::vector<ThingPtr> things = stack(square, row.stack);
        ASSERT_EQ(square->getThings(), things) << "the fixture places in order";
        EXPECT_EQ(row.pick(*square), things[static_cast<size_t>(row.expected)]);
    }
    const TilePtr empty = tile();
    EXPECT_FALSE(empty->getTopThing() || empty->getTopLookThing() || empty->getTopUseThing() || empty->getTopMoveThing() ||
        empty->getTopMultiUseThing() || empty->getTopCreature(true));
}

TEST_F(TilePickerTest, TheTopCreatureLooksAroundForSteps)
{
    class SteppingCalls : public tiletest::TestCreatureCalls
    {
    public:
        bool isWalking(const Thing& thing) const override { return &thing == walker; }
        Position getLastStepFromPosition(const Thing&) const override { return from; }
        float getStepProgress(const Thing&) const override { return progress; }

        const Thing* walker = nullptr;
        Position from;
        float progress = 0;
    } calls;
    setCreatureCalls(&calls);
    const TilePtr here = g_map.getOrCreateTile({100, 100, 7});
    here->addThing(item(tiletest::Ground), -1);
    const auto walker = creature();
    g_map.addThing(item(tiletest::Ground), {101, 100, 7}, -1);
    g_map.addThing(walker, {101, 100, 7}, -1);
    calls.walker = walker.get();
    calls.from = here->getPosition();
    calls.progress = 1.04f;
    EXPECT_EQ(here->getTopCreature(true), walker) << "still stepping off this tile";
    EXPECT_FALSE(here->getTopCreature(false));
    calls.progress = 1.05f;
    EXPECT_FALSE(here->getTopCreature(true));
    setCreatureCalls(&creatures);
}

TEST_F(TilePickerTest, CreaturesUnderAPointPreferTheTilesBelowAndRight)
{
    const auto placed = [](const Position& position, TestCreature::Kind kind) {
        auto made = creature(kind);
        g_map.addThing(item(tiletest::Ground), position, -1);
        g_map.addThing(made, position, -1);
        return made;
    };
    const auto here = placed({100, 100, 7}, TestCreature::Kind::Monster);
    const auto belowRight = placed({101, 101, 7}, TestCreature::Kind::Monster);
    const auto right = placed({101, 100, 7}, TestCreature::Kind::Monster);
    const TilePtr& tile = g_map.getTile({100, 100, 7});
    EXPECT_FALSE(tile->getTopCreatureEx({10, 10}));
    here->coversPoints = true;
    right->coversPoints = true;
    EXPECT_EQ(tile->getTopCreatureEx({10, 10}), right) << "(1, 0) comes before (0, 0)";
    belowRight->coversPoints = true;
    EXPECT_EQ(tile->getTopCreatureEx({10, 10}), belowRight);
    EXPECT_EQ(tile->getTopLookThingEx({10, 10}), belowRight);
    EXPECT_EQ(tile->getTopMultiUseThingEx({10, 10}), belowRight);

    // The local player by its own square, raised by its elevation.
    const TilePtr& alone = g_map.getOrCreateTile({200, 200, 7});
    alone->addThing(item(tiletest::Ground), -1);
    const auto player = creature(TestCreature::Kind::LocalPlayer);
    player->elevation = 8;
    alone->addThing(player, -1);
    EXPECT_EQ(alone->getTopCreatureEx({-8, -8}), player);
    EXPECT_EQ(alone->getTopCreatureEx({23, 23}), player);
    EXPECT_FALSE(alone->getTopCreatureEx({24, 10}));
    EXPECT_EQ(alone->getTopLookThingEx({24, 10}), alone->getThing(0)) << "nothing else: the ground";
}

TEST_F(TilePickerTest, TextsAndTheTimer)
{
    const TilePtr square = tile();
    EXPECT_EQ(square->getText(), "");
    EXPECT_EQ(square->getTimer(), 0);
    square->setText("here", Color::white);
    EXPECT_EQ(square->getText(), "here");
    const StaticTextPtr text = square->getTileText();
    square->setText("here", Color(255, 0, 0, 255));
    EXPECT_EQ(square->getTileText(), text) << "made once";
    EXPECT_EQ(text->getColor(), Color(255, 0, 0, 255));

    setNow(50'000);
    square->setTimer(5000, Color::white);
    EXPECT_EQ(square->getTimer(), 5000);
    setNow(53'000);
    EXPECT_EQ(square->getTimer(), 2000);
    setNow(56'000);
    EXPECT_EQ(square->getTimer(), 0) << "never below 0";
    square->setTimer(300'000, Color::white);
    EXPECT_EQ(square->getTimer(), 300'000);
    const LogCapture log;
    square->setTimer(300'001, Color::white);
    EXPECT_TRUE(log.saw("Max tile timer value is 300000 (300s)!"));
    EXPECT_EQ(square->getTimer(), 300'000) << "the old timer stays";
}

// The text list of the main map view, as the client would keep it.
class RecordingTileTextList : public TileTextList
{
public:
    bool exists() const override { return present; }
    void add(const TilePtr& tile) override { calls.push_back("add " + tile->getPosition().toString()); }
    void remove(const TilePtr& tile) override { calls.push_back("remove " + tile->getPosition().toString()); }

    bool present = true;
    std::vector<std::string> calls;
};

TEST_F(TilePickerTest, ANewTextOrTimerJoinsTheTextListAServerBeatLaterAndACleanLeavesIt)
{
    RecordingTileTextList list;
    setTileTextList(&list);
    const uint16_t beat = g_sessionState.getServerBeat();
    g_sessionState.setServerBeat(40);
    const TilePtr square = tile();
    const std::string at = square->getPosition().toString();
    const auto after = [&list](int64_t millis) {
        setNow(millis);
        g_dispatcher.poll();
        return std::exchange(list.calls, {});
    };

    square->setText("a", Color::white);
    square->setText("b", Color::white);
    EXPECT_TRUE(after(10'039).empty()) << "not before the beat";
    EXPECT_EQ(after(10'040), std::vector<std::string>{"add " + at}) << "the text object is made once";
    square->setTimer(1000, Color::white);
    square->setTimer(2000, Color::white);
    EXPECT_EQ(after(10'080), std::vector<std::string>{"add " + at}) << "the timer's own, once";

    square->clean();
    EXPECT_EQ(after(10'120), std::vector<std::string>{"remove " + at});
    EXPECT_EQ(square->getText(), "b");
    // Without a main map widget a clean schedules nothing.
    list.present = false;
    square->clean();
    EXPECT_TRUE(after(10'200).empty());
    // A tile without texts asks nothing of the list.
    list.present = true;
    tile(Position(101, 100, 7))->clean();
    EXPECT_TRUE(after(10'300).empty());

    g_sessionState.setServerBeat(beat);
    setTileTextList(nullptr);
}

TEST_F(TilePickerTest, ScriptsPickSelectAndTime)
{
    const TilePtr square = tile();
    setGlobal("square", square);
    run("ground, splash, table = Item.create(100), Item.create(107), Item.create(104)\n"
        "square:addThing(ground, -1) square:addThing(splash, -1) square:addThing(table, -1)");
    EXPECT_EQ(text("square:getTopUseThing() == table"), "true");
    EXPECT_EQ(errorOf("square:setTimer(300001, 'white')"), "");
    EXPECT_EQ(text("square:getTimer()"), "0");
    run("square:setText('loot', 'white')");
    EXPECT_EQ(text("square:getText()"), "loot");
    EXPECT_EQ(text("square:getCollisionCreatureId()"), "0");
}

TEST_F(TilePickerTest, CollisionIdsIgnoreThePlayerPassableAndInvisibleMonsters)
{
    const TilePtr square = tile();
    const std::vector<ThingPtr> things = stack(square, {tiletest::Ground, 1, 0, 0});
    auto& first = static_cast<TestCreature&>(*things[2]);
    auto& second = static_cast<TestCreature&>(*things[3]);
    static_cast<TestCreature&>(*things[1]).id = 1;
    first.id = 2;
    second.id = 3;
    EXPECT_EQ(square->getCollisionCreatureId(), 2u);
    first.passable = true;
    EXPECT_EQ(square->getCollisionCreatureId(), 3u);
    second.invisible = true;
    EXPECT_EQ(square->getCollisionCreatureId(), 0u);
    const auto walker = creature(TestCreature::Kind::Player);
    walker->id = 4;
    walker->invisible = true;
    square->addWalkingCreature(walker);
    EXPECT_EQ(square->getCollisionCreatureId(), 4u) << "an invisible player blocks";
}

TEST_F(TilePickerTest, SelectionTintsTheChosenThingAndFollowsStackChanges)
{
    const TilePtr square = tile();
    const ItemPtr hidden = item(tiletest::IgnoreLookItem);
    square->addThing(hidden, -1);
    square->select(Tile::SelectLook);
    EXPECT_TRUE(square->isSelected());
    EXPECT_EQ(hidden->getColor(), Color::white) << "mode 1 passes over an ignore-look item";
    square->select(Tile::SelectAny);
    EXPECT_EQ(hidden->getColor(), kPickerYellow);
    square->unselect();
    EXPECT_FALSE(square->isSelected());
    EXPECT_EQ(hidden->getColor(), Color::white);

    const ItemPtr bag = item(tiletest::Common);
    square->addThing(bag, -1);
    square->select(Tile::SelectLook);
    EXPECT_EQ(bag->getColor(), kPickerYellow);
    const auto visitor = creature();
    square->addThing(visitor, -1);
    EXPECT_EQ(visitor->color, kPickerYellow);
    EXPECT_EQ(bag->getColor(), Color::white);
    square->removeThing(visitor);
    EXPECT_EQ(visitor->color, Color::white);
    EXPECT_EQ(bag->getColor(), kPickerYellow);

    square->setFill(Color(10, 20, 30, 255));
    EXPECT_EQ(square->getFillColor(), Color(10, 20, 30, 255));
    square->setFill(Color::transparent);
    EXPECT_EQ(square->getFillColor(), Color::transparent);
}

TEST_F(TilePickerTest, LootMarksOfEffect252)
{
    const Position position{100, 100, 7};
    const ItemPtr lower = item(tiletest::Common);
    const ItemPtr upper = item(tiletest::Elevated);
    g_map.addThing(item(tiletest::Ground), position, -1);
    g_map.addThing(lower, position, -1);
    g_map.addThing(upper, position, -1);
    const TilePtr& square = g_map.getTile(position);
    ASSERT_EQ(square->getItems().back(), lower) << "the highest stack index is the oldest common item";

    g_map.addMagicEffectAt(position);
    EXPECT_TRUE(lower->hasLootHighlight());
    EXPECT_FALSE(upper->hasLootHighlight());
    EXPECT_TRUE(square->hasLootHighlight());
    g_map.addMagicEffectAt(position);
    EXPECT_FALSE(upper->hasLootHighlight()) << "a marked item is found, nothing more is marked";

    g_map.removeMagicEffectAt(position);
    EXPECT_FALSE(lower->hasLootHighlight());
    EXPECT_FALSE(square->hasLootHighlight());
    EXPECT_TRUE(square->isLootAnimationRestartDue());
    g_map.addMagicEffectAt({5, 5, 7});
    g_map.removeMagicEffectAt({5, 5, 7});
}

class SpectatorTest : public TilePickerTest
{
protected:
    // A creature with an id on a ground at the position.
    static std::shared_ptr<TestCreature> standing(const Position& position, uint32_t id)
    {
        auto made = creature();
        made->id = id;
        g_map.addThing(item(tiletest::Ground), position, -1);
        g_map.addThing(made, position, -1);
        return made;
    }

    static std::vector<uint32_t> idsOf(const ThingList& creatures)
    {
        std::vector<uint32_t> ids;
        for (const ThingPtr& creature : creatures)
            ids.push_back(creature->getId());
        return ids;
    }
};

TEST_F(SpectatorTest, BoxesAndAwareFloors)
{
    const Position c{100, 100, 7};
    standing(c, 1);
    standing(c, 2);
    standing({101, 100, 7}, 3);
    standing({100, 100, 6}, 4);
    standing({100, 100, 8}, 5);
    EXPECT_EQ(idsOf(g_map.getSpectatorsInRange(c, false, 0, 0)), (std::vector<uint32_t>{2, 1})) << "top of the stack first";
    EXPECT_EQ(idsOf(g_map.getSpectatorsInRange(c, false, 1, 1)), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(idsOf(g_map.getSpectators({100, 100, 12}, true)), (std::vector<uint32_t>{4, 2, 1, 3}))
        << "the aware floors 0 to 7 of the central floor, whatever the centre's";
    EXPECT_EQ(idsOf(g_map.getSpectatorsInRangeEx(c, false, 0, 1, 0, 0)), (std::vector<uint32_t>{2, 1, 3}));
}

TEST_F(SpectatorTest, PatternsAndTheirErrors)
{
    const Position c{100, 100, 7};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            standing({c.x + dx, c.y + dy, 7}, static_cast<uint32_t>(10 + (dy + 1) * 3 + dx + 1));
    }
    struct Case
    {
        const char* name;
        const char* pattern;
        Zmb::Direction direction;
        std::vector<uint32_t> ids;
        const char* error;
    };
    const Case cases[] = {
        {"the whole square", "111\n111\n111", Zmb::West, {10, 11, 12, 13, 14, 15, 16, 17, 18}, nullptr},
        {"the centre only", "000\n010\n000", Zmb::North, {14}, nullptr},
        {"CR LF is one separator", "000\r\n010\r\n000", Zmb::North, {14}, nullptr},
        {"directions: south", "NNN\n0S0\n000", Zmb::South, {14}, nullptr},
        {"directions: north", "NNN\n0S0\n000", Zmb::North, {10, 11, 12}, nullptr},
        {"a row of one cell runs on into the next", "1\n11", Zmb::North, {13, 14, 15}, nullptr},
        // NOTE: the second line feed ends a row of two, which the last cell
        // cannot match.
        {"three rows of one cell", "1\n1\n1", Zmb::North, {}, "Invalid pattern for getSpectatorsByPattern: 1\n1\n1"},
        {"an even size", "11\n11", Zmb::North, {},
            "Invalid pattern for getSpectatorsByPattern, width and height should be odd (height: 2 width: 2)"},
        {"rows of two widths", "111\n11", Zmb::North, {}, "Invalid pattern for getSpectatorsByPattern: 111\n11"},
        {"no cells", "", Zmb::North, {}, "width and height should be odd (height: 0 width: 0)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        EXPECT_EQ(idsOf(g_map.getSpectatorsByPattern(c, row.pattern, row.direction)), row.ids);
        if (row.error)
            EXPECT_TRUE(log.saw(row.error)) << log.text();
        else
            EXPECT_TRUE(log.lines().empty()) << log.text();
    }
}

TEST_F(SpectatorTest, LinesOfSightAndLooks)
{
    const auto wall = [](const Position& position) {
        g_map.addThing(item(tiletest::Ground), position, -1);
        g_map.addThing(item(tiletest::Wall), position, -1);
    };
    for (int x = 95; x <= 110; ++x)
        g_map.addThing(item(tiletest::Ground), {x, 100, 7}, -1);
    wall({103, 100, 7});
    wall({95, 100, 7});
    struct Case
    {
        const char* name;
        Position from;
        Position to;
        bool clear;
    };
    const Case cases[] = {
        {"the same position", {100, 100, 7}, {100, 100, 7}, true},
        {"a wall between", {100, 100, 7}, {105, 100, 7}, false},
        {"a wall at the end counts", {100, 100, 7}, {103, 100, 7}, false},
        {"a wall at the start does not", {95, 100, 7}, {100, 100, 7}, true},
        {"open ground", {100, 100, 7}, {102, 100, 7}, true},
        {"diagonal past the wall", {102, 99, 7}, {104, 101, 7}, false},
        {"far apart: no overflow", {10, 10, 7}, {60'010, 60'010, 7}, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(g_map.isSightClear(row.from, row.to), row.clear);
    }

    // From floor 6 down: the square above the end must be empty.
    EXPECT_TRUE(g_map.isSightClear({100, 100, 6}, {101, 100, 7}));
    g_map.addThing(item(tiletest::Common), {101, 100, 6}, -1);
    EXPECT_FALSE(g_map.isSightClear({100, 100, 6}, {101, 100, 7}));

    EXPECT_FALSE(g_map.isLookPossible({103, 100, 7}));
    EXPECT_TRUE(g_map.isLookPossible({102, 100, 7}));
    EXPECT_FALSE(g_map.isLookPossible({1, 1, 7}));

    const TilePtr& target = g_map.getTile({105, 100, 7});
    EXPECT_FALSE(target->canShoot(0)) << "no local player";
    const auto player = creature(TestCreature::Kind::LocalPlayer);
    g_sessionState.setLocalPlayer(player);
    player->setPosition({104, 100, 7});
    EXPECT_TRUE(target->canShoot(0));
    player->setPosition({100, 100, 7});
    EXPECT_FALSE(target->canShoot(0)) << "the wall is in the way";
    player->setPosition({110, 100, 7});
    EXPECT_TRUE(target->canShoot(0));
    EXPECT_FALSE(target->canShoot(3)) << "five tiles away";
    EXPECT_TRUE(target->canShoot(5));
}

} // namespace
