// The local player's state: the setters with their callbacks and no-change
// rules, skills and slots out of range, the inventory with its count cache
// and the decay clocks of worn items, balances, the bars and the sight.

#include "creaturetest.h"

#include <client/things/container.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>
#include <client/things/player.h>
#include <framework/resources/gameconfig.h>

#include <support/logcapture.h>

#include <string>

namespace {

// Runs a LocalPlayer held by the game, the fixture and Lua, where it is p, and checks what its
// setters store and announce. SetUp hangs recorders on the callbacks, which write them as text
// into one Lua list; takeCalls reads and empties that list, so a test sees what was raised since
// it last looked. Values stay on the player within a test, and many expected old values rest on
// earlier steps.
class LocalPlayerTest : public creaturetest::CreatureTest
{
protected:
    // The global p must be set before the script runs, since the recorders are hung on it. They
    // also compare the first argument with p to leave the player out of the text; the callback on
    // g_game keeps all its arguments. Counting with select('#') keeps nil arguments, which a
    // table's length could lose.
    void SetUp() override
    {
        CreatureTest::SetUp();
        // Item 100 stacks and is worn in slot 5; item 101 is neither.
        readTypes(DatWriter(DatLayout{.clientVersion = 1100})
                .item(DatRecord().attr(33).u16(5).group(DatGroup{}))
                .item(DatRecord().group(DatGroup{})));
        g_things.getThingTypePtr(100, ThingCategoryItem)->setFlag(ThingFlagStackable, true);

        player = std::make_shared<LocalPlayer>();
        g_game.setLocalPlayer(player);
        g_lua.pushObject(player);
        g_lua.setGlobal("p");
        // Each callback is written down as name(args); an item shows as
        // #id:count, a table as its sorted key=value pairs.
        run("calls = {}\n"
            "local function show(value)\n"
            "  if type(value) == 'userdata' then return '#' .. value:getId() .. ':' .. value:getCountOrSubType() end\n"
            "  if type(value) == 'table' then\n"
            "    local keys, parts = {}, {}\n"
            "    for key in pairs(value) do keys[#keys + 1] = key end\n"
            "    table.sort(keys)\n"
            "    for _, key in ipairs(keys) do parts[#parts + 1] = key .. '=' .. tostring(value[key]) end\n"
            "    return '{' .. table.concat(parts, ',') .. '}'\n"
            "  end\n"
            "  return tostring(value)\n"
            "end\n"
            "local function recorder(name)\n"
            "  return function(...)\n"
            "    local parts, first = {}, select(1, ...) == p and 2 or 1\n"
            "    for i = first, select('#', ...) do parts[#parts + 1] = show(select(i, ...)) end\n"
            "    calls[#calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'\n"
            "  end\n"
            "end\n"
            "for _, name in ipairs({'onStatesChange', 'onSkillChange', 'onBaseSkillChange', 'onHealthChange', 'onFreeCapacityChange',\n"
            "    'onTotalCapacityChange', 'onExperienceChange', 'onLevelChange', 'onManaChange', 'onManaShieldChange',\n"
            "    'onMagicLevelChange', 'onSoulChange', 'onStaminaChange', 'onHarmonyChange', 'onSereneChange', 'onInventoryChange',\n"
            "    'onCombatAbsorbValuesChange', 'onExperienceRateChange'}) do\n"
            "  p[name] = recorder(name)\n"
            "end\n"
            "g_game.onResourcesBalanceChange = recorder('onResourcesBalanceChange')\n");
    }

    void TearDown() override
    {
        // Walks a copy, so that setContainer may change the game's own map meanwhile.
        for (const auto& [id, container] : std::map(g_game.getContainers()))
            g_game.setContainer(id, nullptr);
        g_game.setLocalPlayer(nullptr);
        g_game.setFeature(Zmb::GameClockOfWornItems, false);
        g_game.setFeature(Zmb::GameServerItemClock, false);
        g_gameConfig.setAnimateNameplateMana(true);
        // The game has let go of the player above; the fixture and Lua follow before the base
        // class tears down.
        player.reset();
        run("p = nil");
        CreatureTest::TearDown();
    }

    // The callbacks since the last call.
    static std::string takeCalls()
    {
        std::string result = text("table.concat(calls, ' ')");
        run("calls = {}");
        return result;
    }

