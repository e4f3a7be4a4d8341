/*
 * Maps cursor names to glyph numbers of X's cursor font through a fixed table, in which several
 * names may share one shape. The result is only a number; making the cursor is left to the caller.
 */
#include "x11systemcursors.h"

#include <X11/cursorfont.h>

#include <array>
#include <utility>

namespace {

// X's cursor font has no diagonal double arrows: the corner shapes stand in.
constexpr std::array<std::pair<std::string_view, unsigned int>, 30> kShapes{{
    {"arrow", XC_left_ptr},
    {"default", XC_left_ptr},
    {"horizontal", XC_sb_h_double_arrow},
    {"sizewe", XC_sb_h_double_arrow},
    {"vertical", XC_sb_v_double_arrow},
    {"sizens", XC_sb_v_double_arrow},
    {"diagonal1", XC_bottom_right_corner},
    {"sizenwse", XC_bottom_right_corner},
    {"diagonal2", XC_bottom_left_corner},
    {"sizenesw", XC_bottom_left_corner},
    {"move", XC_fleur},
    {"sizeall", XC_fleur},
    {"text", XC_xterm},
    {"ibeam", XC_xterm},
    {"textselect", XC_xterm},
    {"hand", XC_hand2},
    {"pointer", XC_hand2},
    {"link", XC_hand2},
    {"linkselect", XC_hand2},
    {"cross", XC_crosshair},
    {"precision", XC_crosshair},
    {"precisionselect", XC_crosshair},
    {"wait", XC_watch},
    {"hourglass", XC_watch},
    {"no", XC_X_cursor},
    {"forbidden", XC_X_cursor},
    {"unavailable", XC_X_cursor},
    {"help", XC_question_arrow},
    {"appstarting", XC_watch},
    {"uparrow", XC_sb_up_arrow},
}};

}

unsigned int systemCursorShape(std::string_view name)
{
    // The first match wins in a linear search, so a name entered twice would use its earlier row.
    // The array's size is written out in its type and has to grow with each new row.
    for (const auto& [shapeName, shape] : kShapes) {
        if (shapeName == name)
            return shape;
    }
    // An unknown name, the empty one included, gives a usable shape, so callers have no failure to
    // handle.
    return XC_left_ptr;
}
