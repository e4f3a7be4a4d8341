/*
 * Checks the lookup that turns a cursor name into a shape of the X11 cursor font, including names
 * that share a shape and names it does not know.
 */
#include <framework/window/x11systemcursors.h>

#include <gtest/gtest.h>

#include <X11/cursorfont.h>

namespace {

TEST(X11SystemCursors, namesPickTheirShapesExactlyAndOthersGiveTheArrow)
{
    struct Case
    {
        const char* name;
        unsigned int shape;
    };
    // The match is exact: "Hand" with its capital and "hand " with its trailing blank fall back to
    // the arrow. Both hourglass and appstarting give the watch.
    const Case cases[] = {
        {"arrow", XC_left_ptr},
        {"default", XC_left_ptr},
        {"sizewe", XC_sb_h_double_arrow},
        {"vertical", XC_sb_v_double_arrow},
        {"diagonal1", XC_bottom_right_corner},
        {"sizenesw", XC_bottom_left_corner},
        {"move", XC_fleur},
        {"textselect", XC_xterm},
        {"linkselect", XC_hand2},
        {"precision", XC_crosshair},
        {"hourglass", XC_watch},
        {"unavailable", XC_X_cursor},
        {"help", XC_question_arrow},
        {"appstarting", XC_watch},
        {"uparrow", XC_sb_up_arrow},
        {"Hand", XC_left_ptr},
        {"", XC_left_ptr},
        {"hand ", XC_left_ptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(systemCursorShape(row.name), row.shape);
    }
}

}
