#pragma once

// Where the boxes of the one-feature documents in pages/ must end up, worked
// out by hand from the layout rules, never read off a browser. Each
// document is loaded through g_html from "/modules/pages/" under a host
// widget that is no HTML widget: at (0, 0), 400 x 300, no padding, with an
// anchor layout. The default widget font is the synthetic one at its default
// metrics (glyphs 6 x 10, advancing 6, lines 10 high). After the deferred
// HTML pass has drained, the widget of `selector` (querySelector on the
// document's root node) has getRect() == (x, y, width, height).
//
// Terms in the arithmetic: a px width or height is the rect's border box,
// the number plus the widget's padding; an auto block takes its parent's
// width less the parent's padding; a child hooked to its parent starts at
// the parent's top left plus the parent's padding and its own margin; a box
// below a sibling starts one pixel under the sibling's last row, plus the
// two margins between them collapsed into the larger when both are
// positive. Where a reading of the rules word for word gives a plainly wrong
// box, the row expects the sound one and its comment says what the word for
// word reading gives: the code is what is mended.

#include <array>
#include <string_view>

namespace htmlpagegeometry {

inline constexpr int kHostWidth = 400;
inline constexpr int kHostHeight = 300;

// The documents and their sheets, in pages/.
inline constexpr std::array<std::string_view, 8> kDocuments = {
    "blocks.html", "widths.html", "inline.html", "floats.html", "flex.html", "table.html", "absolute.html", "text.html"};

struct ExpectedRect
{
    std::string_view document;
    std::string_view selector;
    int x;
    int y;
    int width;
    int height;
};

// clang-format off
inline constexpr ExpectedRect kExpectedRects[] = {
    // Block stacking: blocks one under the other in a box with padding 10.
    {"blocks.html", "#box", 0, 0, 220, 97},      // 200 + 2*10 wide; 10 + 30 + 5 + 20 + max(3, 8) + 10 + 4 + 10 high: the
                                                 // measured content collapses #b/#c's margins as the anchors do (summing
                                                 // every outer height word for word gives 100, 3 px below #c's margin)
    {"blocks.html", "#a", 10, 10, 200, 30},      // parent padding 10; auto width 220 - 2*10
    {"blocks.html", "#b", 10, 45, 200, 20},      // y: #a's last row 39, + 1, + collapse(5, 0) = 5
    {"blocks.html", "#c", 10, 73, 200, 10},      // y: #b's last row 64, + 1, + collapse(8, 3) = 8
    {"blocks.html", "#after", 0, 103, 400, 10},  // y: #box's last row 96, + 1, + 6; auto width of the host, 400

    // Widths: px adds the box's own padding, % and auto take the padding in.
    {"widths.html", "#outer", 0, 0, 320, 110},   // 300 + 2*10; 10 + (10 + 10 + 10 + 60) + 10
    {"widths.html", "#px", 10, 10, 110, 10},     // 100 + 5 + 5
    {"widths.html", "#pct", 10, 20, 150, 10},    // 50% of #outer's inner 320 - 20 = 300: round(0.5 * 300) = 150, its
                                                 // padding 4 + 4 inside; y 19 + 1
    {"widths.html", "#auto", 10, 30, 300, 10},   // the inner 300, its padding 6 + 6 inside; y 29 + 1
    {"widths.html", "#tall", 10, 40, 70, 60},    // 50 + 2*10 by 40 + 2*10: the padding adds to a px height as to a
                                                 // width, whatever order the style applies "height" and "padding" in
                                                 // (by name, "height" first, a word for word run gives 40)

    // Inline blocks: 60 wide, a 200 px line fits three; #s4 (5 + 60) wraps.
    {"inline.html", "#row", 0, 0, 220, 50},      // 200 + 2*10; two lines, max(20, 30, 20) + max(20, 20)
    {"inline.html", "#s1", 10, 5, 60, 20},       // centred on the line's 30 px: (30 - 20) / 2
    {"inline.html", "#s2", 70, 0, 60, 30},       // after #s1: 69 + 1; centred on #s1: centre 5 + 19/2 = 14, 14 - 29/2
    {"inline.html", "#s3", 130, 5, 60, 20},      // 129 + 1; 14 - 19/2
    {"inline.html", "#s4", 15, 30, 60, 20},      // 180 + 65 > 200: a new line under the tallest, #s2 (29 + 1);
                                                 // x 10 + margin 5
    {"inline.html", "#s5", 75, 30, 60, 20},      // after #s4: 74 + 1; 65 + 60 fits

    // Floats: two left, one right, a block between them, one that clears.
    {"floats.html", "#wrap", 0, 0, 300, 200},
    {"floats.html", "#left", 0, 0, 80, 40},      // the first left float: the parent's top left
    {"floats.html", "#left2", 80, 0, 30, 30},    // after #left: 79 + 1, on its top
    {"floats.html", "#right", 240, 0, 60, 50},   // at the right edge: 299 - 60 + 1
    {"floats.html", "#next", 110, 0, 190, 20},   // from #left2's right (109 + 1) to the parent's right (299)
    {"floats.html", "#cleared", 0, 50, 300, 10}, // under the lower float, #right: 49 + 1; auto width 300

    // Flex rows: inner 320 - 2*10 = 300; three items 50 wide, gaps 10:
    // R = 150 + 2*10 = 170, free 130.
    {"flex.html", "#frame", 0, 0, 320, 80},      // 40 + 40
    {"flex.html", "#center", 0, 0, 320, 40},     // auto width of a block-level flex box: #frame's 320
    {"flex.html", "#c1", 75, 0, 50, 20},         // centred: lead 130/2 = 65; x 0 + 10 + 65
    {"flex.html", "#c2", 135, 0, 50, 20},        // 65 + 50 + 10
    {"flex.html", "#c3", 195, 0, 50, 20},        // 125 + 50 + 10
    {"flex.html", "#between", 0, 40, 320, 40},   // 39 + 1
    {"flex.html", "#b1", 10, 40, 50, 20},        // space-between: lead 0, spacing 130/2 + 10 = 75
    {"flex.html", "#b2", 135, 40, 50, 20},       // 10 + 50 + 75
    {"flex.html", "#b3", 260, 40, 50, 20},       // 135 + 50 + 75

    // Table of width 200, cellpadding 4, a cell spanning both columns. The
    // cells are border boxes that tile their rows, as px boxes are: their
    // padding is inside their rects and their boxes sit inside the padding.
    // Column widths: needs 0 + 8 each (the spanning cell's 8 / 2 = 4), then
    // the rest, 200 - 16, shared: 8 + 92 = 100 each. Heights: content 12
    // plus 4 + 4.
    {"table.html", "#t", 0, 0, 200, 40},         // rows 20 + 20
    {"table.html", "#r1", 0, 0, 200, 20},
    {"table.html", "#r2", 0, 20, 200, 20},       // 19 + 1
    {"table.html", "#c11", 0, 0, 100, 20},       // word for word: 100 - 8 = 92 wide, 20 - 8 = 12 high, which leaves
                                                 // 16 px of its row bare and the box below out of its cell
    {"table.html", "#c12", 100, 0, 100, 20},     // after #c11: 99 + 1
    {"table.html", "#c21", 0, 20, 200, 20},      // both columns, 100 + 100; the per-position column pass word for word
                                                 // gives it column 0's width only (92), ignoring the span
    {"table.html", "#c12 > .box", 104, 4, 20, 12}, // the cell's top left plus its padding 4

    // Absolute offsets in a positioned 200 x 100 frame without padding: each
    // offset counts once (word for word, the offset written into the margin
    // is added again by the anchors: #tl at 20, 40).
    {"absolute.html", "#frame", 0, 0, 200, 100},
    {"absolute.html", "#tl", 10, 20, 30, 15},
    {"absolute.html", "#br", 155, 70, 40, 20},   // right edge 199 - 5 = 194, 194 - 40 + 1; bottom 99 - 10 = 89, 89 - 20 + 1
    {"absolute.html", "#stretch", 10, 50, 170, 10}, // left and right: 200 - 10 - 20
    {"absolute.html", "#pct", 100, 25, 20, 10},  // left 50% of 200, top 25% of 100

    // Text wrap at 120 px: 20 glyphs a line. "aaaa bbbb cccc dddd" is 19
    // (114 px); with " eeee" 24 > 20, so "eeee ffff" goes to a second line.
    {"text.html", "#col", 0, 0, 120, 34},        // 20 + 4 + 10
    {"text.html", "#one", 0, 0, 120, 20},        // two lines of 10
    {"text.html", "#two", 0, 24, 120, 10},       // 19 + 1 + margin 4; one line
};
// clang-format on

// The documents whose boxes have backgrounds of their own, for the check of
// the drawn frame: each box's colour fills its rect.
struct ExpectedFill
{
    std::string_view document;
    std::string_view selector;
    unsigned colour; // 0xRRGGBB
};

inline constexpr ExpectedFill kExpectedFills[] = {
    {"blocks.html", "#box", 0x2040a0},
    {"blocks.html", "#a", 0xc03030},
    {"blocks.html", "#b", 0x30a030},
    {"blocks.html", "#c", 0xe0c020},
    {"blocks.html", "#after", 0xa040a0},
    {"absolute.html", "#frame", 0x203040},
    {"absolute.html", "#tl", 0xc03030},
    {"absolute.html", "#br", 0x30a030},
    {"absolute.html", "#stretch", 0xe0c020},
    {"absolute.html", "#pct", 0xa040a0},
};

}
