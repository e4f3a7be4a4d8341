/*
 * Compares the shown form of market data and race types with tables written out by hand, the
 * race's outfit nested inside its own.
 */
#include <client/luaapi/recordtest.h>

#include <client/assets/marketdata.h>
#include <client/assets/racetype.h>
#include <client/assets/assetrecordpushes.h>

namespace {

using AssetRecordTest = RecordTest;

TEST_F(AssetRecordTest, MarketData)
{
    const MarketData data{
        .name = "magic sword", .category = 3, .requiredLevel = 80, .restrictVocation = 2, .showAs = 2400, .tradeAs = 2401};
    EXPECT_EQ(shown(data),
        table({{"category", "3"}, {"name", quoted("magic sword")}, {"requiredLevel", "80"}, {"restrictVocation", "2"}, {"showAs", "2400"},
            {"tradeAs", "2401"}}));
}

TEST_F(AssetRecordTest, RaceTypeCarriesItsOutfitWithTheOutfitsGates)
{
    // 0x80000001 is 2^31 + 1; less 2^32 that gives the -2147483647 expected below.
    RaceType race{.raceId = 0x80000001u, .name = "dragon", .boss = true};
    race.outfit.setCategory(ThingCategoryCreature);
    race.outfit.setLookType(34);
    race.outfit.setMount(9);
    const std::string outfitWithoutMount =
        table({{"type", "34"}, {"auxType", "0"}, {"category", "1"}, {"head", "0"}, {"body", "0"}, {"legs", "0"}, {"feet", "0"}});
    // The race id is a 32-bit integer: from 2^31 on it arrives negative.
    EXPECT_EQ(
        shown(race), table({{"raceId", "-2147483647"}, {"name", quoted("dragon")}, {"outfit", outfitWithoutMount}, {"boss", "true"}}));

    // The race has held mount 9 all along, so the key appears with nothing but the feature
    // changed.
    g_game.enableFeature(Zmb::GameMounts);
    EXPECT_NE(shown(race).find("mount=9"), std::string::npos);
}

TEST_F(AssetRecordTest, TheEmptyRaceIsATableToo)
{
    // An untouched outfit shows category 4; the dragon's shows 1 because it was set to creature.
    EXPECT_EQ(shown(RaceType()),
        table({{"raceId", "0"}, {"name", quoted("")}, {"outfit", "{auxType=0,body=0,category=4,feet=0,head=0,legs=0,type=0}"},
            {"boss", "false"}}));
}

} // namespace
