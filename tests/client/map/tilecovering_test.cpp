// What a tile's own stack says about the floors above it: whether it hides
// them from a camera on it, whether it is opaque, whether its ground is large.

#include "tiletest.h"

#include <client/map/tile.h>

#include <gtest/gtest.h>

#include <vector>

namespace tilecoveringtest {
namespace {

using tiletest::TileTest;

class TileCoveringTest : public TileTest
{
protected:
    TilePtr stack(const std::vector<uint16_t>& ids, bool withCreature = false)
    {
        TilePtr square = tile();
        for (const uint16_t id : ids)
            square->addThing(item(id), -1);
        if (withCreature)
            square->addThing(creature(), -1);
        return square;
    }
};

TEST_F(TileCoveringTest, TheBottomOfTheStackHidesTheFloorsAbove)
{
    // An on-bottom thing that blocks projectiles, and a ground that does not hide.
    setFlag(tiletest::Wall, ThingFlagOnBottom);
    setFlag(tiletest::FullGroundItem, ThingFlagDontHide);
    struct Case
    {
        const char* name;
        std::vector<uint16_t> ids;
        bool creature;
        bool hides;
        bool hidesByAnyOnBottom;
    };
    const Case cases[] = {
        {"a ground", {tiletest::Ground}, false, true, true},
        {"an on-bottom thing that lets projectiles pass", {tiletest::Bottom}, false, false, true},
        {"an on-bottom thing that blocks them", {tiletest::Wall}, false, true, true},
        {"a border over a common item", {tiletest::Border, tiletest::Common}, false, false, false},
        {"a common item alone", {tiletest::Common}, false, false, false},
        {"a creature alone", {}, true, false, false},
        {"a ground that does not hide", {tiletest::FullGroundItem}, false, false, false},
        {"and an on-bottom thing over it", {tiletest::FullGroundItem, tiletest::Bottom}, false, false, true},
        {"nothing", {}, false, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = stack(row.ids, row.creature);
        EXPECT_EQ(square->hidesUpperFloors(false), row.hides);
        EXPECT_EQ(square->hidesUpperFloors(true), row.hidesByAnyOnBottom);
    }
}

TEST_F(TileCoveringTest, FullGroundsAreOpaqueAndTwoByTwoGroundsLarge)
{
    EXPECT_TRUE(stack({tiletest::FullGroundItem})->isFullyOpaque());
    EXPECT_FALSE(stack({tiletest::Ground, tiletest::Common})->isFullyOpaque());

    EXPECT_FALSE(stack({tiletest::Ground})->hasLargeGround());
    EXPECT_TRUE(stack({tiletest::Ground, tiletest::LargeBorder})->hasLargeGround());
    // A 2 x 2 thing that is no ground makes no large ground.
    EXPECT_FALSE(stack({tiletest::LargeCommon})->hasLargeGround());
    setFlag(tiletest::LargeCommon, ThingFlagGround);
    EXPECT_TRUE(stack({tiletest::LargeCommon})->hasLargeGround());
}

TEST_F(TileCoveringTest, ScriptsAskWhetherATileIsFullyOpaque)
{
    setGlobal("fullGround", stack({tiletest::FullGroundItem}));
    setGlobal("plainGround", stack({tiletest::Ground}));
    EXPECT_EQ(text("tostring(fullGround:isFullyOpaque()) .. ' ' .. tostring(plainGround:isFullyOpaque())"), "true false");
}

}
}
