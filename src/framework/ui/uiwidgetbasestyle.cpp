// The base style properties: each child of a style node is one property,
// applied through the widget's setter for it. A value that does not read
// throws, which ends the pass; applyStyle reports it.

#include "uiwidget.h"

#include "eventlistenernames.h"
#include "stylechunkname.h"
#include "uianchorlayout.h"
#include "uiboxlayout.h"
#include "uigridlayout.h"
#include "uitranslator.h"

#include <framework/core/cast.h>
#include <framework/core/color.h>
#include <framework/core/path.h>
#include <framework/core/string.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/zbmlexception.h>
#include <framework/resources/zbmlnode.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <array>
#include <unordered_map>

using namespace std::string_view_literals;

namespace {

// Takes its argument by value and changes that copy, so the caller's text keeps its case. Callers
// that hold only a view must build a string first.
std::string lowered(std::string text)
{
    stdext::tolower(text);
    return text;
}

// Whether the text is the word, in any case of its ASCII letters.
bool isWordIgnoringCase(std::string_view text, std::string_view lowerWord)
{
    // Folds only A to Z by arithmetic, so the result does not depend on the locale and bytes
    // outside ASCII compare as they are.
    const auto lowerOf = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The size test must come first: std::equal is given no end for the second range and would
    // read past a shorter word. Only the text is folded, so lowerWord has to be passed in lower
    // case already.
    return text.size() == lowerWord.size() && std::equal(text.begin(), text.end(), lowerWord.begin(), [&](char a, char b) {
        return lowerOf(a) == b;
    });
}

// Accepts "auto" with blanks around it and in any case, such as " Auto ". No string is built for
// the test.
bool isAutoValue(std::string_view text)
{
    return isWordIgnoringCase(stdext::trimmed(text), "auto");
}

// Reads a length as a whole number and clamps it to the range of int before narrowing. A value of
// 3000000000 becomes 2147483647; a bare cast would wrap it to -1294967296 and turn a huge length
// into a negative one.
int lengthOf(std::string_view text)
{
    return static_cast<int>(std::clamp<int64_t>(stdext::stringToRoundedInt(text), INT32_MIN, INT32_MAX));
}

// Reads the node's value as text first, so a single-length property such as min-width is rounded
// and clamped exactly like a piece of a margin or padding shorthand.
int lengthOf(const ZBMLNode& node)
{
    return lengthOf(node.value<std::string>());
}

// Calls `take` with each run of the value between blanks, in order, none
// empty; with `trim`, each run is trimmed first and dropped when nothing is
// left. The pieces are views of the value: no copies for a style that many
// widgets apply.
template<typename Take>
void forEachPiece(std::string_view value, bool trim, Take take)
{
    size_t start = 0;
    while (start < value.size()) {
        // Only the space character separates runs. A tab stays inside its run, and with trim set
        // it is removed only at the ends of that run.
        const size_t blank = value.find(' ', start);
        const size_t end = blank == std::string_view::npos ? value.size() : blank;
        const std::string_view run = value.substr(start, end - start);
        const std::string_view piece = trim ? stdext::trimmed(run) : run;
        if (!piece.empty())
            take(piece);
        // Steps over the blank itself. For "1  2" start goes 0, 2, 3, 5: the run at 2 is empty and
        // dropped, and 5 lies past the size of 4, which ends the loop. When no blank is left, end
        // is the size, so the last run also ends it.
        start = end + 1;
    }
}

// The first four pieces of a shorthand, trimmed, empty ones dropped, and
// how many there are in all.
struct ShorthandPieces
{
    // Entries from count onwards are empty views. The filled ones point into the text given to
    // shorthandPiecesOf, so that text must outlive this struct.
    std::array<std::string_view, 4> first;
    // Can exceed four, so it must not be used as an index into first without a check. Callers use
    // it to tell a four-piece shorthand from a longer one.
    size_t count = 0;
};

ShorthandPieces shorthandPiecesOf(std::string_view value, bool trim = true)
{
    ShorthandPieces pieces;
    forEachPiece(value, trim, [&pieces](std::string_view piece) {
        // A fifth piece and those after it are counted but not stored, which keeps the write
        // inside the array.
        if (pieces.count < pieces.first.size())
            pieces.first[pieces.count] = piece;
        ++pieces.count;
    });
    return pieces;
}

// The CSS display words with their enumeration values, built once on the first call. The keys are
// views of string literals, so they stay valid for the life of the program. Look-ups need a
// lower-case word, because the comparison is exact.
const std::unordered_map<std::string_view, DisplayType>& displayWords()
{
    static const std::unordered_map<std::string_view, DisplayType> words = {
        {"none", DisplayNone},
        {"block", DisplayBlock},
        {"inline", DisplayInline},
        {"inline-block", DisplayInlineBlock},
        {"flex", DisplayFlex},
        {"inline-flex", DisplayInlineFlex},
        {"grid", DisplayGrid},
        {"inline-grid", DisplayInlineGrid},
        {"table", DisplayTable},
        {"table-row-group", DisplayTableRowGroup},
        {"table-header-group", DisplayTableHeaderGroup},
        {"table-footer-group", DisplayTableFooterGroup},
        {"table-row", DisplayTableRow},
        {"table-cell", DisplayTableCell},
        {"table-column-group", DisplayTableColumnGroup},
        {"table-column", DisplayTableColumn},
        {"table-caption", DisplayTableCaption},
        {"list-item", DisplayListItem},
        {"run-in", DisplayRunIn},
        {"contents", DisplayContents},
        {"initial", DisplayInitial},
        {"inherit", DisplayInherit},
    };
    return words;
}

// Words the border shorthand recognises as a line style, so that they are taken neither for a
// colour nor for a width. They are compared with a piece that has been lowered already.
constexpr std::array<std::string_view, 10> kBorderStyleWords = {
    "solid", "dashed", "dotted", "double", "groove", "ridge", "inset", "outset", "hidden", "none"};

// The base style properties, each a case of applyBaseProperty.
enum class BaseProperty : uint8_t {
    // The answer for a tag that is not a base property. applyBaseProperty does nothing for it, so
    // an unknown tag is no error here.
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
    FlexGrowOrShrink,
    FlexBasis,
    Order,
    Overflow,
    Position,
    Float,
    JustifyItems,
    LineHeight,
    Margin,
    MarginEdge,
    Padding,
    PaddingTop,
    PaddingRight,
    PaddingBottom,
    PaddingLeft,
    Layout,
    Anchors,
    Events,
};

// The property of a tag, by one hash lookup rather than a compare with
// every property name in turn.
BaseProperty basePropertyOf(std::string_view tag)
{
    // Tags are matched exactly, in lower case. Several tags may share one value, either as plain
    // aliases, like "border-top-width" and "border-width-top", or because the case reads the tag
    // again, as PositionOffset, MarginEdge and FlexGrowOrShrink do. A new property needs an
    // enumerator, an entry here and a case in applyBaseProperty.
    static const boost::unordered_flat_map<std::string_view, BaseProperty> properties = {
        {"background-draw-order", BaseProperty::BackgroundDrawOrder},
        {"border-draw-order", BaseProperty::BorderDrawOrder},
        {"icon-draw-order", BaseProperty::IconDrawOrder},
        {"image-draw-order", BaseProperty::ImageDrawOrder},
        {"text-draw-order", BaseProperty::TextDrawOrder},
        {"color", BaseProperty::Color},
        {"shader", BaseProperty::Shader},
        {"x", BaseProperty::X},
        {"y", BaseProperty::Y},
        {"pos", BaseProperty::Pos},
        {"width", BaseProperty::Width},
        {"height", BaseProperty::Height},
        {"min-width", BaseProperty::MinWidth},
        {"max-width", BaseProperty::MaxWidth},
        {"min-height", BaseProperty::MinHeight},
        {"max-height", BaseProperty::MaxHeight},
        {"rect", BaseProperty::Rect},
        {"size", BaseProperty::Size},
        {"fixed-size", BaseProperty::FixedSize},
        {"min-size", BaseProperty::MinSize},
        {"max-size", BaseProperty::MaxSize},
        {"opacity", BaseProperty::Opacity},
        {"rotation", BaseProperty::Rotation},
        {"background", BaseProperty::Background},
        {"background-color", BaseProperty::Background},
        {"background-offset-x", BaseProperty::BackgroundOffsetX},
        {"background-offset-y", BaseProperty::BackgroundOffsetY},
        {"background-offset", BaseProperty::BackgroundOffset},
        {"background-width", BaseProperty::BackgroundWidth},
        {"background-height", BaseProperty::BackgroundHeight},
        {"background-size", BaseProperty::BackgroundSize},
        {"background-rect", BaseProperty::BackgroundRect},
        {"icon", BaseProperty::Icon},
        {"icon-source", BaseProperty::Icon},
        {"icon-color", BaseProperty::IconColor},
        {"icon-offset-x", BaseProperty::IconOffsetX},
        {"icon-offset-y", BaseProperty::IconOffsetY},
        {"icon-offset", BaseProperty::IconOffset},
        {"icon-width", BaseProperty::IconWidth},
        {"icon-height", BaseProperty::IconHeight},
        {"icon-size", BaseProperty::IconSize},
        {"icon-rect", BaseProperty::IconRect},
        {"icon-clip", BaseProperty::IconClip},
        {"icon-align", BaseProperty::IconAlign},
        {"enabled", BaseProperty::Enabled},
        {"visible", BaseProperty::Visible},
        {"visibility", BaseProperty::Visibility},
        {"click-sound", BaseProperty::ClickSound},
        {"display-sound", BaseProperty::DisplaySound},
        {"checked", BaseProperty::Checked},
        {"draggable", BaseProperty::Draggable},
        {"on", BaseProperty::On},
        {"focusable", BaseProperty::Focusable},
        {"auto-focus", BaseProperty::AutoFocus},
        {"phantom", BaseProperty::Phantom},
        {"pointer-events", BaseProperty::PointerEvents},
        {"clipping", BaseProperty::Clipping},
        {"border", BaseProperty::Border},
        {"border-width", BaseProperty::BorderWidth},
        {"border-width-top", BaseProperty::BorderWidthTop},
        {"border-top-width", BaseProperty::BorderWidthTop},
        {"border-width-right", BaseProperty::BorderWidthRight},
        {"border-right-width", BaseProperty::BorderWidthRight},
        {"border-width-bottom", BaseProperty::BorderWidthBottom},
        {"border-bottom-width", BaseProperty::BorderWidthBottom},
        {"border-width-left", BaseProperty::BorderWidthLeft},
        {"border-left-width", BaseProperty::BorderWidthLeft},
        {"border-color", BaseProperty::BorderColor},
        {"border-color-top", BaseProperty::BorderColorTop},
        {"border-color-right", BaseProperty::BorderColorRight},
        {"border-color-bottom", BaseProperty::BorderColorBottom},
        {"border-color-left", BaseProperty::BorderColorLeft},
        {"top", BaseProperty::PositionOffset},
        {"bottom", BaseProperty::PositionOffset},
        {"left", BaseProperty::PositionOffset},
        {"right", BaseProperty::PositionOffset},
        {"display", BaseProperty::Display},
        {"flex-direction", BaseProperty::FlexDirection},
        {"flex-wrap", BaseProperty::FlexWrap},
        {"justify-content", BaseProperty::JustifyContent},
        {"align-items", BaseProperty::AlignItems},
        {"align-content", BaseProperty::AlignContent},
        {"align-self", BaseProperty::AlignSelf},
        {"flex-flow", BaseProperty::FlexFlow},
        {"gap", BaseProperty::Gap},
        {"row-gap", BaseProperty::RowGap},
        {"column-gap", BaseProperty::ColumnGap},
        {"flex", BaseProperty::Flex},
        {"flex-grow", BaseProperty::FlexGrowOrShrink},
        {"flex-shrink", BaseProperty::FlexGrowOrShrink},
        {"flex-basis", BaseProperty::FlexBasis},
        {"order", BaseProperty::Order},
        {"overflow", BaseProperty::Overflow},
        {"position", BaseProperty::Position},
        {"float", BaseProperty::Float},
        {"justify-items", BaseProperty::JustifyItems},
        {"line-height", BaseProperty::LineHeight},
        {"margin", BaseProperty::Margin},
        {"margin-top", BaseProperty::MarginEdge},
        {"margin-right", BaseProperty::MarginEdge},
        {"margin-bottom", BaseProperty::MarginEdge},
        {"margin-left", BaseProperty::MarginEdge},
        {"padding", BaseProperty::Padding},
        {"padding-top", BaseProperty::PaddingTop},
        {"padding-right", BaseProperty::PaddingRight},
        {"padding-bottom", BaseProperty::PaddingBottom},
        {"padding-left", BaseProperty::PaddingLeft},
        {"layout", BaseProperty::Layout},
        {"events", BaseProperty::Events},
    };
    // Anchor tags carry the edge in their name, so they are known by prefix and not by an entry:
    // "anchors.left" misses the table and becomes Anchors. Anything else that misses becomes None.
    if (const auto it = properties.find(tag); it != properties.end())
        return it->second;
    return tag.starts_with("anchors.") ? BaseProperty::Anchors : BaseProperty::None;
}

} // namespace

