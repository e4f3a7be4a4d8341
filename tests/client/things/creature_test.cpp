// Creatures: the setters and their callbacks, health colours, outfits,
// directions, step durations, marks, squares, texts, paperdolls, the typing
// message and the Lua class.

#include "creaturetest.h"

#include <client/things/attachedeffect.h>
#include <client/things/monster.h>
#include <client/things/npc.h>
#include <client/things/paperdoll.h>
#include <client/things/player.h>
#include <client/things/statictext.h>
#include <client/version/gamefeature.h>
#include <framework/resources/gameconfig.h>

#include <support/logcapture.h>

#include <functional>

namespace {

using creaturetest::CreatureTest;

// Stands in for the local player by answering isLocalPlayer alone, which lets a test check what
// depends on that answer without a full LocalPlayer.
class CreatureTestLocalPlayer : public Player
{
public:
    bool isLocalPlayer() const override { return true; }
};

// Each setter runs twice with the same value on a new creature, and the log must show one call.
// Entries read as new value, then old value, so the 101 in the percent rows is what a creature
// holds before its first update.
TEST_F(CreatureTest, SettersRaiseTheirCallbacksOncePerChange)
{
    struct Case
    {
        std::string field;
        std::function<void(Creature&)> set;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"onHealthPercentChange", [](Creature& c) { c.setHealthPercent(50); }, "onHealthPercentChange 50 101"},
        {"onManaPercentChange", [](Creature& c) { c.setManaPercent(20); }, "onManaPercentChange 20 101"},
        {"onSpeedChange", [](Creature& c) { c.setSpeed(220); }, "onSpeedChange 220 0"},
        {"onBaseSpeedChange", [](Creature& c) { c.setBaseSpeed(110); }, "onBaseSpeedChange 110 0"},
        {"onTypeChange", [](Creature& c) { c.setType(2); }, "onTypeChange 2"},
        {"onSkullChange", [](Creature& c) { c.setSkull(3); }, "onSkullChange 3"},
        {"onShieldChange", [](Creature& c) { c.setShield(4); }, "onShieldChange 4"},
        {"onEmblemChange", [](Creature& c) { c.setEmblem(1); }, "onEmblemChange 1"},
        {"onIconChange", [](Creature& c) { c.setIcon(9); }, "onIconChange 9"},
        {"onVocationChange", [](Creature& c) { c.setVocation(5); }, "onVocationChange 5 0"},
        {"onChangeName", [](Creature& c) { c.setName("Rat"); }, "onChangeName Rat "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.field);
        const CreaturePtr creature = Creature::create();
        // Only the callback named in the row is recorded, so others raised by the same setter do
        // not disturb the comparison.
        noteCallbacks(creature, {row.field});
        row.set(*creature);
        row.set(*creature);
        EXPECT_EQ(takeLog(), row.logged);
    }
}

// The percents sit on both sides of each border: 93 and 92, 61 and 60, 31 and 30, 9 and 8, 4 and
// 3. A border moved by one would change the colour of one of them.
TEST_F(CreatureTest, HealthColoursTheFirstPercentAndDeath)
{
    struct Case
    {
        uint8_t percent;
        uint32_t rgb;
    };
    const Case cases[] = {{100, 0x00BC00}, {93, 0x00BC00}, {92, 0x50A150}, {61, 0x50A150}, {60, 0xA1A100}, {31, 0xA1A100}, {30, 0xBF0A0A},
        {9, 0xBF0A0A}, {8, 0x910F0F}, {4, 0x910F0F}, {3, 0x850C0C}, {0, 0x850C0C}};
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.percent));
        const CreaturePtr creature = Creature::create();
        creature->setHealthPercent(row.percent);
        const Color& color = creature->getInformationColor();
        // Packs the three channels as 0xRRGGBB to compare them with the table in one step; alpha
        // is checked apart.
        EXPECT_EQ((color.r() << 16) | (color.g() << 8) | color.b(), row.rgb);
        EXPECT_EQ(color.a(), 255);
    }

    g_gameConfig.setAnimateNameplateHealth(true);
    const CreaturePtr creature = Creature::create();
    creature->setHealthPercent(40);
    EXPECT_FALSE(creature->getHealthBar().isAnimating()) << "the first percent is shown at once";
    creature->setHealthPercent(80);
    EXPECT_TRUE(creature->getHealthBar().isAnimating());

    noteCallbacks(creature, {"onHealthPercentChange", "onDeath"});
    // The percent callback comes first with the old value 80, and onDeath follows it.
    creature->setHealthPercent(0);
    EXPECT_EQ(takeLog(), "onHealthPercentChange 0 80; onDeath");
    EXPECT_TRUE(creature->isDead());
}