    static ItemPtr item(int id, int count = 1, uint8_t tier = 0)
    {
        ItemPtr made = Item::create(id);
        made->setCount(count);
        made->setTier(tier);
        return made;
    }

    std::shared_ptr<LocalPlayer> player;
};

TEST_F(LocalPlayerTest, SettersRaiseTheirCallbackOnAChangeOnly)
{
    struct Case
    {
        const char* call;
        const char* raised;
        // Set for setters that raise on an unchanged value too. Their first call shows it as well:
        // it sets the starting value and still raises.
        bool raisesWhenUnchanged;
    };
    const Case cases[] = {
        {"p:setStates(32 + 4)", "onStatesChange(36,0)", false},
        {"p:setSkill(16, 5, 10)", "onSkillChange(16,5,10,0,0)", false},
        {"p:setHealth(150, 200)", "onHealthChange(150,200,0,0)", false},
        {"p:setFreeCapacity(7)", "onFreeCapacityChange(7,0)", false},
        {"p:setTotalCapacity(8)", "onTotalCapacityChange(8,0)", false},
        {"p:setExperience(2^40)", "onExperienceChange(1099511627776,0)", false},
        {"p:setLevel(3, 40)", "onLevelChange(3,40,0,0)", false},
        {"p:setMana(50, 100)", "onManaChange(50,100,0,0)", false},
        {"p:setManaShield(10, 20)", "onManaShieldChange(10,20,0,0)", false},
        {"p:setMagicLevel(4, 60)", "onMagicLevelChange(4,60,0,0)", false},
        {"p:setSoul(9)", "onSoulChange(9,0)", false},
        {"p:setStamina(2520)", "onStaminaChange(2520,0)", false},
        {"p:setHarmony(0)", "onHarmonyChange(0,0)", true},
        {"p:setSerene(false)", "onSereneChange(false,false)", true},
        {"p:setResourceBalance(3, 500)", "onResourcesBalanceChange(500,0,3)", false},
        {"p:setKnown(true) p:setBaseCapacity(0) p:setCanBuyExpBoost(false)", "", false},
    };
    // The rows share one player and run twice: first with the starting values as the old ones,
    // then unchanged. 2^40 needs more than 32 bits, so a narrowed experience would show. The
    // setters of the last row raise nothing that is recorded.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.call);
        run(row.call);
        EXPECT_EQ(takeCalls(), row.raised);
        run(row.call);
        EXPECT_EQ(takeCalls(), row.raisesWhenUnchanged ? row.raised : "");
    }
    // The old values come after the new ones.
    run("p:setHealth(150, 250) p:setLevel(4, 40) p:setSkill(16, 5, 11) p:setHarmony(3)");
    // One changed part is enough: the health stays 150 while its maximum goes from 200 to 250, and
    // the skill changes only its percent.
    EXPECT_EQ(takeCalls(), "onHealthChange(150,250,150,200) onLevelChange(4,40,3,40) onSkillChange(16,5,11,5,10) onHarmonyChange(3,0)");
    EXPECT_EQ(text("p:getSkillLevel(16) .. ' ' .. p:getSkillLevelPercent(16) .. ' ' .. p:getExperience() .. ' ' .. tostring(p:isKnown())"),
        "5 11 1099511627776 true");
}

TEST_F(LocalPlayerTest, StateBitFiveCountsTheRunningStepAsDone)
{
    player->setPosition(Position(100, 100, 7));
    player->setSpeed(220);
    const uint16_t step = player->getStepDuration(false, Zmb::InvalidDirection);
    // With a step of 0 the rows that move the timer would look like those that do not.
    ASSERT_GT(step, 0);
    struct Case
    {
        uint64_t states;
        int64_t movedBack;
    };
    // Every call with the bit moves the timer, as long as the states change.
    for (const Case& row : {Case{1, 0}, Case{32, step}, Case{32 | 1, step}, Case{32 | 1, 0}, Case{2, 0}}) {
        SCOPED_TRACE(row.states);
        const int64_t before = player->getWalkTicksElapsed();
        // Bit five is 32, and each row builds on the one before. 32 | 1 differs from 32, so a step
        // is added again though the bit was already on; the same value once more adds nothing.
        player->setStates(row.states);
        EXPECT_EQ(player->getWalkTicksElapsed() - before, row.movedBack);
    }
}