// Applies a style node in two passes over the same children. The first sets Lua fields, the second
// runs the property setters, so the handlers and values of this style are already on the widget
// when a setter runs, wherever they stand in the style. An exception in the first pass means no
// property of the node is applied.
void UIWidget::parseBaseStyle(const ZBMLNodePtr& styleNode)
{
    // The visible children, without a copy of the list.
    const auto& properties = styleNode->childList();

    // Lua fields: "@" functions on the first application only, "&" values
    // on every one.
    for (const ZBMLNodePtr& node : properties) {
        // Null nodes carry nothing to apply; both passes leave them out.
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        // The size test demands a name after the sign. A bare "@" or "&" matches neither branch,
        // and applyBaseProperty ignores it as well.
        if (tag.size() > 1 && tag[0] == '@') {
            // On later applications the field is left alone, so a handler that a script has put
            // there since is not overwritten by the style.
            if (!hasFlag(FlagFirstOnStyle))
                continue;
            // The function is left on the Lua stack and setField below stores it, so nothing that
            // touches the stack may come between the two calls. The chunk name is built from the
            // node.
            g_lua.loadFunction(node->value<std::string>(), styleChunkName(*node));
            const std::string field(tag.substr(1));
            setField(field);
            // The handler is there now, whatever an earlier event found.
            markLuaFieldPresent(field);
        } else if (tag.size() > 1 && tag[0] == '&') {
            std::string value = node->value<std::string>();
            stdext::trim(value);
            // A leading "#" marks a literal such as "#ff0000". In Lua "#" is the length operator,
            // so evaluating that text would not give the colour string. The trim before matters,
            // since a blank in front would hide the sign.
            if (value.starts_with('#'))
                g_lua.pushString(value);
            else
                g_lua.evaluateExpression(value, styleChunkName(*node));
            // Stores what either branch left on the stack under the tag without its sign: "&size"
            // sets the field "size".
            setField(tag.substr(1));
        }
    }

    // Properties are applied in the order of the style. Where two write the same state, such as
    // "phantom" and "pointer-events", the later one decides.
    for (const ZBMLNodePtr& node : properties) {
        if (!node->isNull())
            applyBaseProperty(node);
    }
}

