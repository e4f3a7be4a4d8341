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

#include <array>
#include <unordered_map>

using namespace std::string_view_literals;

namespace {

std::string lowered(std::string text)
{
    stdext::tolower(text);
    return text;
}

bool isAutoValue(std::string text)
{
    stdext::trim(text);
    return lowered(std::move(text)) == "auto";
}

int lengthOf(std::string_view text)
{
    return static_cast<int>(std::clamp<int64_t>(stdext::stringToRoundedInt(text), INT32_MIN, INT32_MAX));
}

int lengthOf(const ZBMLNode& node)
{
    return lengthOf(node.value<std::string>());
}

// The pieces of a shorthand, trimmed, empty ones dropped.
std::vector<std::string> piecesOf(const std::string& value)
{
    std::vector<std::string> pieces = stdext::split(value, " ");
    for (std::string& piece : pieces)
        stdext::trim(piece);
    std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
    return pieces;
}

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

constexpr std::array<std::string_view, 10> kBorderStyleWords = {
    "solid", "dashed", "dotted", "double", "groove", "ridge", "inset", "outset", "hidden", "none"};

} // namespace

void UIWidget::parseBaseStyle(const ZBMLNodePtr& styleNode)
{
    // The visible children, without a copy of the list.
    const std::vector<ZBMLNodePtr>& properties = styleNode->childList();

    // Lua fields: "@" functions on the first application only, "&" values
    // on every one.
    for (const ZBMLNodePtr& node : properties) {
        if (node->isNull())
            continue;
        const std::string& tag = node->tag();
        if (tag.size() > 1 && tag[0] == '@') {
            if (!hasFlag(FlagFirstOnStyle))
                continue;
            g_lua.loadFunction(node->value<std::string>(), styleChunkName(*node));
            const std::string field = tag.substr(1);
            setField(field);
            // The handler is there now, whatever an earlier event found.
            markLuaFieldPresent(field);
        } else if (tag.size() > 1 && tag[0] == '&') {
            std::string value = node->value<std::string>();
            stdext::trim(value);
            if (value.starts_with('#'))
                g_lua.pushString(value);
            else
                g_lua.evaluateExpression(value, styleChunkName(*node));
            setField(tag.substr(1));
        }
    }

    for (const ZBMLNodePtr& node : properties) {
        if (!node->isNull())
            applyBaseProperty(*node);
    }
}

