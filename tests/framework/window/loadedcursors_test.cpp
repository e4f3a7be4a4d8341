/*
 * Plays cursors through LoadedCursors with made-up handles and times, so no window system or clock
 * is needed. A cursor is added as a list of {handle, milliseconds} frames and gets an id; show
 * picks it and gives its first handle, then advance gives a handle only when the picture has to
 * change. An empty optional means there is nothing to set.
 */
#include <framework/window/loadedcursors.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Handle = LoadedCursors::Handle;

TEST(LoadedCursors, idsCountFromZeroAndOnlyLoadedOnesShow)
{
    LoadedCursors cursors;
    EXPECT_EQ(cursors.add({{11, 0}}), 0);
    EXPECT_EQ(cursors.add({{21, 0}}), 1);
    EXPECT_EQ(cursors.count(), 2);

    for (const int id : {-1, 2}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(cursors.show(id, 0), std::nullopt);
        EXPECT_EQ(cursors.getShownId(), LoadedCursors::kNone);
    }
    EXPECT_EQ(cursors.show(1, 0), std::optional<Handle>(21));
    EXPECT_EQ(cursors.getShownId(), 1);
    cursors.stopShowing();
    EXPECT_EQ(cursors.getShownId(), LoadedCursors::kNone);
}

// Frames of 100, 100 and 200 ms: each frame's time counts from the poll that
// showed it.
TEST(LoadedCursors, anAnimatedCursorCyclesThroughItsFramesForTheirDurations)
{
    LoadedCursors cursors;
    const int id = cursors.add({{1, 100}, {2, 100}, {3, 200}});
    ASSERT_EQ(cursors.show(id, 1000), std::optional<Handle>(1));

    struct Step
    {
        int64_t now;
        std::optional<Handle> shown;
    };
    // The poll at 1205 is 5 ms late for frame 2, which was shown at 1100, so frame 3 runs its 200
    // ms from 1205 and gives way at 1405, not 1400.
    const Step steps[] = {
        {1099, std::nullopt},
        {1100, 2},
        {1150, std::nullopt},
        {1205, 3},
        {1404, std::nullopt},
        {1405, 1},
        {1505, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        EXPECT_EQ(cursors.advance(step.now), step.shown);
    }
}

TEST(LoadedCursors, stillCursorsAndNoCursorDoNotAnimate)
{
    LoadedCursors cursors;
    EXPECT_EQ(cursors.advance(5000), std::nullopt);
    // A duration of 0 marks a frame that stays, however late the poll.
    cursors.show(cursors.add({{7, 0}}), 0);
    EXPECT_EQ(cursors.advance(5000), std::nullopt);

    cursors.show(cursors.add({{8, 10}, {9, 10}}), 0);
    cursors.stopShowing();
    EXPECT_EQ(cursors.advance(5000), std::nullopt);
}

TEST(LoadedCursors, releasingHandsOverEveryFrameAndForgetsThem)
{
    LoadedCursors cursors;
    cursors.add({{1, 10}, {2, 10}});
    cursors.show(cursors.add({{3, 0}}), 0);
    // Frames of both cursors come back in the order they were added, shown or not.
    EXPECT_EQ(cursors.releaseAll(), (std::vector<Handle>{1, 2, 3}));
    EXPECT_EQ(cursors.count(), 0);
    EXPECT_EQ(cursors.getShownId(), LoadedCursors::kNone);
    EXPECT_EQ(cursors.show(0, 0), std::nullopt);
}

}