// Applies one property by looking its tag up and calling the matching setter. Shorthands and
// properties with rules of their own go to the apply helpers below. Whether bad text throws
// depends on the case: some conversions fail, while many keyword properties fall back to a default
// value.
void UIWidget::applyBaseProperty(const ZBMLNodePtr& property)
{
    const ZBMLNode& node = *property;
    const std::string_view tag = node.tag();
    // Leaves out tags that are not properties: those starting with "$", the Lua fields already
    // handled by parseBaseStyle, and "id". The empty test has to come first, since tag[0] needs at
    // least one character.
    if (tag.empty() || tag[0] == '$' || tag[0] == '@' || tag[0] == '&' || tag == "id"sv)
        return;

    switch (basePropertyOf(tag)) {
    case BaseProperty::BackgroundDrawOrder:
        setBackgroundDrawOrder(node.value<int>());
        break;
    case BaseProperty::BorderDrawOrder:
        setBorderDrawOrder(node.value<int>());
        break;
    case BaseProperty::IconDrawOrder:
        setIconDrawOrder(node.value<int>());
        break;
    case BaseProperty::ImageDrawOrder:
        setImageDrawOrder(node.value<int>());
        break;
    case BaseProperty::TextDrawOrder:
        setTextDrawOrder(node.value<int>());
        break;
    case BaseProperty::Color:
        setColor(node.value<Color>());
        break;
    case BaseProperty::Shader:
        setShader(node.value<std::string>());
        break;
    case BaseProperty::X:
        setX(node.value<int>());
        break;
    case BaseProperty::Y:
        setY(node.value<int>());
        break;
    case BaseProperty::Pos:
        setPosition(node.value<Point>());
        break;
    case BaseProperty::Width:
        // Width and height hand their text to the setter unread, while the minimum and maximum
        // sizes are turned into whole numbers here by lengthOf.
        setWidth(node.value<std::string>());
        break;
    case BaseProperty::Height:
        setHeight(node.value<std::string>());
        break;
    case BaseProperty::MinWidth:
        setMinWidth(lengthOf(node));
        break;
    case BaseProperty::MaxWidth:
        setMaxWidth(lengthOf(node));
        break;
    case BaseProperty::MinHeight:
        setMinHeight(lengthOf(node));
        break;
    case BaseProperty::MaxHeight:
        setMaxHeight(lengthOf(node));
        break;
    case BaseProperty::Rect:
        setRect(node.value<Rect>());
        break;
    case BaseProperty::Size: {
        // NOTE: an HTML widget's size comes from its CSS box; the pass goes
        // on with the next property.
        if (!m_htmlNode)
            setSize(node.value<Size>());
        break;
    }
    case BaseProperty::FixedSize:
        setFixedSize(node.value<bool>());
        break;
    case BaseProperty::MinSize:
        setMinSize(node.value<Size>());
        break;
    case BaseProperty::MaxSize:
        setMaxSize(node.value<Size>());
        break;
    case BaseProperty::Opacity:
        setOpacity(node.value<float>());
        break;
    case BaseProperty::Rotation:
        setRotation(node.value<float>());
        break;
    case BaseProperty::Background:
        setBackgroundColor(node.value<Color>());
        break;
    case BaseProperty::BackgroundOffsetX:
        setBackgroundOffsetX(node.value<int>());
        break;
    case BaseProperty::BackgroundOffsetY:
        setBackgroundOffsetY(node.value<int>());
        break;
    case BaseProperty::BackgroundOffset:
        setBackgroundOffset(node.value<Point>());
        break;
    case BaseProperty::BackgroundWidth:
        setBackgroundWidth(node.value<int>());
        break;
    case BaseProperty::BackgroundHeight:
        setBackgroundHeight(node.value<int>());
        break;
    case BaseProperty::BackgroundSize:
        setBackgroundSize(node.value<Size>());
        break;
    case BaseProperty::BackgroundRect:
        setBackgroundRect(node.value<Rect>());
        break;
    case BaseProperty::Icon:
        // The path is resolved against the source of the node, so a relative icon path follows the
        // style it is written in and not the widget that uses it.
        setIcon(stdext::resolvePath(node.value<std::string>(), node.source()));
        break;
    case BaseProperty::IconColor:
        setIconColor(node.value<Color>());
        break;
    case BaseProperty::IconOffsetX:
        setIconOffsetX(node.value<int>());
        break;
    case BaseProperty::IconOffsetY:
        setIconOffsetY(node.value<int>());
        break;
    case BaseProperty::IconOffset:
        setIconOffset(node.value<Point>());
        break;
    case BaseProperty::IconWidth:
        setIconWidth(node.value<int>());
        break;
    case BaseProperty::IconHeight:
        setIconHeight(node.value<int>());
        break;
    case BaseProperty::IconSize:
        setIconSize(node.value<Size>());
        break;
    case BaseProperty::IconRect:
        setIconRect(node.value<Rect>());
        break;
    case BaseProperty::IconClip:
        setIconClip(node.value<Rect>());
        break;
    case BaseProperty::IconAlign:
        // A word that is no alignment gives AlignNone and does not throw.
        setIconAlign(Fw::parseAlignment(node.value<std::string>()));
        break;
    case BaseProperty::Enabled:
        setEnabled(node.value<bool>());
        break;
    case BaseProperty::Visible:
        setVisible(node.value<bool>());
        break;
    case BaseProperty::Visibility:
        // Only the exact word "visible" shows the widget; every other text hides it. This writes
        // the same state as the "visible" property.
        setVisible(node.value<std::string>() == "visible");
        break;
    case BaseProperty::ClickSound:
        setClickSound(node.value<int>());
        break;
    case BaseProperty::DisplaySound:
        addSound(2, node.value<int>());
        break;
    case BaseProperty::Checked:
        setChecked(node.value<bool>());
        break;
    case BaseProperty::Draggable:
        setDraggable(node.value<bool>());
        break;
    case BaseProperty::On:
        setOn(node.value<bool>());
        break;
    case BaseProperty::Focusable:
        setFocusable(node.value<bool>());
        break;
    case BaseProperty::AutoFocus:
        setAutoFocusPolicy(Fw::parseAutoFocusPolicy(node.value<std::string>()));
        break;
    case BaseProperty::Phantom:
        setPhantom(node.value<bool>());
        break;
    case BaseProperty::PointerEvents:
        // The exact word "none" makes the widget phantom, and every other value, "auto" included,
        // makes it not phantom again.
        setPhantom(node.value<std::string>() == "none");
        break;
    case BaseProperty::Clipping:
        setClipping(node.value<bool>());
        break;
    case BaseProperty::Border:
        applyBorderShorthand(node);
        break;
    case BaseProperty::BorderWidth:
        setBorderWidth(lengthOf(node));
        break;
    case BaseProperty::BorderWidthTop:
        setBorderWidthTop(lengthOf(node));
        break;
    case BaseProperty::BorderWidthRight:
        setBorderWidthRight(lengthOf(node));
        break;
    case BaseProperty::BorderWidthBottom:
        setBorderWidthBottom(lengthOf(node));
        break;
    case BaseProperty::BorderWidthLeft:
        setBorderWidthLeft(lengthOf(node));
        break;
    case BaseProperty::BorderColor:
        setBorderColor(node.value<Color>());
        break;
    case BaseProperty::BorderColorTop:
        setBorderColorTop(node.value<Color>());
        break;
    case BaseProperty::BorderColorRight:
        setBorderColorRight(node.value<Color>());
        break;
    case BaseProperty::BorderColorBottom:
        setBorderColorBottom(node.value<Color>());
        break;
    case BaseProperty::BorderColorLeft:
        setBorderColorLeft(node.value<Color>());
        break;
    case BaseProperty::PositionOffset:
        // One case serves the four edges, so the tag goes along to say which edge is meant.
        applyPositionOffset(tag, node.value<std::string>());
        break;
    case BaseProperty::Display: {
        // The value is lowered but not trimmed, and the lowered form is what the error message
        // shows.
        const std::string value = lowered(node.value<std::string>());
        const auto it = displayWords().find(value);
        // Unlike overflow, position and float, which fall back to 0, an unknown display word
        // throws and so ends the pass. The current display stays as it was.
        if (it == displayWords().end())
            throw ZBMLException(node, fmt::format("Invalid display value '{}'", value));
        setDisplay(it->second);
        break;
    }
    case BaseProperty::FlexDirection:
        setFlexDirection(Fw::parseFlexDirection(node.value<std::string>()));
        break;
    case BaseProperty::FlexWrap:
        setFlexWrap(Fw::parseFlexWrap(node.value<std::string>()));
        break;
    case BaseProperty::JustifyContent:
        setJustifyContent(Fw::parseJustifyContent(node.value<std::string>()));
        break;
    case BaseProperty::AlignItems:
        setAlignItems(Fw::parseAlignItems(node.value<std::string>()));
        break;
    case BaseProperty::AlignContent:
        setAlignContent(Fw::parseAlignContent(node.value<std::string>()));
        break;
    case BaseProperty::AlignSelf:
        setAlignSelf(Fw::parseAlignSelf(node.value<std::string>()));
        break;
    case BaseProperty::FlexFlow: {
        // Each piece is recognised by its own word, so the order is free: "wrap column" and
        // "column wrap" give the same result. A part that is not named keeps its current value,
        // and unknown words are ignored. The views stay valid because the temporary string lives
        // until the call returns.
        forEachPiece(node.value<std::string>(), true, [this](std::string_view text) {
            const std::string piece = lowered(std::string(text));
            if (piece == "row" || piece == "row-reverse" || piece == "column" || piece == "column-reverse")
                setFlexDirection(Fw::parseFlexDirection(piece));
            else if (piece == "wrap" || piece == "nowrap" || piece == "wrap-reverse")
                setFlexWrap(Fw::parseFlexWrap(piece));
        });
        break;
    }
    case BaseProperty::Gap: {
        // One length serves for both rows and columns.
        const int gap = Fw::parseGapLength(node.value<std::string>());
        setGap(gap, gap);
        break;
    }
    case BaseProperty::RowGap:
        setRowGap(Fw::parseGapLength(node.value<std::string>()));
        break;
    case BaseProperty::ColumnGap:
        setColumnGap(Fw::parseGapLength(node.value<std::string>()));
        break;
    case BaseProperty::Flex:
        setFlex(node.value<std::string>());
        break;
    case BaseProperty::FlexGrowOrShrink: {
        // The text is parsed by parseWholeFloat first. Only when that gives nothing is the node's
        // own conversion used, and a value it cannot read ends the pass.
        const std::optional<double> whole = stdext::parseWholeFloat(node.value<std::string>());
        const float value = whole ? static_cast<float>(*whole) : node.value<float>();
        // Both properties are read in the same way; only the tag tells which setter gets the
        // value.
        tag == "flex-grow"sv ? setFlexGrow(value) : setFlexShrink(value);
        break;
    }
    case BaseProperty::FlexBasis: {
        const FlexBasis basis = Fw::parseFlexBasis(node.value<std::string>());
        setFlexBasis(basis.unit, basis.value);
        break;
    }
    case BaseProperty::Order: {
        // Same two steps as for flex-grow: parseWholeInt first, then the node's own conversion
        // when it gives nothing.
        const std::optional<int> whole = stdext::parseWholeInt(node.value<std::string>());
        setFlexOrder(whole ? *whole : node.value<int>());
        break;
    }
    case BaseProperty::Overflow: {
        const std::string value = lowered(node.value<std::string>());
        // Words outside the four listed, "visible" among them, give 0.
        const uint8_t overflow = value == "hidden" ? 1 : value == "scroll" ? 2 : value == "auto" ? 3 : value == "clip" ? 4 : 0;
        setOverflow(overflow);
        // Clipping is written both ways: on for hidden, scroll and clip, off for auto and for 0.
        // An overflow after a "clipping" property in the same style therefore replaces it.
        setClipping(overflow == 1 || overflow == 2 || overflow == 4);
        break;
    }
    case BaseProperty::Position: {
        const std::string value = lowered(node.value<std::string>());
        // Words other than "absolute" and "relative", such as "static", give 0, so a style can put
        // a widget back to the default.
        setPositionType(value == "absolute" ? 1 : value == "relative" ? 2 : 0);
        break;
    }
    case BaseProperty::Float: {
        const std::string value = lowered(node.value<std::string>());
        // "none" has no test of its own: it gives 0 like every other word not listed.
        setCssFloat(value == "left" ? 1 : value == "right" ? 2 : value == "inline-start" ? 3 : value == "inline-end" ? 4 : 0);
        break;
    }
    case BaseProperty::JustifyItems: {
        const std::string value = node.value<std::string>();
        // Stays 0 for words in none of the three groups. The value is compared as written, without
        // lowering.
        uint8_t justify = 0;
        if (value == "center")
            justify = 1;
        else if (value == "left" || value == "flex-start" || value == "start" || value == "inline-start")
            justify = 2;
        else if (value == "right" || value == "flex-end" || value == "end" || value == "inline-end")
            justify = 3;
        setJustifyItems(justify);
        break;
    }
    case BaseProperty::LineHeight:
        setLineHeight(node.value<std::string>());
        break;
    case BaseProperty::Margin:
        applyMarginShorthand(node.value<std::string>());
        break;
    case BaseProperty::MarginEdge:
        // Drops the seven characters of "margin-", so "margin-top" reaches applyMargin as "top",
        // the same form the shorthand uses.
        applyMargin(tag.substr(7), node.value<std::string>());
        break;
    case BaseProperty::Padding:
        applyPaddingShorthand(node.value<std::string>());
        break;
    case BaseProperty::PaddingTop:
        setPaddingTop(lengthOf(node));
        break;
    case BaseProperty::PaddingRight:
        setPaddingRight(lengthOf(node));
        break;
    case BaseProperty::PaddingBottom:
        setPaddingBottom(lengthOf(node));
        break;
    case BaseProperty::PaddingLeft:
        setPaddingLeft(lengthOf(node));
        break;
    case BaseProperty::Layout:
        applyLayoutProperty(property);
        // Hands over the pointer and not the reference, because the layout's own applyStyle takes
        // the node as a pointer.
        break;
    case BaseProperty::Anchors:
        applyAnchorProperty(node);
        break;
    case BaseProperty::Events: {
        // Names not in the table are skipped without an error. Listeners are only set here, so
        // applying a style with fewer names does not remove those set earlier.
        for (const std::string& word : stdext::split(node.value<std::string>(), " ")) {
            if (const auto it = eventListenerNames.find(word); it != eventListenerNames.end())
                setEventListener(it->second);
        }
        break;
    }
    case BaseProperty::None:
        break;
    }
}

