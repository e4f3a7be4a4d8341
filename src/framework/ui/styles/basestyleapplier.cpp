// The base style properties: each child of a style node is one property,
// applied through the widget's setter for it. A value that does not read
// throws, which ends the pass; applyStyle reports it.
//
// A style that many widgets apply keeps its values read (ResolvedStyle);
// every other node is read here, property by property, with the same
// reader (readBaseStyleValue), so that both ways call the same setters.

#include <framework/ui/widget/uiwidget.h>

#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/layouts/uiboxlayout.h>
#include <framework/ui/layouts/uigridlayout.h>
#include <framework/ui/styles/basestylevalues.h>
#include <framework/ui/styles/resolvedstyle.h>
#include <framework/ui/styles/stylechunkname.h>
#include <framework/ui/text/eventlistenernames.h>
#include <framework/ui/uitranslator.h>

#include <framework/core/path.h>
#include <framework/core/string.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/zbmlexception.h>
#include <framework/resources/zbmlnode.h>

void UIWidget::parseBaseStyle(const ZBMLNodePtr& styleNode, const ResolvedStyle* resolved)
{
    if (!resolved || resolved->hasScriptFields())
        applyStyleFields(*styleNode);

    if (!resolved) {
        // The visible children, without a copy of the list.
        for (const ZBMLNodePtr& node : styleNode->childList()) {
            if (!node->isNull())
                applyBaseProperty(node);
        }
        return;
    }
    for (const ResolvedStyle::Property& property : resolved->properties()) {
        if (property.use == ResolvedStyle::Use::Value)
            applyBaseStyleValue(property.value);
        else if (property.use == ResolvedStyle::Use::Node)
            applyBaseProperty(property.node);
    }
}

