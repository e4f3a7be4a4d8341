#pragma once

// The switches of a widget, one bit each of the one 64-bit flag word that
// carries them all (UIWidget::hasFlag, setFlag): the text's wrapping and
// resizing, the set switches, the image's, and the marks of work a widget
// has pending or under way.

#include <cstdint>

enum class UIWidgetFlag : uint64_t {
    FlagTextWrap = 1ull << 0,
    FlagTextVerticalAutoResize = 1ull << 1,
    FlagTextHorizontalAutoResize = 1ull << 2,
    FlagTextOnlyUpperCase = 1ull << 3,
    FlagEnabled = 1ull << 4,
    FlagVisible = 1ull << 5,
    FlagFocusable = 1ull << 6,
    FlagFixedSize = 1ull << 7,
    FlagPhantom = 1ull << 8,
    FlagDraggable = 1ull << 9,
    FlagDestroyed = 1ull << 10,
    FlagClipping = 1ull << 11,
    FlagCustomId = 1ull << 12,
    FlagGeometryEventPending = 1ull << 13,
    FlagMovePending = 1ull << 14,
    FlagStyleApplying = 1ull << 15,
    FlagStateStyleUpdatePending = 1ull << 16,
    FlagFirstOnStyle = 1ull << 17,
    FlagImageBorderSet = 1ull << 18,
    FlagImageFixedRatio = 1ull << 19,
    FlagImageRepeated = 1ull << 20,
    FlagImageSmooth = 1ull << 21,
    FlagImageAutoResize = 1ull << 22,
    FlagImageIndividualAnimation = 1ull << 23,
    FlagChildrenIndexStatesPending = 1ull << 24,
    FlagUpdateTemporarilyDisabled = 1ull << 25,
    FlagHtmlAlignRefreshPending = 1ull << 26,
    FlagHtmlTextRefreshPending = 1ull << 27,
    // While this widget's flex pass runs, and whether its flex layout
    // still holds what its children would read as.
    FlagFlexLayoutRunning = 1ull << 28,
    FlagFlexItemsKept = 1ull << 29,
    // A mark the statistics keep for the widget.
    FlagStatsMark = 1ull << 30,
};

constexpr uint64_t widgetFlagBit(UIWidgetFlag flag)
{
    return static_cast<uint64_t>(flag);
}

// A new widget's flags: enabled, visible, focusable, its first style to come.
inline constexpr uint64_t kNewWidgetFlags = widgetFlagBit(UIWidgetFlag::FlagEnabled) | widgetFlagBit(UIWidgetFlag::FlagVisible) |
    widgetFlagBit(UIWidgetFlag::FlagFocusable) | widgetFlagBit(UIWidgetFlag::FlagFirstOnStyle);