// Reads width and colour from the pieces in whatever order they come and drops the line style. For
// "1px solid red" the width becomes 1, "solid" is skipped and the colour is red. Both values are
// collected before any setter runs, so a border that throws changes nothing.
void UIWidget::applyBorderShorthand(const ZBMLNode& node)
{
    // Kept in a local because the pieces are views of it and it is walked a second time below.
    const std::string value = node.value<std::string>();
    const ShorthandPieces pieces = shorthandPiecesOf(value);
    // Only a lone "none" or "hidden" removes the border. Next to other pieces the same word is
    // just a line style, so "none 2px red" still sets a width of 2 and the colour red.
    if (pieces.count == 1 && (isWordIgnoringCase(pieces.first[0], "none") || isWordIgnoringCase(pieces.first[0], "hidden"))) {
        setBorderWidth(0);
        setBorderColor(Color::transparent);
        return;
    }
    std::optional<Color> color;
    std::optional<int> width;
    forEachPiece(value, true, [&color, &width](std::string_view piece) {
        const std::string word = lowered(std::string(piece));
        // Style words go first, so they never reach the colour or width tests.
        if (std::find(kBorderStyleWords.begin(), kBorderStyleWords.end(), word) != kBorderStyleWords.end())
            return;
        // The colour is tried before the width because a colour such as "#112233" contains digits
        // and would otherwise pass the digit test for a width. The first piece that reads as a
        // colour is kept.
        if (!color) {
            color = Color::tryFromText(word);
            if (color)
                return;
        }
        // The first width is kept as well. Thin, medium and thick stand for 1, 2 and 3; otherwise
        // a digit anywhere in the word sends it to lengthOf. A word without digits is ignored.
        if (!width) {
            if (word == "thin")
                width = 1;
            else if (word == "medium")
                width = 2;
            else if (word == "thick")
                width = 3;
            else if (word.find_first_of("0123456789") != std::string::npos)
                width = lengthOf(word);
        }
    });
    // An empty border value ends here too, since it yields neither of the two.
    if (!width || !color)
        throw ZBMLException(node, "border param must include width and color");
    setBorderWidth(*width);
    setBorderColor(*color);
}