TEST_F(LocalPlayerTest, DyingLocksWalkingForAQuarterSecond)
{
    setNow(5000);
    player->setHealth(50, 100);
    EXPECT_EQ(player->getWalkLockExpiration(), 0);

    player->setHealthPercent(0);
    player->setHealth(0, 100);
    EXPECT_EQ(player->getWalkLockExpiration(), 5000 + LocalPlayer::kWalkLockAfterDeathMs);
    // The same values change nothing, also at 0.
    setNow(5100);
    player->setHealth(0, 100);
    EXPECT_EQ(player->getWalkLockExpiration(), 5000 + LocalPlayer::kWalkLockAfterDeathMs);
    // The health stays 0, but a maximum of 90 instead of 100 is a change, so the lock is renewed
    // from 5100.
    player->setHealth(0, 90);
    EXPECT_EQ(player->getWalkLockExpiration(), 5100 + LocalPlayer::kWalkLockAfterDeathMs);
}

TEST_F(LocalPlayerTest, TheVocationIsThePlayersOwn)
{
    const auto other = std::make_shared<Player>();
    other->setPlayerVocation(3);
    g_lua.pushObject(other);
    g_lua.setGlobal("other");
    player->setPlayerVocation(2);
    // Two values are kept apart: this one is the creature's, while getVocation on the player reads
    // what setPlayerVocation stored, hence 2 and 7 below.
    run("p:setVocation(7)");
    EXPECT_EQ(text("p:getVocation() .. ' ' .. Creature.getVocation(p)"), "2 7");
    const LogCapture log;
    // getVocation accepts a Player that is no LocalPlayer. getLevel does not: it treats the object
    // as missing, logs that and gives 0.
    EXPECT_EQ(text("LocalPlayer.getVocation(other) .. ' ' .. LocalPlayer.getLevel(other)"), "3 0");
    EXPECT_TRUE(log.saw("member function call skipped because the passed object is nil"));
    run("other = nil");
}

TEST_F(LocalPlayerTest, TheSettersScriptsDoNotReach)
{
    player->setBaseSkill(Zmb::Skill{2}, 30);
    player->setBaseSkill(Zmb::Skill{2}, 30);
    // The map is replaced as a whole: the same entries again raise nothing, while one entry less
    // is a change.
    player->setCombatAbsorbValues({{1, 0.25}, {4, -0.5}});
    player->setCombatAbsorbValues({{1, 0.25}, {4, -0.5}});
    player->setCombatAbsorbValues({{1, 0.25}});
    player->setExperienceRate(2, 150);
    player->setExperienceRate(2, 150);
    // A rate that was not set already reads as 0, so this raises nothing.
    player->setExperienceRate(0, 0);
    EXPECT_EQ(takeCalls(),
        "onBaseSkillChange(2,30,0) onCombatAbsorbValuesChange({1=0.25,4=-0.5}) onCombatAbsorbValuesChange({1=0.25}) "
        "onExperienceRateChange(2,150)");
    EXPECT_EQ(text("p:getSkillBaseLevel(2)"), "30");
}