TEST_F(CreatureTest, OutfitCategoriesAndTypes)
{
    const CreaturePtr creature = Creature::create();
    noteCallbacks(creature, {"onOutfitChange"});
    // Set before the outfit, because the world is told the creature's position when the outfit
    // changes, and the check below expects it.
    creature->setPosition({100, 100, 7});

    Outfit look;
    look.setLookType(1);
    // The category is not set by hand: a look type leads to the creature category, and an aux type
    // without a look type, as used further down, to the item category.
    creature->setOutfit(look);
    EXPECT_EQ(creature->getOutfit().getCategory(), ThingCategoryCreature);
    EXPECT_NE(creature->getThingType(), nullptr);
    EXPECT_EQ(takeLog(), "onOutfitChange table table");
    EXPECT_EQ(creatureWorld.calls.back(), "select 100,100,7");
    creature->setOutfit(look);
    EXPECT_EQ(takeLog(), "") << "the same outfit again";

    Outfit item;
    item.setAuxType(100);
    // The second argument set to false changes the outfit without raising the callback.
    creature->setOutfit(item, false);
    EXPECT_EQ(creature->getOutfit().getCategory(), ThingCategoryItem);
    EXPECT_EQ(creature->getOutfit().getAuxType(), 100);
    EXPECT_EQ(takeLog(), "") << "raise false";

    // No type for look 77: the outfit before stays and nothing is raised.
    Outfit missing;
    missing.setLookType(77);
    creature->setOutfit(missing);
    EXPECT_EQ(creature->getOutfit().getAuxType(), 100);
    EXPECT_EQ(takeLog(), "");
    EXPECT_FALSE(creature->isInvisible());
}

TEST_F(CreatureTest, InvisibleIsTheEffectCategoryWithAuxThirteen)
{
    DatWriter writer(DatLayout{.clientVersion = 1100});
    writer.item(DatRecord().group(DatGroup{})).creature(DatRecord().group(DatGroup{}));
    // An outfit without a type in the loaded data is refused, so effects up to id 13 have to exist
    // before aux type 13 can be worn.
    for (int id = 1; id <= 13; ++id)
        writer.effect(DatRecord().group(DatGroup{}));
    readTypes(writer);

    const CreaturePtr monster = Monster::create();
    const PlayerPtr player = Player::create();
    Outfit invisible;
    invisible.setCategory(ThingCategoryEffect);
    invisible.setAuxType(13);
    monster->setOutfit(invisible);
    player->setOutfit(invisible);
    EXPECT_TRUE(monster->isInvisible());
    // The same outfit hides the monster but not the player, who can still be seen.
    EXPECT_FALSE(monster->canBeSeen());
    EXPECT_TRUE(player->canBeSeen());
    EXPECT_EQ(monster->getDisplacement(), Point(8, 8));

    // Aux type 12 keeps the effect category, which shows that the category alone does not make a
    // creature invisible.
    invisible.setAuxType(12);
    monster->setOutfit(invisible);
    EXPECT_FALSE(monster->isInvisible());
}