// Sets one margin edge, given by its bare name, to a length or to automatic. For an automatic
// margin the length is set to 0 first and the auto call comes last, so no old length remains and
// the auto state is the final one written. An edge name outside the four changes nothing.
void UIWidget::applyMargin(std::string_view edge, std::string_view value)
{
    const bool automatic = isAutoValue(value);
    if (edge == "top")
        automatic ? (setMarginTop(0), setMarginTopAuto()) : setMarginTop(lengthOf(value));
    else if (edge == "bottom")
        automatic ? (setMarginBottom(0), setMarginBottomAuto()) : setMarginBottom(lengthOf(value));
    else if (edge == "right")
        automatic ? (setMarginRight(0), setMarginRightAuto()) : setMarginRight(lengthOf(value));
    else if (edge == "left")
        automatic ? (setMarginLeft(0), setMarginLeftAuto()) : setMarginLeft(lengthOf(value));
}

// Spreads one to four pieces over the edges and sends each through applyMargin, so "auto" works
// for single edges: "0 auto" gives top and bottom 0 and makes right and left automatic.
void UIWidget::applyMarginShorthand(std::string_view value)
{
    const ShorthandPieces pieces = shorthandPiecesOf(value);
    const auto& piece = pieces.first;
    // Top, right, bottom, left by the count of pieces, as CSS has them.
    std::array<std::string_view, 4> edges;
    switch (pieces.count) {
    // A value that is empty or only blanks leaves all margins as they are.
    case 0:
        return;
    case 1:
        edges = {piece[0], piece[0], piece[0], piece[0]};
        break;
    case 2:
        // For "4 8" top and bottom are 4, right and left are 8.
        edges = {piece[0], piece[1], piece[0], piece[1]};
        break;
    case 3:
        // For "1 2 3" top is 1, right 2, bottom 3, and left repeats the 2 of the right edge.
        edges = {piece[0], piece[1], piece[2], piece[1]};
        break;
    default:
        // Four pieces are in edge order already. With more than four, the first four count and the
        // rest is ignored.
        edges = piece;
        break;
    }
    // The calls run top, bottom, right, left while the array is in CSS order, hence the indices 0,
    // 2, 1, 3.
    applyMargin("top", edges[0]);
    applyMargin("bottom", edges[2]);
    applyMargin("right", edges[1]);
    applyMargin("left", edges[3]);
}

