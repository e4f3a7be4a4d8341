// The covering caches' marks: each floor of a byte keeps its own two marks,
// in the word and past it.

#include <client/map/floormarks.h>

#include <gtest/gtest.h>

namespace {

TEST(FloorMarksTest, EveryFloorKeepsItsOwnTwoMarks)
{
    FloorMarks marks;
    // Computed on the even floors, covered on every third.
    for (int floor = 0; floor <= 255; ++floor) {
        marks.setComputed(static_cast<uint8_t>(floor), floor % 2 == 0);
        marks.setCovered(static_cast<uint8_t>(floor), floor % 3 == 0);
    }
    for (int floor = 0; floor <= 255; ++floor) {
        EXPECT_EQ(marks.isComputed(static_cast<uint8_t>(floor)), floor % 2 == 0) << floor;
        EXPECT_EQ(marks.isCovered(static_cast<uint8_t>(floor)), floor % 3 == 0) << floor;
    }
    for (const uint8_t floor : {uint8_t{31}, uint8_t{32}, uint8_t{40}}) {
        marks.setCovered(floor, false);
        EXPECT_FALSE(marks.isCovered(floor)) << int{floor};
        EXPECT_EQ(marks.isComputed(floor), floor % 2 == 0) << int{floor};
    }
    marks.clear();
    for (int floor = 0; floor <= 255; ++floor) {
        EXPECT_FALSE(marks.isComputed(static_cast<uint8_t>(floor))) << floor;
        EXPECT_FALSE(marks.isCovered(static_cast<uint8_t>(floor))) << floor;
    }
}

}
