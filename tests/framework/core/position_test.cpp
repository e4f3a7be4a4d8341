/*
 * Pins down the arithmetic of map positions: validity, steps, ranges, angles, directions, text and
 * hash. Most tests walk a table of cases and trace the current row, so a failure names its input.
 * In these tables y grows to the south and a smaller z is a higher floor. The highest valid floor
 * is state shared by all positions, so a test that changes it must put it back.
 */
#include <framework/core/direction.h>
#include <framework/core/position.h>

#include <gtest/gtest.h>

#include <numbers>
#include <unordered_set>

namespace {

TEST(Position, defaultIsTheInvalidPosition)
{
    // The default uses 65535 for x and y, just past the largest valid 65534, and 255 for the
    // floor.
    EXPECT_EQ(Position(), Position(65535, 65535, 255));
    EXPECT_FALSE(Position().isValid());
}

TEST(Position, isValid)
{
    struct Case
    {
        Position position;
        bool valid;
    };
    // Each invalid row breaks one coordinate only, so it shows that this bound is checked by
    // itself. The valid rows are the two extreme corners.
    const Case cases[] = {
        {{0, 0, 0}, true},
        {{65534, 65534, 15}, true},
        {{65535, 0, 7}, false},
        {{0, 65535, 7}, false},
        {{-1, 0, 7}, false},
        {{0, -1, 7}, false},
        {{0, 0, 16}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.position.toString());
        EXPECT_EQ(row.position.isValid(), row.valid);
    }
}

TEST(Position, highestFloorComesFromTheGameConfiguration)
{
    EXPECT_EQ(Position::highestFloor(), 15);
    // The limit is static: positions made afterwards are judged by it, and floor 8 turns invalid.
    Position::setHighestFloor(7);
    EXPECT_TRUE(Position(0, 0, 7).isValid());
    EXPECT_FALSE(Position(0, 0, 8).isValid());
    // Other tests here count on 15, for instance the valid row with floor 15 in the isValid table.
    Position::setHighestFloor(15);
}

TEST(Position, translatedToDirection)
{
    const Position from(100, 100, 7);
    struct Case
    {
        Zmb::Direction direction;
        Position expected;
    };
    // A diagonal moves both axes by one. InvalidDirection and a value outside the named
    // directions, such as 200, leave the position where it was.
    const Case cases[] = {
        {Zmb::North, {100, 99, 7}},
        {Zmb::East, {101, 100, 7}},
        {Zmb::South, {100, 101, 7}},
        {Zmb::West, {99, 100, 7}},
        {Zmb::NorthEast, {101, 99, 7}},
        {Zmb::SouthEast, {101, 101, 7}},
        {Zmb::SouthWest, {99, 101, 7}},
        {Zmb::NorthWest, {99, 99, 7}},
        {Zmb::InvalidDirection, {100, 100, 7}},
        {Zmb::Direction(200), {100, 100, 7}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.direction));
        EXPECT_EQ(from.translatedToDirection(row.direction), row.expected);
    }
    // No range check: a step off the map gives an invalid position.
    const Position edge = Position(100, 0, 7).translatedToDirection(Zmb::North);
    // The y of -1 is kept as it is, neither clamped to 0 nor wrapped to 65535.
    EXPECT_EQ(edge, Position(100, -1, 7));
    EXPECT_FALSE(edge.isValid());
}