// Spreads the pieces by the same CSS pattern as the margin shorthand, but each goes straight to
// lengthOf, so there is no automatic padding. All edges are handed to one setPadding call.
void UIWidget::applyPaddingShorthand(std::string_view value)
{
    // The runs between blanks as they are, untrimmed.
    const ShorthandPieces pieces = shorthandPiecesOf(value, false);
    const auto& piece = pieces.first;
    switch (pieces.count) {
    case 4:
        setPadding(lengthOf(piece[0]), lengthOf(piece[1]), lengthOf(piece[2]), lengthOf(piece[3]));
        break;
    case 3:
        // For "1 2 3" the arguments are 1, 2, 3, 2: the last edge repeats the second piece.
        setPadding(lengthOf(piece[0]), lengthOf(piece[1]), lengthOf(piece[2]), lengthOf(piece[1]));
        break;
    case 2:
        setPadding(lengthOf(piece[0]), lengthOf(piece[1]), lengthOf(piece[0]), lengthOf(piece[1]));
        break;
    case 1:
        setPadding(lengthOf(piece[0]));
        break;
    // No pieces, or more than four, leave the padding unchanged; the margin shorthand instead uses
    // the first four of a longer list.
    default:
        break;
    }
}

// Splits an offset such as "50%" into number and unit and stores it for the edge. "-10px" gives
// -10 in pixels, "2em" gives 2 in Em, and a bare "10" counts as pixels.
void UIWidget::applyPositionOffset(std::string_view edge, std::string value)
{
    stdext::trim(value);
    value = lowered(value);
    // The last branch needs no test, because only the tags top, bottom, left and right lead here.
    const Fw::AnchorEdge anchorEdge =
        edge == "top" ? Fw::AnchorTop : edge == "bottom" ? Fw::AnchorBottom : edge == "left" ? Fw::AnchorLeft : Fw::AnchorRight;
    CssLength::Unit unit = CssLength::Pixels;
    // A view into value, so value must not be changed from here on. Trimming and lowering are done
    // above for that reason, and they also let "10PX" match its suffix.
    std::string_view number = value;
    if (value == "auto") {
        unit = CssLength::Auto;
    } else if (value.size() >= 2 && value.ends_with("px")) {
        number.remove_suffix(2);
    } else if (value.size() >= 2 && value.ends_with("em")) {
        unit = CssLength::Em;
        number.remove_suffix(2);
    } else if (value.ends_with('%')) {
        unit = CssLength::Percent;
        number.remove_suffix(1);
    }
    // For auto the view still holds the word itself, so 0 is passed in place of reading it as a
    // number.
    setCssOffset(anchorEdge, unit, unit == CssLength::Auto ? 0 : lengthOf(number));
}