TEST_F(CreatureTest, LightElevationPickingAndShots)
{
    const CreaturePtr creature = Creature::create();
    Outfit look;
    look.setLookType(1);
    creature->setOutfit(look);
    // The position links the creature to the world's tables, where elevation and tiles are looked
    // up by position.
    creature->setPosition({100, 100, 7});

    EXPECT_FALSE(creature->hasLight());
    // An intensity without a colour must not count as light, so the getter still returns the
    // default.
    creature->setLight({3, 0});
    EXPECT_EQ(creature->getLight(), Light()) << "colour 0 is no light of its own";
    creature->setLight({2, 100});
    EXPECT_EQ(creature->getLight(), (Light{2, 100}));
    EXPECT_TRUE(creature->hasLight());

    EXPECT_EQ(creature->getDrawElevation(), 0) << "no tile";
    // An elevation of 8 shifts the 32 pixel square up and left, so it runs from -8 to -8 + 31 =
    // 23. That is why 23 is inside below, while 24 and -9 are outside.
    creatureWorld.elevations[{100, 100, 7}] = 8;
    EXPECT_EQ(creature->getDrawElevation(), 8);
    // The square is the sprite's, lifted by the elevation, both edges in.
    for (const auto& [point, inside] : {std::pair{Point(-8, -8), true}, {Point(23, 23), true}, {Point(24, 23), false}, {Point(-9, 0), false}}) {
        SCOPED_TRACE(point.x);
        EXPECT_EQ(creature->containsPoint(point), inside);
    }

    EXPECT_FALSE(creature->canShoot(3)) << "no tile at the position";
    // The first call for the position puts a tile there, so the same question with distance 3 now
    // gets another answer.
    creatureWorld.tileAt({100, 100, 7});
    EXPECT_TRUE(creature->canShoot(3));
    EXPECT_FALSE(creature->canShoot(8));
    EXPECT_EQ(creature->getExactSize(), 32) << "at least the sprite size";
}

TEST_F(CreatureTest, AttachedEffectsTurnStopTheFeetAndTransform)
{
    const CreaturePtr creature = Creature::create();
    Outfit item;
    item.setAuxType(100);
    creature->setOutfit(item);
    // A diagonal direction that differs from the effects' own North, so that a direction taken
    // over from the creature can be told from the default.
    creature->setDirection(Zmb::NorthEast);
    noteCallbacks(creature, {"onOutfitChange"});

    const AttachedEffectPtr stopper = AttachedEffect::create(1, ThingCategoryEffect);
    stopper->setDisableWalkAnimation(true);
    creature->attachEffect(stopper);
    EXPECT_TRUE(creature->isDisabledWalkAnimation());
    EXPECT_EQ(stopper->getDirection(), Zmb::North) << "an effect type takes no direction";

    const AttachedEffectPtr transform = AttachedEffect::create(1, ThingCategoryCreature);
    transform->setTransform(true);
    creature->attachEffect(transform);
    EXPECT_EQ(transform->getDirection(), Zmb::NorthEast);
    EXPECT_EQ(creature->getOutfit().getCategory(), ThingCategoryItem) << "the transform comes with the attached event";
    // The outfit changes only when the queued attached event runs, which is why the item category
    // was still there before this poll.
    poll();
    EXPECT_EQ(creature->getOutfit().getCategory(), ThingCategoryCreature);
    EXPECT_EQ(creature->getOutfit().getLookType(), 1);
    EXPECT_TRUE(creature->getOutfit().isTransform());
    EXPECT_EQ(takeLog(), "onOutfitChange table table");

    // Detaching restores the earlier outfit at once, without a poll. The creature has to remember
    // it from before the transform.
    creature->detachEffect(transform);
    EXPECT_EQ(creature->getOutfit().getCategory(), ThingCategoryItem);
    EXPECT_EQ(creature->getOutfit().getAuxType(), 100);
    EXPECT_FALSE(creature->getOutfit().isTransform());
    creature->detachEffect(stopper);
    EXPECT_FALSE(creature->isDisabledWalkAnimation());
    // One release more than there were holders. The count has to stop at 0, since at -1 the next
    // effect that stops the feet would only bring it back to 0 and have no effect.
    creature->setDisableWalkAnimation(false);
    EXPECT_FALSE(creature->isDisabledWalkAnimation()) << "never below 0";
}