TEST_F(LocalPlayerTest, SkillsAndSlotsOutOfRangeAreLoggedAndReadAsNothing)
{
    // Skill 0 and slot 0 get known values because 256 cut down to a byte is 0: a range check made
    // after the narrowing would let that call overwrite them.
    run("p:setSkill(0, 7, 8) p:setInventoryItem(0, Item.create(101))");
    takeCalls();
    struct Case
    {
        const char* code;
        const char* result;
        const char* error;
    };
    // Skill 17 and slot 16 are the first past the end. The setter rows return nil themselves, so
    // text has a result to read.
    const Case cases[] = {
        {"p:setSkill(17, 5, 10) return nil", "nil", "invalid skill"},
        {"p:setSkill(256, 5, 10) return nil", "nil", "invalid skill"},
        {"p:setSkill(-1, 5, 10) return nil", "nil", "invalid skill"},
        {"return p:getSkillLevel(17)", "0", "invalid skill"},
        {"return p:getSkillBaseLevel(256)", "0", "invalid skill"},
        {"return p:getSkillLevelPercent(1000)", "0", "invalid skill"},
        {"return p:getInventoryItem(16)", "nil", "invalid slot"},
        {"return p:getInventoryItem(256)", "nil", "invalid slot"},
        {"p:setInventoryItem(16, Item.create(100)) return nil", "nil", "invalid slot"},
        {"p:setInventoryItem(256, nil) return nil", "nil", "invalid slot"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.code);
        const LogCapture log;
        EXPECT_EQ(text("(function() " + std::string(row.code) + " end)()"), row.result);
        EXPECT_TRUE(log.saw(row.error));
        EXPECT_EQ(takeCalls(), "");
    }
    // What a narrowed number would have reached is untouched.
    EXPECT_EQ(text("p:getSkillLevel(0) .. ' ' .. p:getSkillLevelPercent(0) .. ' ' .. p:getInventoryItem(0):getId()"), "7 8 101");
    run("p:setSkill(16, 5, 10)");
    EXPECT_EQ(takeCalls(), "onSkillChange(16,5,10,0,0)");

    // The checked rows answer a missing object as every member does.
    const LogCapture log;
    EXPECT_EQ(text("LocalPlayer.getSkillLevel(nil, 1)"), "0");
    // An item is an object of the wrong class and is answered like nil, so the message is logged
    // twice in all.
    EXPECT_EQ(text("LocalPlayer.getInventoryItem(Item.create(100), 1)"), "nil");
    EXPECT_EQ(count(log.text(), "member function call skipped because the passed object is nil"), 2u);
}

TEST_F(LocalPlayerTest, InventoryChangesDropTheCountCacheOfBothKinds)
{
    const ItemPtr sword = item(101, 1, 2);
    player->setInventoryItem(Zmb::InventorySlot{6}, sword);
    EXPECT_EQ(takeCalls(), "onInventoryChange(6,#101:1,nil)");
    player->setInventoryItem(Zmb::InventorySlot{6}, sword);
    EXPECT_EQ(takeCalls(), "");

    player->setInventoryCountCacheEntry(101, 2, 9);
    player->setInventoryCountCacheEntry(101, 3, 4);
    player->setInventoryCountCacheEntry(100, 0, 5);
    // Another object of the same kind is a change.
    const ItemPtr other = item(101, 1, 3);
    // The kind taken off, 101 of tier 2, and the kind put on, 101 of tier 3, both lose their
    // entry; 100 keeps its 5. The text leaves out the tier, so old and new read alike.
    player->setInventoryItem(Zmb::InventorySlot{6}, other);
    EXPECT_EQ(takeCalls(), "onInventoryChange(6,#101:1,#101:1)");
    using Kind = LocalPlayer::ItemKind;
    EXPECT_EQ(player->getInventoryCountCache(), (std::map<Kind, uint32_t>{{Kind{100, 0}, 5}}));
    player->setInventoryItem(Zmb::InventorySlot{6}, nullptr);
    EXPECT_EQ(takeCalls(), "onInventoryChange(6,nil,#101:1)");

    // The item was just taken off. Back on in slot 15, the last one, it is found by id and tier
    // together, so tier 2 does not match.
    EXPECT_FALSE(player->hasEquippedItemId(101, 3));
    player->setInventoryItem(Zmb::InventorySlot{15}, other);
    EXPECT_TRUE(player->hasEquippedItemId(101, 3));
    EXPECT_FALSE(player->hasEquippedItemId(101, 2));
    EXPECT_FALSE(player->hasEquippedItemId(0, 0));
}