void UIWidget::applyBaseProperty(const ZBMLNode& node)
{
    const std::string& tag = node.tag();
    if (tag.empty() || tag[0] == '$' || tag[0] == '@' || tag[0] == '&' || tag == "id"sv)
        return;

    if (tag == "background-draw-order"sv)
        setBackgroundDrawOrder(node.value<int>());
    else if (tag == "border-draw-order"sv)
        setBorderDrawOrder(node.value<int>());
    else if (tag == "icon-draw-order"sv)
        setIconDrawOrder(node.value<int>());
    else if (tag == "image-draw-order"sv)
        setImageDrawOrder(node.value<int>());
    else if (tag == "text-draw-order"sv)
        setTextDrawOrder(node.value<int>());
    else if (tag == "color"sv)
        setColor(node.value<Color>());
    else if (tag == "shader"sv)
        setShader(node.value<std::string>());
    else if (tag == "x"sv)
        setX(node.value<int>());
    else if (tag == "y"sv)
        setY(node.value<int>());
    else if (tag == "pos"sv)
        setPosition(node.value<Point>());
    else if (tag == "width"sv)
        setWidth(node.value<std::string>());
    else if (tag == "height"sv)
        setHeight(node.value<std::string>());
    else if (tag == "min-width"sv)
        setMinWidth(lengthOf(node));
    else if (tag == "max-width"sv)
        setMaxWidth(lengthOf(node));
    else if (tag == "min-height"sv)
        setMinHeight(lengthOf(node));
    else if (tag == "max-height"sv)
        setMaxHeight(lengthOf(node));
    else if (tag == "rect"sv)
        setRect(node.value<Rect>());
    else if (tag == "size"sv) {
        // NOTE: an HTML widget's size comes from its CSS box; the pass goes
        // on with the next property.
        if (!m_htmlNode)
            setSize(node.value<Size>());
    } else if (tag == "fixed-size"sv)
        setFixedSize(node.value<bool>());
    else if (tag == "min-size"sv)
        setMinSize(node.value<Size>());
    else if (tag == "max-size"sv)
        setMaxSize(node.value<Size>());
    else if (tag == "opacity"sv)
        setOpacity(node.value<float>());
    else if (tag == "rotation"sv)
        setRotation(node.value<float>());
    else if (tag == "background"sv || tag == "background-color"sv)
        setBackgroundColor(node.value<Color>());
    else if (tag == "background-offset-x"sv)
        setBackgroundOffsetX(node.value<int>());
    else if (tag == "background-offset-y"sv)
        setBackgroundOffsetY(node.value<int>());
    else if (tag == "background-offset"sv)
        setBackgroundOffset(node.value<Point>());
    else if (tag == "background-width"sv)
        setBackgroundWidth(node.value<int>());
    else if (tag == "background-height"sv)
        setBackgroundHeight(node.value<int>());
    else if (tag == "background-size"sv)
        setBackgroundSize(node.value<Size>());
    else if (tag == "background-rect"sv)
        setBackgroundRect(node.value<Rect>());
    else if (tag == "icon"sv || tag == "icon-source"sv)
        setIcon(stdext::resolvePath(node.value<std::string>(), node.source()));
    else if (tag == "icon-color"sv)
        setIconColor(node.value<Color>());
    else if (tag == "icon-offset-x"sv)
        setIconOffsetX(node.value<int>());
    else if (tag == "icon-offset-y"sv)
        setIconOffsetY(node.value<int>());
    else if (tag == "icon-offset"sv)
        setIconOffset(node.value<Point>());
    else if (tag == "icon-width"sv)
        setIconWidth(node.value<int>());
    else if (tag == "icon-height"sv)
        setIconHeight(node.value<int>());
    else if (tag == "icon-size"sv)
        setIconSize(node.value<Size>());
    else if (tag == "icon-rect"sv)
        setIconRect(node.value<Rect>());
    else if (tag == "icon-clip"sv)
        setIconClip(node.value<Rect>());
    else if (tag == "icon-align"sv)
        setIconAlign(Fw::parseAlignment(node.value<std::string>()));
    else if (tag == "enabled"sv)
        setEnabled(node.value<bool>());
    else if (tag == "visible"sv)
        setVisible(node.value<bool>());
    else if (tag == "visibility"sv)
        setVisible(node.value<std::string>() == "visible");
    else if (tag == "click-sound"sv)
        setClickSound(node.value<int>());
    else if (tag == "display-sound"sv)
        addSound(2, node.value<int>());
    else if (tag == "checked"sv)
        setChecked(node.value<bool>());
    else if (tag == "draggable"sv)
        setDraggable(node.value<bool>());
    else if (tag == "on"sv)
        setOn(node.value<bool>());
    else if (tag == "focusable"sv)
        setFocusable(node.value<bool>());
    else if (tag == "auto-focus"sv)
        setAutoFocusPolicy(Fw::parseAutoFocusPolicy(node.value<std::string>()));
    else if (tag == "phantom"sv)
        setPhantom(node.value<bool>());
    else if (tag == "pointer-events"sv)
        setPhantom(node.value<std::string>() == "none");
    else if (tag == "clipping"sv)
        setClipping(node.value<bool>());
    else if (tag == "border"sv)
        applyBorderShorthand(node);
    else if (tag == "border-width"sv)
        setBorderWidth(lengthOf(node));
    else if (tag == "border-width-top"sv || tag == "border-top-width"sv)
        setBorderWidthTop(lengthOf(node));
    else if (tag == "border-width-right"sv || tag == "border-right-width"sv)
        setBorderWidthRight(lengthOf(node));
    else if (tag == "border-width-bottom"sv || tag == "border-bottom-width"sv)
        setBorderWidthBottom(lengthOf(node));
    else if (tag == "border-width-left"sv || tag == "border-left-width"sv)
        setBorderWidthLeft(lengthOf(node));
    else if (tag == "border-color"sv)
        setBorderColor(node.value<Color>());
    else if (tag == "border-color-top"sv)
        setBorderColorTop(node.value<Color>());
    else if (tag == "border-color-right"sv)
        setBorderColorRight(node.value<Color>());
    else if (tag == "border-color-bottom"sv)
        setBorderColorBottom(node.value<Color>());
    else if (tag == "border-color-left"sv)
        setBorderColorLeft(node.value<Color>());
    else if (tag == "top"sv || tag == "bottom"sv || tag == "left"sv || tag == "right"sv)
        applyPositionOffset(tag, node.value<std::string>());
    else if (tag == "display"sv) {
        const std::string value = lowered(node.value<std::string>());
        const auto it = displayWords().find(value);
        if (it == displayWords().end())
            throw ZBMLException(node, fmt::format("Invalid display value '{}'", value));
        setDisplay(it->second);
    } else if (tag == "flex-direction"sv)
        setFlexDirection(Fw::parseFlexDirection(node.value<std::string>()));
    else if (tag == "flex-wrap"sv)
        setFlexWrap(Fw::parseFlexWrap(node.value<std::string>()));
    else if (tag == "justify-content"sv)
        setJustifyContent(Fw::parseJustifyContent(node.value<std::string>()));
    else if (tag == "align-items"sv)
        setAlignItems(Fw::parseAlignItems(node.value<std::string>()));
    else if (tag == "align-content"sv)
        setAlignContent(Fw::parseAlignContent(node.value<std::string>()));
    else if (tag == "align-self"sv)
        setAlignSelf(Fw::parseAlignSelf(node.value<std::string>()));
    else if (tag == "flex-flow"sv) {
        for (std::string piece : piecesOf(node.value<std::string>())) {
            piece = lowered(piece);
            if (piece == "row" || piece == "row-reverse" || piece == "column" || piece == "column-reverse")
                setFlexDirection(Fw::parseFlexDirection(piece));
            else if (piece == "wrap" || piece == "nowrap" || piece == "wrap-reverse")
                setFlexWrap(Fw::parseFlexWrap(piece));
        }
    } else if (tag == "gap"sv) {
        const int gap = Fw::parseGapLength(node.value<std::string>());
        setGap(gap, gap);
    } else if (tag == "row-gap"sv)
        setRowGap(Fw::parseGapLength(node.value<std::string>()));
    else if (tag == "column-gap"sv)
        setColumnGap(Fw::parseGapLength(node.value<std::string>()));
    else if (tag == "flex"sv)
        setFlex(node.value<std::string>());
    else if (tag == "flex-grow"sv || tag == "flex-shrink"sv) {
        const std::optional<double> whole = stdext::parseWholeFloat(node.value<std::string>());
        const float value = whole ? static_cast<float>(*whole) : node.value<float>();
        tag == "flex-grow"sv ? setFlexGrow(value) : setFlexShrink(value);
    } else if (tag == "flex-basis"sv) {
        const FlexBasis basis = Fw::parseFlexBasis(node.value<std::string>());
        setFlexBasis(basis.unit, basis.value);
    } else if (tag == "order"sv) {
        const std::optional<int> whole = stdext::parseWholeInt(node.value<std::string>());
        setFlexOrder(whole ? *whole : node.value<int>());
    } else if (tag == "overflow"sv) {
        const std::string value = lowered(node.value<std::string>());
        const uint8_t overflow = value == "hidden" ? 1 : value == "scroll" ? 2 : value == "auto" ? 3 : value == "clip" ? 4 : 0;
        setOverflow(overflow);
        setClipping(overflow == 1 || overflow == 2 || overflow == 4);
    } else if (tag == "position"sv) {
        const std::string value = lowered(node.value<std::string>());
        setPositionType(value == "absolute" ? 1 : value == "relative" ? 2 : 0);
    } else if (tag == "float"sv) {
        const std::string value = lowered(node.value<std::string>());
        setCssFloat(value == "left" ? 1 : value == "right" ? 2 : value == "inline-start" ? 3 : value == "inline-end" ? 4 : 0);
    } else if (tag == "justify-items"sv) {
        const std::string value = node.value<std::string>();
        uint8_t justify = 0;
        if (value == "center")
            justify = 1;
        else if (value == "left" || value == "flex-start" || value == "start" || value == "inline-start")
            justify = 2;
        else if (value == "right" || value == "flex-end" || value == "end" || value == "inline-end")
            justify = 3;
        setJustifyItems(justify);
    } else if (tag == "line-height"sv)
        setLineHeight(node.value<std::string>());
    else if (tag == "margin"sv)
        applyMarginShorthand(node.value<std::string>());
    else if (tag == "margin-top"sv || tag == "margin-right"sv || tag == "margin-bottom"sv || tag == "margin-left"sv)
        applyMargin(tag.substr(7), node.value<std::string>());
    else if (tag == "padding"sv)
        applyPaddingShorthand(node.value<std::string>());
    else if (tag == "padding-top"sv)
        setPaddingTop(lengthOf(node));
    else if (tag == "padding-right"sv)
        setPaddingRight(lengthOf(node));
    else if (tag == "padding-bottom"sv)
        setPaddingBottom(lengthOf(node));
    else if (tag == "padding-left"sv)
        setPaddingLeft(lengthOf(node));
    else if (tag == "layout"sv)
        applyLayoutProperty(node);
    else if (tag.starts_with("anchors."))
        applyAnchorProperty(node);
    else if (tag == "events"sv) {
        for (const std::string& word : stdext::split(node.value<std::string>(), " ")) {
            if (const auto it = eventListenerNames.find(word); it != eventListenerNames.end())
                setEventListener(it->second);
        }
    }
}