// The full diagonal is kept as the direction, and only the drawn pattern falls back to a side: the
// two eastern diagonals use 1 and the two western ones 3.
TEST_F(CreatureTest, DirectionsDrawTheDiagonalsSideways)
{
    const std::pair<Zmb::Direction, int> cases[] = {{Zmb::North, 0}, {Zmb::East, 1}, {Zmb::South, 2}, {Zmb::West, 3}, {Zmb::NorthEast, 1},
        {Zmb::SouthEast, 1}, {Zmb::SouthWest, 3}, {Zmb::NorthWest, 3}};
    const CreaturePtr creature = Creature::create();
    const auto paperdoll = std::make_shared<Paperdoll>();
    creature->attachPaperdoll(paperdoll);
    for (const auto& [direction, pattern] : cases) {
        SCOPED_TRACE(static_cast<int>(direction));
        creature->setDirection(direction);
        EXPECT_EQ(creature->getDirection(), direction);
        EXPECT_EQ(creature->getPatternX(), pattern);
    }
    // An invalid direction is ignored, so the creature keeps the one from the last row of the
    // table, NorthWest.
    creature->setDirection(Zmb::InvalidDirection);
    EXPECT_EQ(creature->getDirection(), Zmb::NorthWest);
    // A paperdoll without a type is not turned.
    EXPECT_EQ(paperdoll->getDirection(), Zmb::South);
}

// Step durations depend on global settings in g_game. They are put back after each test, so that
// neither the new speed law nor an odd beat reaches tests that run later.
class CreatureStepTest : public CreatureTest
{
protected:
    void TearDown() override
    {
        g_game.setFeature(Zmb::GameNewSpeedLaw, false);
        g_game.setSpeedCoefficients(0, 0, 0);
        g_game.setServerBeat(50);
        CreatureTest::TearDown();
    }
};

// Ground 150 at speed 220 takes 150 * 1000 / 220 = 681 ms, rounded up to the beat of 50: 700. A
// straight step adds 10 and gives 710, a diagonal one takes three times the rounded value, 2100.
// With no beat the same numbers are 681 + 10 = 691 and 681 * 3 = 2043. Speed 0 gives 0 instead of
// a division.
TEST_F(CreatureStepTest, StepDurationsRoundToTheBeatAndHoldAtTheTop)
{
    struct Case
    {
        const char* name;
        uint16_t speed;
        uint16_t groundSpeed;
        uint16_t version;
        uint16_t beat;
        uint16_t straight;
        uint16_t diagonal;
        // The values fit a step duration spread over 32 pixels in whole milliseconds: 110 / 32
        // gives 3 and 60 / 32 gives 1. Longer steps are held at 16, as 710 / 32 would be 22.
        uint16_t pixelInterval;
    };
    const Case cases[] = {
        {"the worked example", 220, 150, 1100, 50, 710, 2100, 16},
        {"no ground speed counts as 150", 220, 0, 1100, 50, 710, 2100, 16},
        {"slow ground", 220, 300, 1100, 50, 1410, 4200, 16},
        {"fast creature", 1000, 100, 1100, 50, 110, 300, 3},
        {"speed 1 holds at 65535", 1, 150, 1100, 50, 65535, 65535, 16},
        {"speed 65535", 65535, 150, 1100, 50, 60, 150, 1},
        {"speed 0", 0, 150, 1100, 50, 0, 0, 0},
        {"a beat of 0 rounds nothing", 220, 150, 1100, 0, 691, 2043, 16},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        g_game.setClientVersion(row.version);
        g_game.setServerBeat(row.beat);
        const CreaturePtr creature = Creature::create();
        creature->setPosition({100, 100, 7});
        // The duration uses the ground of the tile stepped onto, so the speed is set one tile east
        // of the creature.
        creatureWorld.groundSpeeds[{101, 100, 7}] = row.groundSpeed;
        creature->setSpeed(row.speed);
        EXPECT_EQ(creature->getStepDuration(false, Zmb::East), row.straight);
        EXPECT_EQ(creature->getWalkPixelDuration(), row.pixelInterval);
        // Walking and stopping leaves a diagonal as the last step, which getStepDuration looks at
        // when no direction is given.
        creature->walk({100, 100, 7}, {101, 101, 7});
        creature->stopWalk();
        // The diagonal's target gets the same ground speed, so that only the factor of three
        // separates the two results.
        creatureWorld.groundSpeeds[{101, 101, 7}] = row.groundSpeed;
        EXPECT_EQ(creature->getStepDuration(), row.diagonal) << "after a diagonal step";
        // Passing true ignores the diagonal, which brings back the straight value although the
        // last step was diagonal.
        EXPECT_EQ(creature->getStepDuration(true), row.straight);
    }
}

