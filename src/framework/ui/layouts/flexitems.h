#pragma once

// What a flex pass reads of a container's children and works in: one item a
// child, lines of items, and the reads a container keeps between passes.

#include <framework/ui/declarations.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

constexpr double kFlexInfinity = std::numeric_limits<double>::infinity();

// The steps walk all items many times, each step reading a few fields:
// those of the main axis come first, those of the cross axis next, 64 bytes
// each, and what only the first and last steps read after them.
struct FlexItem
{
    // NOTE: a constructor, so that a new item is not zero-filled first.
    explicit FlexItem(UIWidget* widget) : widget(widget) {}

    double mainMarginStart = 0;
    double mainSize = 0;
    double mainMarginEnd = 0;
    double mainPos = 0;
    double grow = 0;
    double maxMain = kFlexInfinity;
    bool frozen = false;
    bool mainStartAuto = false;
    bool mainEndAuto = false;
    bool crossStretchable = true;
    bool rectChanged = false;
    bool widthChanged = false;
    uint8_t alignSelf = 0;
    bool hasChildren = false;
    // The place and size on the main axis of the rect applied, in pixels.
    int mainPixels = 0;
    int mainExtentPixels = 0;

    double crossMarginStart = 0;
    double crossSize = 0;
    double crossMarginEnd = 0;
    double crossPos = 0;
    double minCross = 0;
    double maxCross = kFlexInfinity;
    // The cross size as read; the steps change crossSize only.
    double cssCross = 0;
    // The two border widths on each axis.
    int horizontalBorders = 0;
    int verticalBorders = 0;

    UIWidget* widget;
    int index = 0;
    int order = 0;
    double shrink = 1;
    double baseSize = 0;
    double minMain = 0;
    double contentMain = 0;
    // What the fused pass keeps of the widget from its one read of it.
    int currentWidth = 0;
    int currentHeight = 0;
    // The child's place in the container's list, which a kept item is
    // checked by.
    int slot = 0;
    // The first item of the run of items up to this one that have the same
    // inputs to the main axis.
    uint32_t runStart = 0;

    double outerMain() const { return mainMarginStart + mainSize + mainMarginEnd; }
    double outerCross() const { return crossMarginStart + crossSize + crossMarginEnd; }
};

// What the fused pass read of a container's children, kept by the
// container's flex layout between passes while no child says that it
// changed (UIWidget::flexItemChanged) and the list holds the same children:
// the next pass reads again only what a widget may change without telling
// its parent, its rect and its node's attributes. Only items whose two sizes
// are given (in pixels or percent) are kept, so that no read depends on a
// rect; the container's fields that the reads depend on are the key.
struct FlexItemMemo
{
    std::vector<FlexItem> items;
    size_t childCount = 0;
    uint8_t direction = 0;
    // Whether a size is a percent of the container's inner sizes, which
    // must then stay the same too.
    bool percent = false;
    double innerMain = 0;
    double innerCross = 0;
};

// Lines keep the item order, so each is a range of the sorted items.
struct FlexLine
{
    size_t begin = 0;
    size_t end = 0;
    double crossSize = 0;
    double mainSize = 0;
    // Where the line starts on the cross axis.
    double offset = 0;
    // Whether the line took its main axis from the line before it.
    bool alikeBefore = false;

    size_t count() const { return end - begin; }
};
