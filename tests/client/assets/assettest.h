#pragma once

// What the asset tests share: g_things set up afresh for each test, and the
// game version with exactly the features a test asks for.

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/core/clock.h>

#include <support/datwriter.h>
#include <support/memorystream.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

inline void useGameVersion(uint16_t version, std::initializer_list<Zmb::GameFeature> features = {})
{
    g_game.setClientVersion(version);
    for (int feature = 0; feature < Zmb::LastGameFeature; ++feature)
        g_game.disableFeature(static_cast<Zmb::GameFeature>(feature));
    for (const Zmb::GameFeature feature : features)
        g_game.enableFeature(feature);
}

// The layout a writer needs for the game version now set.
inline DatLayout currentDatLayout()
{
    return DatLayout{
        .clientVersion = g_game.getClientVersion(),
        .wideSpriteIds = g_game.getFeature(Zmb::GameWideSpriteIds),
        .animationRecords = g_game.getFeature(Zmb::GameAnimationRecords),
        .frameGroups = g_game.getFeature(Zmb::GameFrameGroups),
    };
}

// A type's sprite ids as a list to compare with.
inline std::vector<uint32_t> spritesOf(const ThingType& type)
{
    const auto sprites = type.getSprites();
    return {sprites.begin(), sprites.end()};
}

inline void setClockMillis(int64_t millis)
{
    g_clock.setCurrentMicros(millis * 1000);
}

class AssetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_things.init();
        useGameVersion(1100);
    }
    void TearDown() override
    {
        g_things.terminate();
        useGameVersion(0);
        setClockMillis(0);
    }

    static void readDat(const std::string& bytes) { g_things.readDat(*memoryStream(bytes)); }
    static ThingTypePtr item(uint16_t id) { return g_things.getThingType(id, ThingCategoryItem); }
    static ThingTypePtr creature(uint16_t id) { return g_things.getThingType(id, ThingCategoryCreature); }
};