// Under the new speed law the duration divides by a step speed worked out from three coefficients,
// not by the speed itself. No ground speed is set here, so 150 counts, and the result is the 25000
// below plus the 10 of a straight step.
TEST_F(CreatureStepTest, OldVersionsAndTheLogarithmicSpeed)
{
    g_game.setFeature(Zmb::GameNewSpeedLaw, true);
    g_game.setSpeedCoefficients(1, 1, 1);
    const CreaturePtr fast = Creature::create();
    fast->setPosition({100, 100, 7});
    fast->setSpeed(100);
    EXPECT_EQ(fast->getStepSpeed(), 6);
    // 150 * 1000 / 6 = 25000, a multiple of the beat.
    EXPECT_EQ(fast->getStepDuration(true, Zmb::East), 25010);
    // Speeds from 32768 on count without that bit.
    fast->setSpeed(32768 + 100);
    // 32868 without the bit of 32768 is 100, so the step speed is the same as before.
    EXPECT_EQ(fast->getStepSpeed(), 6);

    // One coefficient of 0 is enough to switch the calculation off. The step speed is then 0, and
    // dividing by the plain 220 gives the 710 of the old law.
    g_game.setSpeedCoefficients(1, 0, 1);
    const CreaturePtr plain = Creature::create();
    plain->setPosition({100, 100, 7});
    plain->setSpeed(220);
    EXPECT_EQ(plain->getStepSpeed(), 0);
    EXPECT_EQ(plain->getStepDuration(true, Zmb::East), 710) << "a coefficient of 0: the plain speed divides";

    // The coefficients came after the speed: step speed 0 never divides.
    g_game.setSpeedCoefficients(1, 1, 1);
    const CreaturePtr late = Creature::create();
    late->setPosition({100, 100, 7});
    // The feature is off while the speed is set, so no step speed is worked out. Turning it on
    // afterwards creates the state under test: the new law in force with a step speed of 0.
    g_game.setFeature(Zmb::GameNewSpeedLaw, false);
    late->setSpeed(220);
    g_game.setFeature(Zmb::GameNewSpeedLaw, true);
    EXPECT_EQ(late->getStepDuration(true, Zmb::East), 710);
}

TEST_F(CreatureTest, ShieldBlinksOnceACycleAndTimedSquaresHide)
{
    const CreaturePtr creature = Creature::create();
    creature->setShield(2);
    creature->setShieldTexture("/none/such", true);
    // Asking for blinking a second time must not start a second timer. Two timers would flip the
    // shield twice in a cycle, and it would look as if it never changed.
    creature->setShieldTexture("/none/such", true);
    const int64_t ticks = g_gameConfig.getShieldBlinkTicks();
    std::vector<bool> shown;
    for (int step = 1; step <= 4; ++step) {
        // The clock advances by exactly one blink cycle before each poll, so one run of the timer
        // is due per step.
        setNow(1000 + step * ticks);
        poll();
        shown.push_back(creature->isShowingShieldTexture());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true})) << "two cycles would cancel out";

    // Blinking off: the next run shows the shield and stops.
    creature->setShieldTexture("/none/such", false);
    setNow(1000 + 5 * ticks);
    poll();
    EXPECT_TRUE(creature->isShowingShieldTexture());
    // Two more cycles pass without a change, which shows that no further run was scheduled.
    setNow(1000 + 7 * ticks);
    poll();
    EXPECT_TRUE(creature->isShowingShieldTexture());

    setNow(20000);
    // Colour 0 is stored as black, while other numbers such as 180 below go through the 8 bit
    // palette.
    creature->addTimedSquare(0);
    EXPECT_TRUE(creature->isTimedSquareVisible());
    EXPECT_EQ(creature->getTimedSquareColor(), Color::black);
    // The last millisecond before the end still shows the square; at the full duration it is gone.
    setNow(20000 + g_gameConfig.getVolatileSquareDuration() - 1);
    poll();
    EXPECT_TRUE(creature->isTimedSquareVisible());
    setNow(20000 + g_gameConfig.getVolatileSquareDuration());
    poll();
    EXPECT_FALSE(creature->isTimedSquareVisible());

    creature->addTimedSquare(180);
    EXPECT_EQ(creature->getTimedSquareColor(), Color::from8bit(180, 1.0f));
    creature->showStaticSquare(Color(255, 0, 0));
    // Hiding clears only the visible flag. The colour stays stored and can still be read.
    creature->hideStaticSquare();
    EXPECT_FALSE(creature->isStaticSquareVisible());
    EXPECT_EQ(creature->getStaticSquareColor(), Color(255, 0, 0));
}