TEST_F(LocalPlayerTest, CountsComeFromTheCacheOrFromSlotsAndContainers)
{
    player->setInventoryItem(Zmb::InventorySlot{3}, item(100, 20));
    player->setInventoryItem(Zmb::InventorySlot{4}, item(101));
    const auto backpack = std::make_shared<Container>(Container::Description{.id = 1, .capacity = 8});
    backpack->appendItems({item(100, 30), item(100, 5, 1), item(101), item(101)});
    g_game.setContainer(1, backpack);
    g_game.setContainer(2, nullptr);

    // 20 in slot 3 and 30 in the backpack make 50; the 5 of tier 1 are a kind of their own.
    // Counting fills no cache entry.
    EXPECT_EQ(player->getInventoryCount(100, 0), 50u);
    EXPECT_EQ(player->getInventoryCount(100, 1), 5u);
    // Items that do not stack count one each.
    EXPECT_EQ(player->getInventoryCount(101, 0), 3u);
    EXPECT_EQ(player->getInventoryCount(0, 0), 0u);
    EXPECT_TRUE(player->getInventoryCountCache().empty());

    player->setInventoryCountCacheEntry(100, 0, 5);
    // An entry wins over what is really there, 5 against 50.
    EXPECT_EQ(player->getInventoryCount(100, 0), 5u);

    struct Case
    {
        const char* name;
        uint16_t id;
        int32_t delta;
        int expected; // -1: no entry
    };
    const Case cases[] = {
        {"grows", 100, 3, 8},
        {"shrinks", 100, -7, 1},
        {"falls to 0 and goes", 100, -1, -1},
        {"a negative change creates nothing", 100, -3, -1},
        {"a positive one creates", 100, 7, 7},
        {"below 0 goes", 100, -9, -1},
        {"id 0 is nothing", 0, 4, -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts from what the last one left: 5 + 3 = 8, 8 - 7 = 1, 1 - 1 = 0. An entry
        // at 0 or below is removed, so 7 - 9 does not wrap around. A positive change without an
        // entry starts from 0, not from the 50 held.
        player->adjustInventoryCountCache(row.id, 0, row.delta);
        const auto& cache = player->getInventoryCountCache();
        const auto found = cache.find({row.id, 0});
        EXPECT_EQ(found == cache.end() ? -1 : static_cast<int>(found->second), row.expected);
    }
    player->setInventoryCountCacheEntry(100, 0, 3);
    player->setInventoryCountCacheEntry(100, 0, 0);
    player->setInventoryCountCacheEntry(0, 0, 3);
    EXPECT_TRUE(player->getInventoryCountCache().empty());
    EXPECT_EQ(text("p:getInventoryCount(100, 0) .. ' ' .. p:getInventoryCount(0, 0) .. ' ' .. tostring(p:hasEquippedItemId(0, 0))"),
        "50 0 false");
}

TEST_F(LocalPlayerTest, DecayClocksOfItemsPutOnAndTakenOff)
{
    // The rows of the worn clock rest on slot 5 being the type's own.
    ASSERT_EQ(g_things.getThingTypePtr(100, ThingCategoryItem)->getClothSlot(), 5);
    struct Case
    {
        const char* name;
        bool serverClock;
        bool wornClock;
        int slot;
        bool stoppedByServer;
        bool expires;
        bool running;
    };
    // The server clock runs an item in slot 3 and without the expire flag, unless the server
    // stopped it. In the third row both features are on, and the stop wins although the worn clock
    // would run. The worn clock alone needs the cloth slot and the flag together.
    const Case cases[] = {
        {"no feature", false, false, 5, false, true, false},
        {"server clock", true, false, 3, false, false, true},
        {"server clock, stopped by the server", true, true, 5, true, true, false},
        {"worn clock in its cloth slot, expiring", false, true, 5, false, true, true},
        {"worn clock in its cloth slot, not expiring", false, true, 5, false, false, false},
        {"worn clock in another slot", false, true, 4, false, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        g_game.setFeature(Zmb::GameServerItemClock, row.serverClock);
        g_game.setFeature(Zmb::GameClockOfWornItems, row.wornClock);
        g_things.getThingTypePtr(100, ThingCategoryItem)->setFlag(ThingFlagExpire, row.expires);
        const ItemPtr ring = item(100);
        ring->setDurationTime(60);
        ring->setClockStoppedByServer(row.stoppedByServer);
        player->setInventoryItem(static_cast<Zmb::InventorySlot>(row.slot), ring);
        EXPECT_EQ(ring->isDurationRunning(), row.running);
        player->setInventoryItem(static_cast<Zmb::InventorySlot>(row.slot), nullptr);
    }

    // Taken off under the server's clock, a running clock stops with what
    // is left rounded up to whole seconds.
    g_game.setFeature(Zmb::GameServerItemClock, true);
    const ItemPtr ring = item(100);
    ring->setDurationTime(60);
    player->setInventoryItem(Zmb::InventorySlot{5}, ring);
    // Of 60 seconds 10.5 have passed, so 49.5 are left and become 50.
    setNow(1000 + 10'500);
    // Replacing the ring with another item takes it off, just as emptying the slot does.
    player->setInventoryItem(Zmb::InventorySlot{5}, item(101));
    EXPECT_FALSE(ring->isDurationRunning());
    EXPECT_EQ(ring->getDurationTime(), 50u);
    // An item without a duration is left alone.
    const ItemPtr plain = item(100);
    player->setInventoryItem(Zmb::InventorySlot{5}, plain);
    EXPECT_FALSE(plain->isDurationRunning());
}

TEST_F(LocalPlayerTest, BalancesMoneyAndCapacity)
{
    EXPECT_EQ(text("p:getTotalMoney()"), "0");
    run("p:setResourceBalance(0, 1000) p:setResourceBalance(1, 250) p:setResourceBalance(2, 99)");
    // The total is 1000 + 250 from balances 0 and 1, without the 99 of balance 2. Balance 7 was
    // not set and reads 0.
    EXPECT_EQ(text("p:getTotalMoney() .. ' ' .. p:getResourceBalance(2) .. ' ' .. p:getResourceBalance(7)"), "1250 99 0");
    run("p:setResourceBalance(0, 1000)");
    EXPECT_EQ(takeCalls(), "onResourcesBalanceChange(1000,0,0) onResourcesBalanceChange(250,0,1) onResourcesBalanceChange(99,0,2)");

    run("p:setTotalCapacity(4000)");
    // While no base capacity is set, the total one answers; once set, the base wins, 500 over
    // 4000.
    EXPECT_EQ(text("p:getBaseCapacity()"), "4000");
    run("p:setBaseCapacity(500)");
    EXPECT_EQ(text("p:getBaseCapacity()"), "500");
}

TEST_F(LocalPlayerTest, ManaBarsJumpOnTheirFirstMaximumAndAnimateAfter)
{
    player->setMana(50, 100);
    // The maximum was 0 until now, so the bar goes straight to 50 percent. The next change finds a
    // maximum and slides.
    EXPECT_FALSE(player->getManaBar().isAnimating());
    EXPECT_FLOAT_EQ(player->getManaBar().getTarget(), 50.0f);
    player->setMana(20, 100);
    EXPECT_TRUE(player->getManaBar().isAnimating());
    EXPECT_FLOAT_EQ(player->getManaBar().getTarget(), 20.0f);
    // No maximum shows a full bar.
    player->setMana(0, 0);
    EXPECT_FLOAT_EQ(player->getManaBar().getTarget(), 100.0f);

    player->setManaShield(30, 60);
    EXPECT_FALSE(player->getManaShieldBar().isAnimating());
    EXPECT_FLOAT_EQ(player->getManaShieldBar().getTarget(), 50.0f);
    player->setManaShield(15, 60);
    EXPECT_TRUE(player->getManaShieldBar().isAnimating());

    g_gameConfig.setAnimateNameplateMana(false);
    // The maximum is 0 again here, so this call might jump in either case. The next one, from 10
    // to 90 of 100, is what shows the setting at work.
    player->setMana(10, 100);
    player->setMana(90, 100);
    EXPECT_FALSE(player->getManaBar().isAnimating());
    EXPECT_FLOAT_EQ(player->getManaBar().getTarget(), 90.0f);
}

TEST_F(LocalPlayerTest, SightReachesTheAwareRangeLessOneSquare)
{
    creatureWorld.awareExtents = {.left = 8, .top = 6};
    player->setPosition(Position(100, 100, 7));
    struct Case
    {
        Position position;
        bool seen;
    };
    // Extents of 8 and 6 leave a sight of 7 and 5 squares: 107 and 105 are just inside, 108 is 8
    // away and 94 is 6 away. The last row fails by its floor alone.
    const Case cases[] = {
        {Position(107, 105, 7), true},
        {Position(93, 95, 7), true},
        {Position(108, 100, 7), false},
        {Position(100, 94, 7), false},
        {Position(100, 100, 6), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.position.x << "," << row.position.y << "," << int(row.position.z));
        EXPECT_EQ(player->hasSight(row.position), row.seen);
    }
    EXPECT_EQ(text("p:hasSight({x = 107, y = 105, z = 7})"), "true");
    // Without a map nothing is in sight.
    creatureWorld.awareExtents = {};
    // With extents of 0 not even the player's own square is seen.
    EXPECT_FALSE(player->hasSight(Position(100, 100, 7)));
}

} // namespace
