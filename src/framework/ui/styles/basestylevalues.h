#pragma once

// The base style properties by kind, and the values of those whose text
// alone says what their setters get: read once, such a property of a style
// that many widgets apply costs each of them its setter calls only.

#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/core/string.h>
#include <framework/resources/zbmldeclarations.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class BaseProperty : uint8_t {
    None,
    BackgroundDrawOrder,
    BorderDrawOrder,
    IconDrawOrder,
    ImageDrawOrder,
    TextDrawOrder,
    Color,
    Shader,
    X,
    Y,
    Pos,
    Width,
    Height,
    MinWidth,
    MaxWidth,
    MinHeight,
    MaxHeight,
    Rect,
    Size,
    FixedSize,
    MinSize,
    MaxSize,
    Opacity,
    Rotation,
    Background,
    BackgroundOffsetX,
    BackgroundOffsetY,
    BackgroundOffset,
    BackgroundWidth,
    BackgroundHeight,
    BackgroundSize,
    BackgroundRect,
    Icon,
    IconColor,
    IconOffsetX,
    IconOffsetY,
    IconOffset,
    IconWidth,
    IconHeight,
    IconSize,
    IconRect,
    IconClip,
    IconAlign,
    Enabled,
    Visible,
    Visibility,
    ClickSound,
    DisplaySound,
    Checked,
    Draggable,
    On,
    Focusable,
    AutoFocus,
    Phantom,
    PointerEvents,
    Clipping,
    Border,
    BorderWidth,
    BorderWidthTop,
    BorderWidthRight,
    BorderWidthBottom,
    BorderWidthLeft,
    BorderColor,
    BorderColorTop,
    BorderColorRight,
    BorderColorBottom,
    BorderColorLeft,
    PositionOffset,
    Display,
    FlexDirection,
    FlexWrap,
    JustifyContent,
    AlignItems,
    AlignContent,
    AlignSelf,
    FlexFlow,
    Gap,
    RowGap,
    ColumnGap,
    Flex,
    FlexGrow,
    FlexShrink,
    FlexBasis,
    Order,
    Overflow,
    Position,
    Float,
    Clear,
    JustifyItems,
    LineHeight,
    Margin,
    MarginTop,
    MarginRight,
    MarginBottom,
    MarginLeft,
    Padding,
    PaddingTop,
    PaddingRight,
    PaddingBottom,
    PaddingLeft,
    Layout,
    Anchors,
    Events,
    InheritText,
};

// The property a tag names; None for a tag that names none (a "$" state,
// an "@" or "&" field, "id", another parser's key).
BaseProperty basePropertyOf(std::string_view tag);

// The edges of a margin or a padding, in the order CSS writes them.
enum class BoxSide : uint8_t {
    Top,
    Right,
    Bottom,
    Left,
};

// What the setters of one property get, by its kind:
// - in `numbers`: a number, a switch or an enumeration in the first; a
//   point (x, y) or a size (width, height) in the first two; a rect's
//   corners (left, top, right, bottom); the edges of a margin or a padding
//   (top, right, bottom, left); a CSS offset's edge, unit and length;
// - a float in `real`, a colour in `color`; a border is a width in the
//   first number and a colour ("none": 0 and transparent);
// - in `count`, the pieces a margin or a padding has (none, or more than
//   four, sets nothing); in `automaticEdges`, the margin's edges that are
//   "auto": 1 the top, 2 the right, 4 the bottom, 8 the left (the property
//   of one edge: 1).
// Small and flat: the properties read one by one make one for each.
struct BaseStyleValue
{
    BaseProperty property = BaseProperty::None;
    uint8_t count = 0;
    uint8_t automaticEdges = 0;
    std::array<int, 4> numbers{};
    float real = 0;
    Color color;

    // A point, a size or a rect in the numbers, and back.
    void setNumbers(const Point& point) { numbers = {point.x, point.y, 0, 0}; }
    void setNumbers(const Size& size) { numbers = {size.width, size.height, 0, 0}; }
    void setNumbers(const Rect& rect) { numbers = {rect.left(), rect.top(), rect.right(), rect.bottom()}; }
    Point point() const { return Point(numbers[0], numbers[1]); }
    Size size() const { return Size(numbers[0], numbers[1]); }
    Rect rect() const { return Rect(Point(numbers[0], numbers[1]), Point(numbers[2], numbers[3])); }
};

// The value of the property of `node`, when its text alone gives it; none
// for a property whose setters read more (the widget's file, a layout, its
// parent's anchors, Lua) or take its text as it is. A text that does not
// read throws as the property does when it is applied.
std::optional<BaseStyleValue> readBaseStyleValue(BaseProperty property, const ZBMLNode& node);

namespace basestyletext {

// A CSS length: the digits before a "." rounded by the first decimal, any
// unit ignored, clamped to int.
int lengthOf(std::string_view text);
std::string lowered(std::string_view text);

// Calls `take` with each run of the value between blanks, in order, none
// empty; with `trim`, each run is trimmed first and dropped when nothing is
// left. The pieces view the value.
template<typename Take>
void forEachPiece(std::string_view value, bool trim, Take take)
{
    size_t start = 0;
    while (start < value.size()) {
        const size_t blank = value.find(' ', start);
        const size_t end = blank == std::string_view::npos ? value.size() : blank;
        const std::string_view run = value.substr(start, end - start);
        const std::string_view piece = trim ? stdext::trimmed(run) : run;
        if (!piece.empty())
            take(piece);
        start = end + 1;
    }
}

} // namespace basestyletext