// Creates the layout when a type is named, then passes the node to the layout in place. Without a
// type the current layout is kept and only its properties are applied.
void UIWidget::applyLayoutProperty(const ZBMLNodePtr& property)
{
    const ZBMLNode& node = *property;
    std::string type = node.value<std::string>();
    // The type may be the value of the node itself or of a "type" child; the node's own value wins
    // when both are given.
    if (type.empty())
        type = node.valueAt<std::string>("type", "");
    if (!type.empty()) {
        // The type words are compared as written. An unknown one throws before setLayout, so the
        // widget keeps the layout it had.
        UILayoutPtr layout;
        if (type == "horizontalBox")
            layout = UIHorizontalLayout::create(self());
        else if (type == "verticalBox")
            layout = UIVerticalLayout::create(self());
        else if (type == "grid")
            layout = UIGridLayout::create(self());
        else if (type == "anchor")
            layout = UIAnchorLayout::create(self());
        else
            throw ZBMLException(node, "cannot determine layout type");
        setLayout(layout);
    }
    // Runs after setLayout, so the children configure the new layout and not the one it replaced.
    // A widget without a layout ignores them.
    if (node.hasChildren() && m_layout)
        m_layout->applyStyle(property);
}

// Reads one "anchors." property, whose tag names the edge of this widget and whose value names the
// target. Four forms are handled in turn: fill, centerIn, "none" to remove an anchor, and
// "target.edge" to add one.
void UIWidget::applyAnchorProperty(const ZBMLNode& node)
{
    if (!m_parent) {
        // Without a parent there is nothing to anchor in. That is an error on the first
        // application, while a later one, such as for a widget since taken out of its parent,
        // skips the anchor and lets the pass go on.
        if (hasFlag(FlagFirstOnStyle))
            throw ZBMLException(node, "cannot create anchor, there is no parent widget!");
        return;
    }
    const UIAnchorLayoutPtr layout = getAnchoredLayout();
    if (!layout)
        throw ZBMLException(node, "cannot create anchor, the parent widget doesn't use anchor layout!");

    // Eight is the length of "anchors.", so "anchors.top" leaves "top".
    const std::string edgeName(node.tag().substr(8));
    const std::string value = node.value<std::string>();
    // Fill and centerIn are not edges: parseAnchorEdge would turn them into AnchorNone, so they
    // are handled before it. Their whole value is the target, with no edge part.
    if (edgeName == "fill") {
        fill(value);
        return;
    }
    if (edgeName == "centerIn") {
        centerIn(value);
        return;
    }
    const Fw::AnchorEdge anchoredEdge = Fw::parseAnchorEdge(edgeName);
    // Tested before the split, since "none" has no dot and would be refused as an invalid
    // description.
    if (value == "none") {
        removeAnchor(anchoredEdge);
        return;
    }
    // "parent.bottom" gives "parent" and "bottom". The value must split into exactly two parts, so
    // a target name that contains a dot itself is refused.
    const std::vector<std::string> parts = stdext::split(value, ".");
    if (parts.size() != 2)
        throw ZBMLException(node, "invalid anchor description");
    if (anchoredEdge == Fw::AnchorNone)
        throw ZBMLException(node, "invalid anchor edge");
    const Fw::AnchorEdge hookedEdge = Fw::parseAnchorEdge(parts[1]);
    if (hookedEdge == Fw::AnchorNone)
        throw ZBMLException(node, "invalid anchor target edge");
    // The target is passed on as a name, so this method does not check that such a widget exists.
    // For "anchors.top: parent.bottom" the call gets AnchorTop, "parent" and AnchorBottom.
    addAnchor(anchoredEdge, parts[0], hookedEdge);
}