void UIWidget::applyBorderShorthand(const ZBMLNode& node)
{
    const std::vector<std::string> pieces = piecesOf(node.value<std::string>());
    if (pieces.size() == 1 && (lowered(pieces[0]) == "none" || lowered(pieces[0]) == "hidden")) {
        setBorderWidth(0);
        setBorderColor(Color::transparent);
        return;
    }
    std::optional<Color> color;
    std::optional<int> width;
    for (const std::string& piece : pieces) {
        const std::string word = lowered(piece);
        if (std::find(kBorderStyleWords.begin(), kBorderStyleWords.end(), word) != kBorderStyleWords.end())
            continue;
        if (!color) {
            color = Color::tryFromText(word);
            if (color)
                continue;
        }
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
    }
    if (!width || !color)
        throw ZBMLException(node, "border param must include width and color");
    setBorderWidth(*width);
    setBorderColor(*color);
}

void UIWidget::applyMargin(std::string_view edge, const std::string& value)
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

void UIWidget::applyMarginShorthand(const std::string& value)
{
    const std::vector<std::string> pieces = piecesOf(value);
    if (pieces.empty())
        return;
    // Top, right, bottom, left by the count of pieces, as CSS has them.
    std::array<std::string, 4> edges;
    switch (pieces.size()) {
    case 1:
        edges = {pieces[0], pieces[0], pieces[0], pieces[0]};
        break;
    case 2:
        edges = {pieces[0], pieces[1], pieces[0], pieces[1]};
        break;
    case 3:
        edges = {pieces[0], pieces[1], pieces[2], pieces[1]};
        break;
    default:
        edges = {pieces[0], pieces[1], pieces[2], pieces[3]};
        break;
    }
    applyMargin("top", edges[0]);
    applyMargin("bottom", edges[2]);
    applyMargin("right", edges[1]);
    applyMargin("left", edges[3]);
}

