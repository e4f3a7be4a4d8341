// g_things and ThingType as scripts see them.

#include "assettest.h"

#include <client/assets/thingtype.h>
#include <framework/lua/luainterface.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/vfsfixture.h>

namespace {

// Gives scripts the client API over a fresh g_things with the settings of version 1100. Dat files
// are written under work/things/ and scripts load them as /things/ without the ending.
class ThingsApiTest : public LuaFixture, public VfsFixture
{
protected:
    ThingsApiTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        g_things.init();
        useGameVersion(1100);
    }
    void TearDown() override
    {
        // Releases the types before the base class takes down the Lua side.
        g_things.terminate();
        useGameVersion(0);
        LuaFixture::TearDown();
    }

    static void setGlobal(const std::string& name, const ThingTypePtr& type)
    {
        // The object goes onto the Lua stack first, and setGlobal then stores the value from there
        // under the name.
        g_lua.pushObject(type);
        g_lua.setGlobal(name);
    }
};

TEST_F(ThingsApiTest, LoadDatRaisesOnLoadDatWithTheFile)
{
    writeReal("work/things/sample.dat", sampleDat(currentDatLayout()));
    // The handler is in place before the load, because it is called during loadDat. It collects
    // the file names, so the test can see how often it ran as well as with what.
    run(R"(
        loaded = {}
        function g_things.onLoadDat(file) loaded[#loaded + 1] = file end
        g_game.setClientVersion(1100)
        result = g_things.loadDat('/things/sample')
    )");
    EXPECT_EQ(text("result"), "true");
    // Called once, with the ending .dat added to the name the script gave.
    EXPECT_EQ(text("#loaded .. ' ' .. loaded[1]"), "1 /things/sample.dat");
    EXPECT_EQ(text("g_things.getThingType(100, 0):getGroundSpeed()"), "150");
    EXPECT_EQ(text("g_things.isDatLoaded()"), "true");
    // The content revision is the low 16 bits of the signature.
    EXPECT_EQ(text("g_things.getContentRevision() == g_things.getDatSignature() % 65536"), "true");

    EXPECT_EQ(text("g_things.loadDat('/things/missing')"), "false");
    // Still one entry, so the handler did not run for the file that is not there.
    EXPECT_EQ(text("#loaded"), "1");
}

TEST_F(ThingsApiTest, TablesAndLookupsInLua)
{
    writeReal("work/things/sample.dat", sampleDat(currentDatLayout()));
    run("g_things.loadDat('/things/sample')");
    // Element i + 1 is the type of client id i.
    EXPECT_EQ(text("#g_things.getThingTypes(0)"), "102");
    EXPECT_EQ(text("g_things.getThingTypes(0)[101]:getId()"), "100");
    // The valid categories are 0 to 3. A wrong category is an error of the call, whereas a wrong
    // id is only logged and answered with the null type.
    EXPECT_THAT(errorOf("g_things.getThingTypes(4)"), testing::HasSubstr("invalid thing type category 4"));
    EXPECT_EQ(text("#g_things.findThingTypeByAttr(5, 0)"), "1");

    const LogCapture log;
    // The id is read as 16 bits: 100000 is 34464.
    EXPECT_EQ(text("g_things.getThingType(100000, 0):getCategory()"), "4");
    EXPECT_TRUE(log.saw("invalid thing type client id 34464 in category 0"));
}

TEST_F(ThingsApiTest, TypesScriptsHoldOutliveTheirLoad)
{
    writeReal("work/things/sample.dat", sampleDat(currentDatLayout()));
    run("g_things.loadDat('/things/sample')");
    // Each way a script is handed a type of the tables keeps it alive.
    run("held = {g_things.getThingType(100, 0), g_things.getThingTypes(0)[102], g_things.findThingTypeByAttr(5, 0)[1]}");
    // Replaces the tables the three types came from, and terminate then drops the new ones too.
    run("g_things.loadDat('/things/sample')");
    g_things.terminate();
    g_things.init();

    // Element 102 of the table is the type with id 101, and the search for attribute 5 finds that
    // same item, hence 101 twice.
    EXPECT_EQ(text("held[1]:getGroundSpeed() .. ' ' .. held[2]:getId() .. ' ' .. held[3]:getId()"), "150 101 101");
}

TEST_F(ThingsApiTest, RacesAreTables)
{
    RaceType boss{.raceId = 1, .name = "Ferumbras", .boss = true};
    g_things.setRaces({{.raceId = 2, .name = "Rat"}, boss});
    EXPECT_EQ(text("g_things.getRaceData(1).name .. tostring(g_things.getRaceData(1).boss)"), "Ferumbrastrue");
    // An unknown race gives a default one instead of nil: race id 0 and the outfit category 4,
    // joined to \"04\".
    EXPECT_EQ(text("g_things.getRaceData(77).raceId .. g_things.getRaceData(77).outfit.category"), "04");
    EXPECT_EQ(text("#g_things.getRacesByName('')"), "2");
    // Any part of the name matches: \"at\" is found in Rat but not in Ferumbras.
    EXPECT_EQ(text("g_things.getRacesByName('at')[1].name"), "Rat");
}

TEST_F(ThingsApiTest, EffectDurationsComeFromTheAnimatorOrTheTicks)
{
    useGameVersion(1100, {Zmb::GameAnimationRecords});
    DatGroup timed{.phases = 3};
    timed.animation = DatAnimation{.loopCount = 2, .durations = {{50, 100}, {50, 200}, {50, 300}}};
    DatGroup endless = timed;
    // A loop count of -1 stands for an endless animation, which the duration below counts as a
    // single pass.
    endless.animation->loopCount = -1;
    g_things.readDat(*memoryStream(DatWriter(currentDatLayout())
                 .effect(DatRecord().group(timed))
                 .effect(DatRecord().group(endless))
                 .effect(DatRecord().group(DatGroup{.phases = 10}))
                 .bytes()));
    // The upper bounds of the ranges are summed and multiplied by the loops: (100 + 200 + 300) * 2
    // = 1200.
    EXPECT_EQ(text("g_things.getThingType(1, 2):getEffectAnimationDuration(1)"), "1200");
    EXPECT_EQ(text("g_things.getThingType(2, 2):getEffectAnimationDuration(1)"), "600");
    // Without the feature the animators do not count: ten phases of the
    // default 75 ms, and effect 33 takes four times as long.
    g_game.disableFeature(Zmb::GameAnimationRecords);
    // Three phases of 75 ms make 225; the ranges and the loops of the animator no longer matter.
    EXPECT_EQ(text("g_things.getThingType(1, 2):getEffectAnimationDuration(1)"), "225");
    EXPECT_EQ(text("g_things.getThingType(3, 2):getEffectAnimationDuration(1)"), "750");
    // 10 * 75 * 4 = 3000.
    EXPECT_EQ(text("g_things.getThingType(3, 2):getEffectAnimationDuration(33)"), "3000");

    const LogCapture log;
    EXPECT_EQ(text("ThingType.getEffectAnimationDuration(nil, 1)"), "0");
    // A nil type is answered with 0 and without the log line that other getters write for nil.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ThingsApiTest, EachFlagGetterReadsItsOwnBit)
{
    // Pairs each getter with the number of its bit. Bits 44 to 46 have no entry.
    const std::pair<const char*, int> getters[] = {{"isGround", 0}, {"isGroundBorder", 1}, {"isOnBottom", 2}, {"isOnTop", 3},
        {"isContainer", 4}, {"isStackable", 5}, {"isForceUse", 6}, {"isMultiUse", 7}, {"isWritable", 8}, {"isChargeable", 9},
        {"isWritableOnce", 10}, {"isFluidContainer", 11}, {"isSplash", 12}, {"isNotWalkable", 13}, {"isNotMoveable", 14},
        {"blockProjectile", 15}, {"isNotPathable", 16}, {"isPickupable", 17}, {"isHangable", 18}, {"isHookSouth", 19}, {"isHookEast", 20},
        {"isRotateable", 21}, {"hasLight", 22}, {"isDontHide", 23}, {"isTranslucent", 24}, {"hasDisplacement", 25}, {"hasElevation", 26},
        {"isLyingCorpse", 27}, {"isAnimateAlways", 28}, {"hasMiniMapColor", 29}, {"hasLensHelp", 30}, {"isFullGround", 31},
        {"isIgnoreLook", 32}, {"isCloth", 33}, {"isMarketable", 34}, {"isUsable", 35}, {"isWrapable", 36}, {"isUnwrapable", 37},
        {"hasWearOut", 38}, {"hasClockExpire", 39}, {"hasExpire", 40}, {"hasExpireStop", 41}, {"isPodium", 42}, {"isTopEffect", 43},
        {"isAmmo", 47}, {"hasFloorChange", 48}, {"isDualWield", 49}, {"hasSkillWheelGem", 50}};
    std::string names;
    for (const auto& [name, bit] : getters)
        names += std::string(names.empty() ? "" : ", ") + "'" + name + "'";
    // Hands the script the full list of names, so it can ask every getter about each type.
    run("getters = {" + names + "}");
    for (const auto& [name, bit] : getters) {
        SCOPED_TRACE(name);
        // A new type for each bit, so no flag is left over from the previous round.
        auto type = std::make_shared<ThingType>();
        type->setFlag(static_cast<ThingFlag>(bit), true);
        setGlobal("t", type);
        // Exactly the getter of this bit answers true.
        EXPECT_EQ(text("(function() local set = {} for _, n in ipairs(getters) do if t[n](t) then set[#set + 1] = n end end "
                       "return table.concat(set, ',') end)()"),
            name);
    }
}

TEST_F(ThingsApiTest, RecordsAndDefaultsOfAType)
{
    setGlobal("t", std::make_shared<ThingType>());
    EXPECT_EQ(text("#t:getNpcSaleData() .. #t:getSprites()"), "00");
    EXPECT_EQ(text("t:getSize().width .. 'x' .. t:getSize().height"), "-1x-1");
    // The default light has colour 215 but intensity 0.
    EXPECT_EQ(text("t:getLight().color .. ' ' .. t:getLight().intensity"), "215 0");
    EXPECT_EQ(text("t:getMarketData().name .. t:getMarketData().category"), "0");
    EXPECT_EQ(text("ThingType.create():getCategory()"), "4");
    // The setter works in reverse on the flag: false sets the bit for not pathable.
    run("t:setPathable(false)");
    EXPECT_EQ(text("t:isNotPathable()"), "true");
    EXPECT_EQ(text("t:hasAttribute(38)"), "false");

    const LogCapture log;
    // A call on nil is skipped and gives a default light, which a script can index without an
    // error. The skip is logged, as the last check shows.
    EXPECT_EQ(text("ThingType.getLight(nil).color"), "215");
    EXPECT_EQ(text("ThingType.getSize(nil).width"), "-1");
    EXPECT_TRUE(log.saw("member function call skipped because the passed object is nil"));
}

} // namespace
