// Paperdolls: their settings per direction and for mounts, reset, addons,
// clones, and the registry that hands out its definitions.

#include "thingstest.h"

#include <client/things/paperdoll.h>
#include <client/things/paperdollmanager.h>

#include <support/logcapture.h>

namespace {

class PaperdollTest : public thingstest::ThingsTest
{
protected:
    void TearDown() override
    {
        g_paperdolls.clear();
        ThingsTest::TearDown();
    }
};

TEST_F(PaperdollTest, PercentSettersHoldToTheByte)
{
    for (const auto& [value, stored] : {std::pair{1.5f, 150}, {3.0f, 255}, {-2.0f, 0}, {0.999f, 99}}) {
        SCOPED_TRACE(value);
        Paperdoll paperdoll;
        paperdoll.setSpeed(value);
        paperdoll.setOpacity(value);
        EXPECT_FLOAT_EQ(paperdoll.getSpeed(), stored * 0.01f);
        EXPECT_EQ(paperdoll.getOpacityPercent(), stored);
    }
}

TEST_F(PaperdollTest, WalkingAndMountEntriesAndReset)
{
    Paperdoll paperdoll;
    paperdoll.setOffset(3, 4);
    paperdoll.setMountOffset(5, -3);
    EXPECT_EQ(paperdoll.getDirControl(3).offset, Point(3, 4));
    EXPECT_EQ(paperdoll.getDirControl(4).offset, Point(5, -3));
    paperdoll.setOnTop(false);
    EXPECT_FALSE(paperdoll.getDirControl(7).onTop);
    paperdoll.setOnTopByDir(1, true);
    paperdoll.setMountOnTopByDir(2, true);
    paperdoll.setMountDirOffset(3, 9, 8, true);
    EXPECT_TRUE(paperdoll.getDirControl(1).onTop);
    EXPECT_TRUE(paperdoll.getDirControl(6).onTop);
    EXPECT_EQ(paperdoll.getDirControl(7).offset, Point(9, 8));
    // Past the eight entries nothing changes.
    paperdoll.setDirOffset(8, 1, 1, false);
    paperdoll.setMountOnTopByDir(4, false);
    EXPECT_TRUE(paperdoll.getDirControl(7).onTop);

    paperdoll.setPriority(3);
    paperdoll.setColor(20);
    paperdoll.setAddons(7);
    paperdoll.setSizeFactor(2);
    paperdoll.setOnlyAddon(true);
    paperdoll.reset();
    for (size_t entry = 0; entry < Paperdoll::kEntries; ++entry) {
        EXPECT_TRUE(paperdoll.getDirControl(entry).onTop) << entry;
        EXPECT_EQ(paperdoll.getDirControl(entry).offset, Point()) << entry;
    }
    EXPECT_EQ(paperdoll.getAddons(), 0u);
    EXPECT_FLOAT_EQ(paperdoll.getSizeFactor(), 1.0f);
    EXPECT_FALSE(paperdoll.isOnlyAddon());
    EXPECT_EQ(paperdoll.getPriority(), 3);
    EXPECT_EQ(paperdoll.getFeetColor(), 20);
}

TEST_F(PaperdollTest, AddonsAndColours)
{
    Paperdoll paperdoll;
    paperdoll.setAddons(7);
    EXPECT_EQ(paperdoll.hasAddon(3), 1u);
    paperdoll.setAddons(1);
    EXPECT_EQ(paperdoll.hasAddon(3), 0u);
    EXPECT_EQ(paperdoll.hasAddon(0), 1u);
    paperdoll.setAddon(2);
    EXPECT_EQ(paperdoll.hasAddon(3), 1u);
    paperdoll.removeAddon(1);
    EXPECT_EQ(paperdoll.getAddons(), 2u);

    Outfit outfit;
    outfit.setHead(1);
    outfit.setBody(2);
    outfit.setLegs(3);
    outfit.setFeet(4);
    paperdoll.setColorByOutfit(outfit);
    EXPECT_EQ((std::array{paperdoll.getHeadColor(), paperdoll.getBodyColor(), paperdoll.getLegsColor(), paperdoll.getFeetColor()}),
        (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

TEST_F(PaperdollTest, TheRegistryHandsOutItsDefinitionsAndResolvesTheLookOnce)
{
    const PaperdollPtr wings = g_paperdolls.registerPaperdoll(1, 1);
    ASSERT_TRUE(wings);
    {
        const LogCapture log;
        EXPECT_FALSE(g_paperdolls.registerPaperdoll(1, 9));
        EXPECT_TRUE(log.saw("ERROR: PaperdollManager::register(1, 9): has already been registered."));
    }
    EXPECT_EQ(g_paperdolls.getById(1), wings);
    EXPECT_EQ(wings->getThingType(), g_things.getThingTypePtr(1, ThingCategoryCreature));
    EXPECT_EQ(g_paperdolls.getById(1)->getThingId(), 1);

    g_paperdolls.registerPaperdoll(2, 50);
    struct Case
    {
        uint16_t id;
        const char* message;
    };
    for (const Case row : {Case{7, "ERROR: PaperdollManager::getById(7): not found."},
             Case{2, "ERROR: PaperdollManager::getById(2): invalid thing with id 50."}}) {
        const LogCapture log;
        EXPECT_FALSE(g_paperdolls.getById(row.id));
        EXPECT_TRUE(log.saw(row.message)) << row.id;
    }
    EXPECT_EQ(g_paperdolls.size(), 2u);
    g_paperdolls.remove(2);
    EXPECT_EQ(g_paperdolls.size(), 1u);
}

TEST_F(PaperdollTest, ClonesCopyEverySettingAndShareTheScriptFields)
{
    g_paperdolls.registerPaperdoll(1, 1);
    run("wings = g_paperdolls.getById(1)\n"
        "wings:setSpeed(1.5) wings:setAddons(7) wings:setDirOffset(2, 1, -1, false)\n"
        "wings.onAttach = function() end\n"
        "copy = wings:clone()\n"
        "copy.mark = 'on the copy'");
    EXPECT_EQ(text("copy ~= wings"), "true");
    EXPECT_EQ(text("copy:getSpeed()"), "1.5");
    // Scripts get a number, which is true even when it is 0.
    EXPECT_EQ(text("copy:hasAddon(3)"), "1");
    EXPECT_EQ(text("copy:hasAddon(8)"), "0");
    EXPECT_EQ(text("type(copy:hasAddon(0))"), "number");
    EXPECT_EQ(text("copy.onAttach == wings.onAttach"), "true");
    EXPECT_EQ(text("wings.mark"), "on the copy");
    EXPECT_EQ(text("g_paperdolls.getById(1) == wings"), "true");
    EXPECT_EQ(text("g_paperdolls.register(1, 1)"), "nil");
}

}