void UIWidget::applyPaddingShorthand(const std::string& value)
{
    const std::vector<std::string> pieces = stdext::split(value, " ");
    switch (pieces.size()) {
    case 4:
        setPadding(lengthOf(pieces[0]), lengthOf(pieces[1]), lengthOf(pieces[2]), lengthOf(pieces[3]));
        break;
    case 3:
        setPadding(lengthOf(pieces[0]), lengthOf(pieces[1]), lengthOf(pieces[2]), lengthOf(pieces[1]));
        break;
    case 2:
        setPadding(lengthOf(pieces[0]), lengthOf(pieces[1]), lengthOf(pieces[0]), lengthOf(pieces[1]));
        break;
    case 1:
        setPadding(lengthOf(pieces[0]));
        break;
    default:
        break;
    }
}

void UIWidget::applyPositionOffset(std::string_view edge, std::string value)
{
    stdext::trim(value);
    value = lowered(value);
    const Fw::AnchorEdge anchorEdge =
        edge == "top" ? Fw::AnchorTop : edge == "bottom" ? Fw::AnchorBottom : edge == "left" ? Fw::AnchorLeft : Fw::AnchorRight;
    CssLength::Unit unit = CssLength::Pixels;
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
    setCssOffset(anchorEdge, unit, unit == CssLength::Auto ? 0 : lengthOf(number));
}

void UIWidget::applyLayoutProperty(const ZBMLNode& node)
{
    std::string type = node.value<std::string>();
    if (type.empty())
        type = node.valueAt<std::string>("type", "");
    if (!type.empty()) {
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
    if (node.hasChildren() && m_layout)
        m_layout->applyStyle(std::const_pointer_cast<ZBMLNode>(node.shared_from_this()));
}

void UIWidget::applyAnchorProperty(const ZBMLNode& node)
{
    if (!m_parent) {
        if (hasFlag(FlagFirstOnStyle))
            throw ZBMLException(node, "cannot create anchor, there is no parent widget!");
        return;
    }
    const UIAnchorLayoutPtr layout = getAnchoredLayout();
    if (!layout)
        throw ZBMLException(node, "cannot create anchor, the parent widget doesn't use anchor layout!");

    const std::string edgeName = node.tag().substr(8);
    const std::string value = node.value<std::string>();
    if (edgeName == "fill") {
        fill(value);
        return;
    }
    if (edgeName == "centerIn") {
        centerIn(value);
        return;
    }
    const Fw::AnchorEdge anchoredEdge = Fw::parseAnchorEdge(edgeName);
    if (value == "none") {
        removeAnchor(anchoredEdge);
        return;
    }
    const std::vector<std::string> parts = stdext::split(value, ".");
    if (parts.size() != 2)
        throw ZBMLException(node, "invalid anchor description");
    if (anchoredEdge == Fw::AnchorNone)
        throw ZBMLException(node, "invalid anchor edge");
    const Fw::AnchorEdge hookedEdge = Fw::parseAnchorEdge(parts[1]);
    if (hookedEdge == Fw::AnchorNone)
        throw ZBMLException(node, "invalid anchor target edge");
    addAnchor(anchoredEdge, parts[0], hookedEdge);
}