TEST(Position, isInRange)
{
    const Position center(100, 100, 7);
    struct Case
    {
        const char* name;
        Position other;
        uint16_t xRange;
        uint16_t yRange;
        bool ignoreZ;
        bool expected;
    };
    // With ignoreZ the other position is first moved along the diagonal by the floor difference.
    // From floor 7, {103, 103, 5} is two floors up, so it becomes 101,101 and lies within a range
    // of 1. Without ignoreZ a different floor is out of range at once.
    const Case cases[] = {
        {"inside both ranges", {103, 98, 7}, 3, 2, false, true},
        {"x just outside", {103, 98, 7}, 2, 2, false, false},
        {"the other side", {97, 102, 7}, 3, 2, false, true},
        {"another floor", {101, 101, 6}, 0, 0, false, false},
        {"another floor seen shifted onto this one", {101, 101, 6}, 0, 0, true, true},
        {"shifted, then compared", {103, 103, 5}, 1, 1, true, true},
        {"a shift below 0 keeps the floor apart", {0, 5, 6}, 65535, 65535, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(center.isInRange(row.other, row.xRange, row.yRange, row.ignoreZ), row.expected);
    }
    // The shift would take x from 0 to -1, only one away from the centre and well within 100. The
    // answer is still false, so the refusal comes from the shift and not from the distance.
    EXPECT_FALSE(Position(0, 5, 7).isInRange({0, 5, 6}, 100, 100, true));
}

TEST(Position, angleFromPos)
{
    const Position from(10, 10, 7);
    struct Case
    {
        Position to;
        double angle;
    };
    // Angles are in radians and run counterclockwise from east; a smaller y is up, so {10, 9}
    // gives a quarter turn. With equal x and y there is no angle and the result is -1, whatever
    // the floor.
    const Case cases[] = {
        {{11, 10, 7}, 0.0},
        {{10, 9, 7}, std::numbers::pi / 2},
        {{9, 10, 7}, std::numbers::pi},
        {{10, 11, 7}, 3 * std::numbers::pi / 2},
        {{10, 10, 5}, -1.0},
        {{10, 10, 7}, -1.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.to.toString());
        EXPECT_DOUBLE_EQ(getAngleFromPos(from, row.to), row.angle);
    }
}

TEST(Position, directionFromPosHasEightSectorsCentredOnTheDirections)
{
    const Position from(1000, 1000, 7);
    struct Case
    {
        int dx;
        int dy;
        Zmb::Direction expected;
    };
    // Steps on each direction and on both sides of every sector border:
    // 22.5 degrees lies between the slopes 2:5 (21.8) and 5:12 (22.6).
    const Case cases[] = {
        {1, 0, Zmb::East},
        {5, -2, Zmb::East},
        {12, -5, Zmb::NorthEast},
        {1, -1, Zmb::NorthEast},
        {5, -12, Zmb::NorthEast},
        {2, -5, Zmb::North},
        {0, -1, Zmb::North},
        {-2, -5, Zmb::North},
        {-5, -12, Zmb::NorthWest},
        {-1, -1, Zmb::NorthWest},
        {-12, -5, Zmb::NorthWest},
        {-5, -2, Zmb::West},
        {-1, 0, Zmb::West},
        {-5, 2, Zmb::West},
        {-12, 5, Zmb::SouthWest},
        {-1, 1, Zmb::SouthWest},
        {-5, 12, Zmb::SouthWest},
        {-2, 5, Zmb::South},
        {0, 2, Zmb::South},
        {2, 5, Zmb::South},
        {5, 12, Zmb::SouthEast},
        {1, 1, Zmb::SouthEast},
        {12, 5, Zmb::SouthEast},
        {5, 2, Zmb::East},
        {0, 0, Zmb::East},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
        // The offsets are added to 1000, which keeps both coordinates positive for all rows. The
        // step 5,-2 rises 21.8 degrees and stays East, while 12,-5 rises 22.6 and is NorthEast. No
        // step at all also gives East.
        EXPECT_EQ(getDirectionFromPos(from, Position(from.x + row.dx, from.y + row.dy, 7)), row.expected);
    }
}

TEST(Position, directionOffset)
{
    struct Case
    {
        Zmb::Direction direction;
        uint8_t column;
        uint8_t row;
    };
    // Cells of a 3 by 3 grid with the origin at the top left: North is the middle of the top row,
    // and InvalidDirection is the centre.
    const Case cases[] = {
        {Zmb::North, 1, 0},
        {Zmb::East, 2, 1},
        {Zmb::South, 1, 2},
        {Zmb::West, 0, 1},
        {Zmb::NorthEast, 2, 0},
        {Zmb::SouthEast, 2, 2},
        {Zmb::SouthWest, 0, 2},
        {Zmb::NorthWest, 0, 0},
        {Zmb::InvalidDirection, 1, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.direction));
        // 9 is no cell of the grid, so an output that was left unwritten fails the comparison.
        uint8_t column = 9;
        uint8_t line = 9;
        getDirectionOffset(row.direction, column, line);
        EXPECT_EQ(column, row.column);
        EXPECT_EQ(line, row.row);
    }
}

TEST(Position, textAndHash)
{
    EXPECT_EQ(Position(100, 200, 7).toString(), "100,200,7");
    // The hash packs x, y and z with 13 bits for y and 4 for z: 1,2,3 gives 8194 * 16 + 3 =
    // 131107.
    EXPECT_EQ(Position(1, 2, 3).hash(), (1u * 8192 + 2) * 16 + 3);
    EXPECT_EQ(std::hash<Position>()(Position(1, 2, 3)), Position(1, 2, 3).hash());
    EXPECT_NE(Position(100, 200, 7), Position(100, 200, 6));

    // The repeated 1,2,3 collapses into one entry, while the same square on another floor stays
    // separate; this needs the hash and equality to agree.
    const std::unordered_set<Position> positions{{1, 2, 3}, {1, 2, 3}, {1, 2, 4}};
    EXPECT_EQ(positions.size(), 2u);
}

}