TEST_F(CreatureTest, PaperdollsGoInPriorityOrderWithTheirCallbacks)
{
    const CreaturePtr creature = Creature::create();
    noteCallbacks(creature, {}, "owner");
    // Makes a paperdoll and publishes it to Lua under its name. Its callbacks write that name to
    // the log and add a note when the owner they receive is not the creature.
    auto paperdoll = [](uint8_t priority, const std::string& name) {
        auto made = std::make_shared<Paperdoll>();
        made->setPriority(priority);
        g_lua.pushObject(made);
        g_lua.setGlobal(name);
        run(name + ".onAttach = function(self, o) log[#log + 1] = 'attach " + name + "' .. (o == owner and '' or ' (wrong)') end " + name +
            ".onDetach = function(self, o) log[#log + 1] = 'detach " + name + "' .. (o == owner and '' or ' (wrong)') end");
        return made;
    };
    const auto one = paperdoll(1, "one");
    const auto three = paperdoll(3, "three");
    const auto two = paperdoll(2, "two");
    const auto secondTwo = paperdoll(2, "secondTwo");
    // Attached with priorities 1, 3, 2 and 2. The list is sorted by priority, and equal ones keep
    // the order in which they came, so secondTwo stands behind two.
    creature->attachPaperdoll(one);
    creature->attachPaperdoll(three);
    creature->attachPaperdoll(two);
    // A null paperdoll is ignored: neither the list nor the callbacks after the poll show it.
    creature->attachPaperdoll(nullptr);
    EXPECT_EQ(takeLog(), "") << "onAttach waits for the poll";
    creature->attachPaperdoll(secondTwo);
    EXPECT_EQ(creature->getPaperdolls(), (std::vector<PaperdollPtr>{one, two, secondTwo, three}));
    poll();
    // The callbacks follow the order of attaching, not that of the priorities.
    EXPECT_EQ(takeLog(), "attach one; attach three; attach two; attach secondTwo");

    run("same = #owner:getPaperdolls() == 4 and owner:getPaperdolls()[3] == secondTwo");
    EXPECT_EQ(text("same"), "true");
    EXPECT_FALSE(creature->detachPaperdollById(9));
    EXPECT_EQ(text("owner:getPaperdollById(9)"), "nil");
    // None of the four was given an id, so all of them match 0 and the first in the list, one, is
    // taken.
    EXPECT_TRUE(creature->detachPaperdollById(0));
    EXPECT_EQ(takeLog(), "detach one") << "the first of that id";
    creature->clearPaperdolls();
    // Detaching calls back at once and in list order, unlike attaching, which waits for the poll.
    EXPECT_EQ(takeLog(), "detach two; detach secondTwo; detach three");
    EXPECT_TRUE(creature->getPaperdolls().empty());
}

