// Which positions the map keeps around its central position.

#include <client/map/awarearea.h>

#include <gtest/gtest.h>

namespace {

AwareArea defaultAwareArea(const Position& centre)
{
    AwareArea area;
    area.setRange(AwareArea::rangeOfViewport(8, 6));
    area.setCentralPosition(centre);
    return area;
}

TEST(AwareArea, TheDefaultViewportGivesTheRange8697)
{
    EXPECT_EQ(AwareArea::rangeOfViewport(8, 6), (AwareRange{8, 6, 9, 7}));
    EXPECT_EQ(AwareArea::rangeOfViewport(255, 300), (AwareRange{255, 44, 0, 45}));
}

TEST(AwareArea, PositionsAreAwareInsideTheBoxSeenThroughTheCentresFloor)
{
    struct Case
    {
        Position centre;
        Position position;
        bool aware;
    };
    const Case cases[] = {
        {{100, 100, 7}, {92, 94, 7}, true},
        {{100, 100, 7}, {109, 107, 7}, true},
        {{100, 100, 7}, {91, 100, 7}, false},
        {{100, 100, 7}, {110, 100, 7}, false},
        {{100, 100, 7}, {100, 93, 7}, false},
        {{100, 100, 7}, {100, 108, 7}, false},
        // Projected to (100, 100, 7).
        {{100, 100, 7}, {101, 101, 6}, true},
        {{100, 100, 7}, {108, 106, 0}, true},
        // Below the last aware floor above ground.
        {{100, 100, 7}, {100, 100, 8}, false},
        // Underground: two floors up and down.
        {{100, 100, 10}, {100, 100, 7}, false},
        {{100, 100, 10}, {102, 102, 8}, true},
        {{100, 100, 10}, {98, 98, 12}, true},
        {{100, 100, 10}, {97, 97, 13}, false},
        // A floor above the centre at the map's edge cannot be projected.
        {{3, 5, 7}, {0, 5, 6}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.centre.toString() + " / " + row.position.toString());
        EXPECT_EQ(defaultAwareArea(row.centre).isAware(row.position), row.aware);
    }
}

TEST(AwareArea, AnotherRangeSkipsTheFloorTest)
{
    const AwareArea area = defaultAwareArea({100, 100, 7});
    EXPECT_TRUE(area.isAware({100, 100, 8}, AwareRange{16, 12, 18, 14}));
    EXPECT_FALSE(area.isAware({100, 100, 8}));
    // A floor far below projects off the map rather than looping.
    EXPECT_FALSE(area.isAware({65534, 65534, 255}, AwareRange{16, 12, 18, 14}));
}

TEST(AwareArea, UndergroundFloorsFollowTheConfiguration)
{
    AwareArea area = defaultAwareArea({100, 100, 14});
    EXPECT_EQ(area.firstAwareFloor(), 12);
    EXPECT_EQ(area.lastAwareFloor(), 15);
    area.setFloors(7, 15, 4);
    EXPECT_EQ(area.firstAwareFloor(), 10);
    EXPECT_EQ(area.lastAwareFloor(), 15);
    area.setCentralPosition({100, 100, 7});
    EXPECT_EQ(area.firstAwareFloor(), 0);
    EXPECT_EQ(area.lastAwareFloor(), 7);
}

} // namespace
