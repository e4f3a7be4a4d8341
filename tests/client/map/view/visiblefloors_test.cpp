// Which floors a map view draws around its camera, and how they fade.

#include <client/map/view/floorfading.h>
#include <client/map/view/visiblefloors.h>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace visiblefloorstest {
namespace {

struct PositionOrder
{
    bool operator()(const Position& a, const Position& b) const { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); }
};

using TileTable = std::map<Position, FloorLimitTile, PositionOrder>;

constexpr FloorLimitTile kRoof{false, true, true};
// A tile that hides the floors above only through an on-bottom thing.
constexpr FloorLimitTile kOnBottomOnly{false, false, true};
constexpr FloorLimitTile kOpenFloor{false, false, false};
constexpr FloorLimitTile kWall{true, false, false};

uint8_t firstFloor(const TileTable& tiles, const Position& camera, uint8_t locked = 255, bool checkLimits = true)
{
    return VisibleFloors::first(camera, locked, checkLimits, FloorSettings{}, [&](const Position& position) -> std::optional<FloorLimitTile> {
        const auto found = tiles.find(position);
        return found == tiles.end() ? std::nullopt : std::optional(found->second);
    });
}

TEST(VisibleFloors, TheCameraTileAndItsSideNeighboursLimitTheFirstFloor)
{
    const Position camera(100, 100, 7);
    struct Case
    {
        const char* name;
        TileTable tiles;
        uint8_t first;
    };
    const Case cases[] = {
        {"nothing above", {}, 0},
        {"a roof straight above", {{{100, 100, 6}, kRoof}}, 7},
        {"a roof two floors up", {{{100, 100, 5}, kRoof}}, 6},
        {"the floor above seen through", {{{101, 101, 6}, kRoof}}, 7},
        // Without a camera tile the camera cannot look, so any on-bottom thing hides.
        {"an on-bottom thing above", {{{100, 100, 6}, kOnBottomOnly}}, 7},
        {"an on-bottom thing above an open camera tile", {{camera, kOpenFloor}, {{100, 100, 6}, kOnBottomOnly}}, 0},
        {"a roof over an open side neighbour", {{{101, 100, 7}, kOpenFloor}, {{101, 100, 6}, kRoof}}, 7},
        {"a roof over a wall beside", {{{101, 100, 7}, kWall}, {{101, 100, 6}, kRoof}}, 0},
        {"a roof over a side neighbour that is not there", {{{99, 100, 6}, kRoof}}, 0},
        {"a roof over an open diagonal neighbour", {{{99, 101, 7}, kOpenFloor}, {{99, 101, 6}, kRoof}}, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(firstFloor(row.tiles, camera), row.first);
    }
    EXPECT_EQ(firstFloor({{{100, 100, 6}, kRoof}}, camera, 255, false), 0);
    EXPECT_EQ(firstFloor({{{100, 100, 6}, kRoof}}, camera, 4), 4);
    EXPECT_EQ(firstFloor({}, camera, 40), 15);
    EXPECT_EQ(firstFloor({}, Position()), 0);
}

TEST(VisibleFloors, UndergroundTheFloorsReachTheAwareRangeAroundTheCamera)
{
    struct Case
    {
        uint8_t cameraFloor;
        uint8_t first;
        uint8_t last;
    };
    // Sea floor 7, underground floor 2, aware range 2, max-z 15.
    const Case cases[] = {{7, 0, 7}, {3, 0, 7}, {8, 6, 10}, {10, 8, 12}, {14, 12, 15}, {15, 13, 15}};
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "camera floor " << static_cast<int>(row.cameraFloor));
        const Position camera(100, 100, row.cameraFloor);
        const uint8_t first = firstFloor({}, camera);
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(VisibleFloors::last(camera, 255, first, FloorSettings{}), row.last);
    }
    // A locked floor below reaches further down; the last is never above the first.
    EXPECT_EQ(VisibleFloors::last(Position(100, 100, 7), 9, 0, FloorSettings{}), 9);
    EXPECT_EQ(VisibleFloors::last(Position(100, 100, 7), 255, 11, FloorSettings{}), 11);
    FloorSettings deep;
    deep.undergroundFloor = 9;
    EXPECT_EQ(VisibleFloors::first(Position(100, 100, 10), 255, true, deep, nullptr), 9);
}

TEST(VisibleFloors, FloorMovesStayInsideTheMap)
{
    EXPECT_EQ(VisibleFloors::movedUp(Position(10, 20, 7), 2, 15), Position(12, 22, 5));
    EXPECT_EQ(VisibleFloors::movedDown(Position(10, 20, 7), 2, 15), Position(8, 18, 9));
    EXPECT_FALSE(VisibleFloors::movedUp(Position(10, 20, 1), 2, 15));
    EXPECT_FALSE(VisibleFloors::movedDown(Position(1, 20, 7), 2, 15));
    EXPECT_FALSE(VisibleFloors::movedDown(Position(10, 20, 14), 2, 15));
    EXPECT_FALSE(VisibleFloors::movedUp(Position(65534, 20, 7), 2, 15));
}

TEST(FloorFading, AJumpShowsEveryFloorAndSmallStepsTurnTheChangedFloorsAround)
{
    FloorFading fading(15);
    const Position start(100, 100, 7);
    int64_t now = 10000;
    // The first camera: floors 0 to 7 are in, and floor 0 to 6 above the
    // first visible floor 7 are gone.
    fading.update(Position(), start, 0, 7, 0, 7, now);
    EXPECT_EQ(fading.getState(), FloorFading::State::Reset);
    EXPECT_EQ(fading.level(7, 7, now), 1.0f);
    EXPECT_EQ(fading.level(6, 7, now), 0.0f);

    // A diagonal step of (2, 2) under a floor that opens above: only floor 6 turns.
    now += 100;
    fading.update(start, Position(102, 102, 7), 7, 6, 0, 7, now);
    EXPECT_EQ(fading.getState(), FloorFading::State::Appearing);
    EXPECT_FALSE(fading.isFirstFloorFadedIn());
    EXPECT_EQ(fading.getFadeStart(6), now);
    EXPECT_EQ(fading.getFadeStart(5), 10000 - 500);
    EXPECT_FLOAT_EQ(fading.level(6, 6, now + 250), 0.5f);

    // Half way in it closes again: it fades out from where it stands.
    now += 250;
    fading.update(Position(102, 102, 7), Position(103, 103, 7), 6, 7, 0, 7, now);
    EXPECT_EQ(fading.getState(), FloorFading::State::Disappearing);
    EXPECT_FLOAT_EQ(fading.level(6, 7, now), 0.5f);
    EXPECT_FLOAT_EQ(fading.level(6, 7, now + 250), 0.0f);

    // A step of 3 tiles resets every fade between the scan floor and the last.
    now += 50;
    fading.update(Position(103, 103, 7), Position(106, 103, 7), 7, 6, 3, 7, now);
    EXPECT_EQ(fading.getState(), FloorFading::State::Reset);
    for (uint8_t z = 3; z <= 7; ++z)
        EXPECT_EQ(fading.getFadeStart(z), now - 500) << "floor " << static_cast<int>(z);
    EXPECT_EQ(fading.level(6, 6, now), 1.0f);
}

}
}