// Each of the first four rows breaks a single condition and leaves the others met, so a missing
// check shows up in its own row.
TEST_F(CreatureTest, TypingGoesOutOnlyWhenOnlineAliveAndConnected)
{
    const CreaturePtr creature = Creature::create();
    creature->setTyping(true);
    struct Case
    {
        const char* name;
        bool online, player, dead, connected;
        size_t sent;
    };
    const Case cases[] = {
        {"offline", false, true, false, true, 0},
        {"no local player", true, false, false, true, 0},
        {"dead", true, true, true, true, 0},
        {"not connected", true, true, false, false, 0},
        {"all there", true, true, false, true, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Emptied per row, so that the size is the number of messages from this row alone.
        session.sent.clear();
        g_game.setOnline(row.online);
        g_game.setDead(row.dead);
        session.localPlayer = row.player ? creature : nullptr;
        session.connected = row.connected;
        creature->sendTyping();
        EXPECT_EQ(session.sent.size(), row.sent);
    }
    // Relies on the row that sends being the last one: its message, and the state that allows
    // sending, are used from here on.
    ASSERT_EQ(session.sent.size(), 1u);
    // The length is given because the second byte can be 0, and a plain C string would end there.
    // The message is 0x38 followed by 1 for typing or 0 for not typing.
    EXPECT_EQ(session.sent[0], std::string("\x38\x01", 2));
    creature->setTyping(false);
    creature->sendTyping();
    EXPECT_EQ(session.sent.back(), std::string("\x38\x00", 2));
    // The game object is global, so the online state must not stay behind for other tests.
    g_game.setOnline(false);
    session.localPlayer = nullptr;
}

TEST_F(CreatureTest, IconsCoveredTextAndTheLocalPlayersMoves)
{
    const CreaturePtr creature = Creature::create();
    noteCallbacks(creature, {"onIconsChange", "onCovered", "onPositionChange"});
    EXPECT_EQ(text("#c:getIcons()"), "0");
    creature->setIconsTexture("/none/such", Rect(0, 0, 9, 9), 3);
    creature->setIcons({{1, 2, 300}, {4, 5, 6}});
    EXPECT_EQ(takeLog(), "onIconsChange 1 2 300; onIconsChange 4 5 6");
    EXPECT_TRUE(creature->getIconImages().empty()) << "new server icons drop the images";
    // The third value of 300 does not fit in a byte, so reading it back shows that it was not cut.
    EXPECT_EQ(text("c:getIcons()[1][3] .. ',' .. #c:getIcons()"), "300,2");

    creature->setCovered(true);
    // Setting the same value twice before the poll must lead to one callback, with the new value
    // first and the old one second.
    creature->setCovered(true);
    EXPECT_EQ(takeLog(), "");
    poll();
    EXPECT_EQ(takeLog(), "onCovered true false");

    creature->setText("hello", Color(1, 2, 3));
    EXPECT_EQ(creature->getText(), "hello");
    EXPECT_EQ(creature->getStaticText()->getColor(), Color(1, 2, 3));
    run("c:clearText()");
    EXPECT_EQ(text("c:getText()"), "");

    // The creature had no valid position before, so the callback gets nil as the old one and the
    // log shows a single table.
    creature->setPosition({5, 5, 7});
    creature->setPosition({6, 5, 7});
    EXPECT_EQ(takeLog(), "onPositionChange table; onPositionChange table table") << "an invalid position is nil";
    EXPECT_TRUE(session.calls.empty()) << "only the local player's moves go to the ambience";

    // Makes the test class known to Lua as a child of Player before an object of it starts raising
    // callbacks.
    g_lua.registerClass<CreatureTestLocalPlayer, Player>();
    const auto own = std::make_shared<CreatureTestLocalPlayer>();
    own->setPosition({5, 5, 7});
    own->setPosition({6, 5, 7});
    // The first move starts from the invalid position, which is written as 65535,65535,255.
    EXPECT_EQ(session.calls, (std::vector<std::string>{"moved 65535,65535,255 -> 5,5,7", "moved 5,5,7 -> 6,5,7"}));
}

TEST_F(CreatureTest, InformationWidgetEntersTheMapAndTheOldOneLeaves)
{
    CreaturePtr creature = Creature::create();
    auto first = std::make_shared<UIWidget>();
    first->setId("first");
    // Turned on first, so that the check can see the creature turn it off.
    first->setDraggable(true);
    auto second = std::make_shared<UIWidget>();
    second->setId("second");
    creature->setWidgetInformation(first);
    // Setting the same widget again must do nothing: the list below has a single entry for adding
    // it, and the widget is not destroyed.
    creature->setWidgetInformation(first);
    EXPECT_FALSE(first->isDraggable());
    // Replacing takes the old widget out and destroys it before the new one goes in, as the order
    // of the calls shows.
    creature->setWidgetInformation(second);
    EXPECT_TRUE(first->isDestroyed());
    EXPECT_EQ(creatureWorld.calls, (std::vector<std::string>{"add first", "remove first", "add second"}));
    EXPECT_EQ(creatureWorld.table.at(second).lock(), creature);
    creatureWorld.calls.clear();
    // The last owner lets go: the creature lets its widget go.
    const std::weak_ptr<Creature> watched = creature;
    creature.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(second->isDestroyed());
    EXPECT_EQ(creatureWorld.calls, (std::vector<std::string>{"remove second"}));
}

TEST_F(CreatureTest, LuaClassAndTheNameShader)
{
    // The second call with the same percent must stay silent, so the list has a single entry with
    // the old value 101.
    run("c = Creature.create()\n"
        "calls = {}\n"
        "c.onHealthPercentChange = function(self, new, old) calls[#calls + 1] = new .. ',' .. old end\n"
        "c:setHealthPercent(50) c:setHealthPercent(50)");
    EXPECT_EQ(text("table.concat(calls, ';')"), "50,101");

    EXPECT_EQ(text("c:getNameShader()"), "");
    run("c:setNameShader('none-such')");
    EXPECT_EQ(text("c:getNameShader()"), "none-such");
    {
        const LogCapture capture;
        // The name shader functions accept nil without a word, whereas an ordinary member such as
        // getName logs that its call was skipped. Both give an empty string.
        run("Creature.setNameShader(nil, 'x')");
        EXPECT_EQ(text("Creature.getNameShader(nil)"), "");
        EXPECT_TRUE(capture.lines().empty()) << capture.text();
    }
    {
        const LogCapture capture;
        EXPECT_EQ(text("Creature.getName(nil)"), "");
        EXPECT_TRUE(capture.saw("member function call skipped because the passed object is nil"));
    }

    const CreaturePtr creature = Creature::create();
    // A value far above the thing ids in use, so that a getter returning the wrong kind of id
    // would be noticed.
    creature->setId(0x10000001);
    g_lua.pushObject(creature);
    g_lua.setGlobal("d");
    EXPECT_EQ(text("d:getId()"), std::to_string(0x10000001)) << "the creature id, not a client id";
    EXPECT_EQ(text("#d:getPaperdolls() .. tostring(d:getPaperdollById(1)) .. tostring(d:detachPaperdollById(1))"), "0nilfalse");

    for (const auto& [made, name] :
        {std::pair<CreaturePtr, std::string>{Player::create(), "Player"}, {Npc::create(), "Npc"}, {Monster::create(), "Monster"}}) {
        SCOPED_TRACE(name);
        g_lua.pushObject(made);
        g_lua.setGlobal("k");
        EXPECT_EQ(text("k:getClassName()"), name);
        // The new creatures have no name, so the text consists of the three flags alone, and
        // exactly one of them may be true.
        EXPECT_EQ(text("k:getName() .. tostring(k:isPlayer()) .. tostring(k:isNpc()) .. tostring(k:isMonster())"),
            std::string() + (name == "Player" ? "true" : "false") + (name == "Npc" ? "true" : "false") +
                (name == "Monster" ? "true" : "false"));
    }
    // Drops the references that Lua holds, so that these creatures do not live on in its globals
    // after the test.
    run("d = nil k = nil");
}

}