// Lua fields: "@" functions on the first application only, "&" values on
// every one.
void UIWidget::applyStyleFields(const ZBMLNode& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode.childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        if (tag.size() > 1 && tag[0] == '@') {
            if (!hasFlag(FlagFirstOnStyle))
                continue;
            g_lua.loadFunction(node->value<std::string>(), styleChunkName(*node));
            const std::string field(tag.substr(1));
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
}

void UIWidget::applyBaseProperty(const ZBMLNodePtr& property)
{
    const ZBMLNode& node = *property;
    const std::string_view tag = node.tag();
    if (tag.empty() || tag[0] == '$' || tag[0] == '@' || tag[0] == '&' || tag == "id")
        return;

    const BaseProperty kind = basePropertyOf(tag);
    if (const std::optional<BaseStyleValue> value = readBaseStyleValue(kind, node)) {
        applyBaseStyleValue(*value);
        return;
    }
    switch (kind) {
    case BaseProperty::Shader: setShader(node.value<std::string>()); break;
    case BaseProperty::Width: setWidth(node.value<std::string>()); break;
    case BaseProperty::Height: setHeight(node.value<std::string>()); break;
    case BaseProperty::Icon: setIcon(stdext::resolvePath(node.value<std::string>(), node.source())); break;
    case BaseProperty::FlexFlow: {
        basestyletext::forEachPiece(node.value<std::string>(), true, [this](std::string_view text) {
            const std::string piece = basestyletext::lowered(text);
            if (piece == "row" || piece == "row-reverse" || piece == "column" || piece == "column-reverse")
                setFlexDirection(Fw::parseFlexDirection(piece));
            else if (piece == "wrap" || piece == "nowrap" || piece == "wrap-reverse")
                setFlexWrap(Fw::parseFlexWrap(piece));
        });
        break;
    }
    case BaseProperty::Flex: setFlex(node.value<std::string>()); break;
    case BaseProperty::FlexBasis: {
        const FlexBasis basis = Fw::parseFlexBasis(node.value<std::string>());
        setFlexBasis(basis.unit, basis.value);
        break;
    }
    case BaseProperty::LineHeight: setLineHeight(node.value<std::string>()); break;
    case BaseProperty::Layout: applyLayoutProperty(property); break;
    case BaseProperty::Anchors: applyAnchorProperty(node); break;
    case BaseProperty::Events: {
        for (const std::string& word : stdext::split(node.value<std::string>(), " ")) {
            if (const auto it = eventListenerNames.find(word); it != eventListenerNames.end())
                setEventListener(it->second);
        }
        break;
    }
    default: break;
    }
}

void UIWidget::applyBaseStyleValue(const BaseStyleValue& value)
{
    switch (value.property) {
    case BaseProperty::BackgroundDrawOrder: setBackgroundDrawOrder(value.numbers[0]); break;
    case BaseProperty::BorderDrawOrder: setBorderDrawOrder(value.numbers[0]); break;
    case BaseProperty::IconDrawOrder: setIconDrawOrder(value.numbers[0]); break;
    case BaseProperty::ImageDrawOrder: setImageDrawOrder(value.numbers[0]); break;
    case BaseProperty::TextDrawOrder: setTextDrawOrder(value.numbers[0]); break;
    case BaseProperty::Color: setColor(value.color); break;
    case BaseProperty::X: setX(value.numbers[0]); break;
    case BaseProperty::Y: setY(value.numbers[0]); break;
    case BaseProperty::Pos: setPosition(value.point()); break;
    case BaseProperty::MinWidth: setMinWidth(value.numbers[0]); break;
    case BaseProperty::MaxWidth: setMaxWidth(value.numbers[0]); break;
    case BaseProperty::MinHeight: setMinHeight(value.numbers[0]); break;
    case BaseProperty::MaxHeight: setMaxHeight(value.numbers[0]); break;
    case BaseProperty::Rect: setRect(value.rect()); break;
    case BaseProperty::Size:
        // NOTE: an HTML widget's size comes from its CSS box; the pass goes
        // on with the next property.
        if (!m_htmlNode)
            setSize(value.size());
        break;
    case BaseProperty::FixedSize: setFixedSize(value.numbers[0] != 0); break;
    case BaseProperty::MinSize: setMinSize(value.size()); break;
    case BaseProperty::MaxSize: setMaxSize(value.size()); break;
    case BaseProperty::Opacity: setOpacity(value.real); break;
    case BaseProperty::Rotation: setRotation(value.real); break;
    case BaseProperty::Background: setBackgroundColor(value.color); break;
    case BaseProperty::BackgroundOffsetX: setBackgroundOffsetX(value.numbers[0]); break;
    case BaseProperty::BackgroundOffsetY: setBackgroundOffsetY(value.numbers[0]); break;
    case BaseProperty::BackgroundOffset: setBackgroundOffset(value.point()); break;
    case BaseProperty::BackgroundWidth: setBackgroundWidth(value.numbers[0]); break;
    case BaseProperty::BackgroundHeight: setBackgroundHeight(value.numbers[0]); break;
    case BaseProperty::BackgroundSize: setBackgroundSize(value.size()); break;
    case BaseProperty::BackgroundRect: setBackgroundRect(value.rect()); break;
    case BaseProperty::IconColor: setIconColor(value.color); break;
    case BaseProperty::IconOffsetX: setIconOffsetX(value.numbers[0]); break;
    case BaseProperty::IconOffsetY: setIconOffsetY(value.numbers[0]); break;
    case BaseProperty::IconOffset: setIconOffset(value.point()); break;
    case BaseProperty::IconWidth: setIconWidth(value.numbers[0]); break;
    case BaseProperty::IconHeight: setIconHeight(value.numbers[0]); break;
    case BaseProperty::IconSize: setIconSize(value.size()); break;
    case BaseProperty::IconRect: setIconRect(value.rect()); break;
    case BaseProperty::IconClip: setIconClip(value.rect()); break;
    case BaseProperty::IconAlign: setIconAlign(static_cast<Fw::AlignmentFlag>(value.numbers[0])); break;
    case BaseProperty::Enabled: setEnabled(value.numbers[0] != 0); break;
    case BaseProperty::Visible:
    case BaseProperty::Visibility: setVisible(value.numbers[0] != 0); break;
    case BaseProperty::ClickSound: setClickSound(value.numbers[0]); break;
    case BaseProperty::DisplaySound: addSound(2, value.numbers[0]); break;
    case BaseProperty::Checked: setChecked(value.numbers[0] != 0); break;
    case BaseProperty::Draggable: setDraggable(value.numbers[0] != 0); break;
    case BaseProperty::On: setOn(value.numbers[0] != 0); break;
    case BaseProperty::Focusable: setFocusable(value.numbers[0] != 0); break;
    case BaseProperty::AutoFocus: setAutoFocusPolicy(static_cast<Fw::AutoFocusPolicy>(value.numbers[0])); break;
    case BaseProperty::Phantom:
    case BaseProperty::PointerEvents: setPhantom(value.numbers[0] != 0); break;
    case BaseProperty::Clipping: setClipping(value.numbers[0] != 0); break;
    case BaseProperty::Border:
        setBorderWidth(value.numbers[0]);
        setBorderColor(value.color);
        break;
    case BaseProperty::BorderWidth: setBorderWidth(value.numbers[0]); break;
    case BaseProperty::BorderWidthTop: setBorderWidthTop(value.numbers[0]); break;
    case BaseProperty::BorderWidthRight: setBorderWidthRight(value.numbers[0]); break;
    case BaseProperty::BorderWidthBottom: setBorderWidthBottom(value.numbers[0]); break;
    case BaseProperty::BorderWidthLeft: setBorderWidthLeft(value.numbers[0]); break;
    case BaseProperty::BorderColor: setBorderColor(value.color); break;
    case BaseProperty::BorderColorTop: setBorderColorTop(value.color); break;
    case BaseProperty::BorderColorRight: setBorderColorRight(value.color); break;
    case BaseProperty::BorderColorBottom: setBorderColorBottom(value.color); break;
    case BaseProperty::BorderColorLeft: setBorderColorLeft(value.color); break;
    case BaseProperty::PositionOffset:
        setCssOffset(static_cast<Fw::AnchorEdge>(value.numbers[0]), static_cast<CssLength::Unit>(value.numbers[1]), value.numbers[2]);
        break;
    case BaseProperty::Display: setDisplay(static_cast<DisplayType>(value.numbers[0])); break;
    case BaseProperty::FlexDirection: setFlexDirection(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::FlexWrap: setFlexWrap(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::JustifyContent: setJustifyContent(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::AlignItems: setAlignItems(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::AlignContent: setAlignContent(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::AlignSelf: setAlignSelf(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::Gap: setGap(value.numbers[0], value.numbers[0]); break;
    case BaseProperty::RowGap: setRowGap(value.numbers[0]); break;
    case BaseProperty::ColumnGap: setColumnGap(value.numbers[0]); break;
    case BaseProperty::FlexGrow: setFlexGrow(value.real); break;
    case BaseProperty::FlexShrink: setFlexShrink(value.real); break;
    case BaseProperty::Order: setFlexOrder(value.numbers[0]); break;
    case BaseProperty::Overflow:
        setOverflow(static_cast<uint8_t>(value.numbers[0]));
        setClipping(value.numbers[0] == 1 || value.numbers[0] == 2 || value.numbers[0] == 4);
        break;
    case BaseProperty::Position: setPositionType(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::Float: setCssFloat(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::JustifyItems: setJustifyItems(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::Margin:
        if (value.count == 0)
            break;
        applyMarginEdge(BoxSide::Top, value, 0);
        applyMarginEdge(BoxSide::Bottom, value, 2);
        applyMarginEdge(BoxSide::Right, value, 1);
        applyMarginEdge(BoxSide::Left, value, 3);
        break;
    case BaseProperty::MarginTop: applyMarginEdge(BoxSide::Top, value, 0); break;
    case BaseProperty::MarginRight: applyMarginEdge(BoxSide::Right, value, 0); break;
    case BaseProperty::MarginBottom: applyMarginEdge(BoxSide::Bottom, value, 0); break;
    case BaseProperty::MarginLeft: applyMarginEdge(BoxSide::Left, value, 0); break;
    case BaseProperty::Padding:
        if (value.count >= 1 && value.count <= 4)
            setPadding(value.numbers[0], value.numbers[1], value.numbers[2], value.numbers[3]);
        break;
    case BaseProperty::PaddingTop: setPaddingTop(value.numbers[0]); break;
    case BaseProperty::PaddingRight: setPaddingRight(value.numbers[0]); break;
    case BaseProperty::PaddingBottom: setPaddingBottom(value.numbers[0]); break;
    case BaseProperty::PaddingLeft: setPaddingLeft(value.numbers[0]); break;
    default: break;
    }
}

// The side of the margin from the edge `edge` of the value.
void UIWidget::applyMarginEdge(BoxSide side, const BaseStyleValue& value, size_t edge)
{
    const int length = value.numbers[edge];
    const bool automatic = (value.automaticEdges & (1 << edge)) != 0;
    switch (side) {
    case BoxSide::Top: automatic ? (setMarginTop(0), setMarginTopAuto()) : setMarginTop(length); break;
    case BoxSide::Right: automatic ? (setMarginRight(0), setMarginRightAuto()) : setMarginRight(length); break;
    case BoxSide::Bottom: automatic ? (setMarginBottom(0), setMarginBottomAuto()) : setMarginBottom(length); break;
    case BoxSide::Left: automatic ? (setMarginLeft(0), setMarginLeftAuto()) : setMarginLeft(length); break;
    }
}

void UIWidget::applyLayoutProperty(const ZBMLNodePtr& property)
{
    const ZBMLNode& node = *property;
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
        m_layout->applyStyle(property);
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

    const std::string edgeName(node.tag().substr(8));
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
