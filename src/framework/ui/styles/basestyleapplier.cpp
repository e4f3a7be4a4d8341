// The base style properties: each child of a style node is one property,
// applied through the widget's setter for it. A value that does not read
// throws, which ends the pass; applyStyle reports it.
//
// A style that many widgets apply keeps its values read (ResolvedStyle);
// every other node is read here, property by property, with the same
// reader (readBaseStyleValue), so that both ways call the same setters.

#include "basestyleapplier.h"

#include "resolvedstyle.h"
#include "stylechunkname.h"

#include <framework/ui/html/htmllayout.h>
#include <framework/ui/html/htmlnode.h>
#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/layouts/uiboxlayout.h>
#include <framework/ui/layouts/uigridlayout.h>
#include <framework/ui/text/eventlistenernames.h>
#include <framework/ui/uitranslator.h>
#include <framework/ui/widget/uiwidget.h>

#include <framework/core/path.h>
#include <framework/core/string.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/zbmlexception.h>
#include <framework/resources/zbmlnode.h>

// Applies the Lua fields first and the base properties after them, so a handler given by this
// style is already in its field when the setters run. Without a resolved style, each child is read
// and applied in the node's order. With one, the node itself is walked only if it has script
// fields, and the rest comes from the list of resolved properties.
void BaseStyleApplier::apply(const ZBMLNodePtr& styleNode, const ResolvedStyle* resolved)
{
    if (!resolved || resolved->hasScriptFields())
        applyFields(*styleNode);

    if (!resolved) {
        // The visible children, without a copy of the list.
        for (const ZBMLNodePtr& node : styleNode->childList()) {
            if (!node->isNull())
                applyProperty(node);
        }
        return;
    }
    // A Value entry was read beforehand and goes straight to its setter. A Node entry is read
    // again for each widget, on the same path as an unresolved style. An entry with any other use
    // is passed over.
    for (const ResolvedStyle::Property& property : resolved->properties()) {
        if (property.use == ResolvedStyle::Use::Value)
            applyValue(property.value);
        else if (property.use == ResolvedStyle::Use::Node)
            applyProperty(property.node);
    }
}

// Lua fields: "@" functions on the first application only, "&" values on
// every one.
void BaseStyleApplier::applyFields(const ZBMLNode& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode.childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        // The size test skips a lone mark, which would leave an empty field name.
        if (tag.size() > 1 && tag[0] == '@') {
            // Later applications leave the field alone, so a function that scripts have put there
            // since is not overwritten when the style is applied again.
            if (!m_widget.hasFlag(UIWidget::FlagFirstOnStyle))
                continue;
            // The function is left on the Lua stack and setField() takes it from there, so nothing
            // may be pushed between the two calls.
            g_lua.loadFunction(node->value<std::string>(), styleChunkName(*node));
            const std::string field(tag.substr(1));
            m_widget.setField(field);
            // The handler is there now, whatever an earlier event found.
            m_widget.markLuaFieldPresent(field);
        } else if (tag.size() > 1 && tag[0] == '&') {
            std::string value = node->value<std::string>();
            stdext::trim(value);
            // A value that starts with # is stored as text, because Lua would read the mark as its
            // length operator: #ff0000 becomes that string, while 2 + 3 is evaluated and stored as
            // 5. An expression therefore cannot begin with the length operator. The trim comes
            // first so that leading blanks do not hide the mark.
            if (value.starts_with('#'))
                g_lua.pushString(value);
            else
                g_lua.evaluateExpression(value, styleChunkName(*node));
            m_widget.setField(tag.substr(1));
        }
    }
}

// Reads one property and applies it. The kinds that readBaseStyleValue() can turn into a value go
// through applyValue(), as resolved ones do. The switch is for kinds that yield no value: their
// setters take the text itself, or they need the node, the parent or the layout. A kind that
// neither way handles is ignored without an error.
void BaseStyleApplier::applyProperty(const ZBMLNodePtr& property)
{
    const ZBMLNode& node = *property;
    const std::string_view tag = node.tag();
    // The @ and & tags belong to applyFields(); the $ tags and the id are not base properties and
    // must not reach the lookup below.
    if (tag.empty() || tag[0] == '$' || tag[0] == '@' || tag[0] == '&' || tag == "id")
        return;

    const BaseProperty kind = basePropertyOf(tag);
    if (const std::optional<BaseStyleValue> value = readBaseStyleValue(kind, node)) {
        applyValue(*value);
        return;
    }
    switch (kind) {
    case BaseProperty::Shader: m_widget.setShader(node.value<std::string>()); break;
    case BaseProperty::Width: m_widget.setWidth(node.value<std::string>()); break;
    case BaseProperty::Height: m_widget.setHeight(node.value<std::string>()); break;
    // Resolved against the document that holds the property, so the same relative name in two
    // style files can mean two images.
    case BaseProperty::Icon: m_widget.setIcon(stdext::resolvePath(node.value<std::string>(), node.source())); break;
    case BaseProperty::FlexFlow: {
        // The pieces may come in either order, and an unknown one is skipped. "Column wrap" sets
        // both the direction and the wrap, since each piece is lowered first; "wrap" alone leaves
        // the direction as it was.
        basestyletext::forEachPiece(node.value<std::string>(), true, [this](std::string_view text) {
            const std::string piece = basestyletext::lowered(text);
            if (piece == "row" || piece == "row-reverse" || piece == "column" || piece == "column-reverse")
                m_widget.setFlexDirection(Fw::parseFlexDirection(piece));
            else if (piece == "wrap" || piece == "nowrap" || piece == "wrap-reverse")
                m_widget.setFlexWrap(Fw::parseFlexWrap(piece));
        });
        break;
    }
    case BaseProperty::Flex: m_widget.setFlex(node.value<std::string>()); break;
    case BaseProperty::FlexBasis: {
        const FlexBasis basis = Fw::parseFlexBasis(node.value<std::string>());
        m_widget.setFlexBasis(basis.unit, basis.value);
        break;
    }
    case BaseProperty::LineHeight: m_widget.setLineHeight(node.value<std::string>()); break;
    case BaseProperty::Layout: applyLayout(property); break;
    case BaseProperty::Anchors: applyAnchor(node); break;
    case BaseProperty::InheritText: applyInheritText(node); break;
    case BaseProperty::Events: {
        // One value may list several events, separated by spaces. The names are matched as
        // written, case included, and one that is not in the table is passed over without an
        // error.
        for (const std::string& word : stdext::split(node.value<std::string>(), " ")) {
            if (const auto it = eventListenerNames.find(word); it != eventListenerNames.end())
                m_widget.setEventListener(it->second);
        }
        break;
    }
    default: break;
    }
}

// Both paths end here, with values just read and values kept by a resolved style. Which members of
// the value count depends on the property, so this switch and the reader have to agree: a single
// integer, flag or enumerator is in numbers[0], with any nonzero flag meaning true, while colors
// are in color and fractions in real. When changing a case, change the reader with it.
void BaseStyleApplier::applyValue(const BaseStyleValue& value)
{
    switch (value.property) {
    case BaseProperty::BackgroundDrawOrder: m_widget.setBackgroundDrawOrder(value.numbers[0]); break;
    case BaseProperty::BorderDrawOrder: m_widget.setBorderDrawOrder(value.numbers[0]); break;
    case BaseProperty::IconDrawOrder: m_widget.setIconDrawOrder(value.numbers[0]); break;
    case BaseProperty::ImageDrawOrder: m_widget.setImageDrawOrder(value.numbers[0]); break;
    case BaseProperty::TextDrawOrder: m_widget.setTextDrawOrder(value.numbers[0]); break;
    case BaseProperty::Color: m_widget.setColor(value.color); break;
    case BaseProperty::X: m_widget.setX(value.numbers[0]); break;
    case BaseProperty::Y: m_widget.setY(value.numbers[0]); break;
    case BaseProperty::Pos: m_widget.setPosition(value.point()); break;
    case BaseProperty::MinWidth: m_widget.setMinWidth(value.numbers[0]); break;
    case BaseProperty::MaxWidth: m_widget.setMaxWidth(value.numbers[0]); break;
    case BaseProperty::MinHeight: m_widget.setMinHeight(value.numbers[0]); break;
    case BaseProperty::MaxHeight: m_widget.setMaxHeight(value.numbers[0]); break;
    case BaseProperty::Rect: m_widget.setRect(value.rect()); break;
    case BaseProperty::Size:
        // NOTE: an HTML widget's size comes from its CSS box; the pass goes
        // on with the next property.
        if (!m_widget.m_htmlNode)
            m_widget.setSize(value.size());
        break;
    case BaseProperty::FixedSize: m_widget.setFixedSize(value.numbers[0] != 0); break;
    case BaseProperty::MinSize: m_widget.setMinSize(value.size()); break;
    case BaseProperty::MaxSize: m_widget.setMaxSize(value.size()); break;
    case BaseProperty::Opacity: m_widget.setOpacity(value.real); break;
    case BaseProperty::Rotation: m_widget.setRotation(value.real); break;
    case BaseProperty::Background: m_widget.setBackgroundColor(value.color); break;
    case BaseProperty::BackgroundOffsetX: m_widget.setBackgroundOffsetX(value.numbers[0]); break;
    case BaseProperty::BackgroundOffsetY: m_widget.setBackgroundOffsetY(value.numbers[0]); break;
    case BaseProperty::BackgroundOffset: m_widget.setBackgroundOffset(value.point()); break;
    case BaseProperty::BackgroundWidth: m_widget.setBackgroundWidth(value.numbers[0]); break;
    case BaseProperty::BackgroundHeight: m_widget.setBackgroundHeight(value.numbers[0]); break;
    case BaseProperty::BackgroundSize: m_widget.setBackgroundSize(value.size()); break;
    case BaseProperty::BackgroundRect: m_widget.setBackgroundRect(value.rect()); break;
    case BaseProperty::IconColor: m_widget.setIconColor(value.color); break;
    case BaseProperty::IconOffsetX: m_widget.setIconOffsetX(value.numbers[0]); break;
    case BaseProperty::IconOffsetY: m_widget.setIconOffsetY(value.numbers[0]); break;
    case BaseProperty::IconOffset: m_widget.setIconOffset(value.point()); break;
    case BaseProperty::IconWidth: m_widget.setIconWidth(value.numbers[0]); break;
    case BaseProperty::IconHeight: m_widget.setIconHeight(value.numbers[0]); break;
    case BaseProperty::IconSize: m_widget.setIconSize(value.size()); break;
    case BaseProperty::IconRect: m_widget.setIconRect(value.rect()); break;
    case BaseProperty::IconClip: m_widget.setIconClip(value.rect()); break;
    // Enumerators travel as plain integers, here and in the cases below, so the reader has to
    // store one of the same enumeration that the cast names.
    case BaseProperty::IconAlign: m_widget.setIconAlign(static_cast<Fw::AlignmentFlag>(value.numbers[0])); break;
    case BaseProperty::Enabled: m_widget.setEnabled(value.numbers[0] != 0); break;
    // Two names for one setting; when a style node has both, the one applied later wins.
    case BaseProperty::Visible:
    case BaseProperty::Visibility: m_widget.setVisible(value.numbers[0] != 0); break;
    case BaseProperty::ClickSound: m_widget.setClickSound(value.numbers[0]); break;
    case BaseProperty::DisplaySound: m_widget.addSound(2, value.numbers[0]); break;
    case BaseProperty::Checked: m_widget.setChecked(value.numbers[0] != 0); break;
    case BaseProperty::Draggable: m_widget.setDraggable(value.numbers[0] != 0); break;
    case BaseProperty::On: m_widget.setOn(value.numbers[0] != 0); break;
    case BaseProperty::Focusable: m_widget.setFocusable(value.numbers[0] != 0); break;
    case BaseProperty::AutoFocus: m_widget.setAutoFocusPolicy(static_cast<Fw::AutoFocusPolicy>(value.numbers[0])); break;
    // By now both kinds mean the same thing, nonzero for a phantom widget. Nothing is inverted
    // here, so the reader has to turn a pointer-events text into that sense.
    case BaseProperty::Phantom:
    case BaseProperty::PointerEvents: m_widget.setPhantom(value.numbers[0] != 0); break;
    case BaseProperty::Clipping: m_widget.setClipping(value.numbers[0] != 0); break;
    case BaseProperty::Border:
        m_widget.setBorderWidth(value.numbers[0]);
        m_widget.setBorderColor(value.color);
        break;
    case BaseProperty::BorderWidth: m_widget.setBorderWidth(value.numbers[0]); break;
    case BaseProperty::BorderWidthTop: m_widget.setBorderWidthTop(value.numbers[0]); break;
    case BaseProperty::BorderWidthRight: m_widget.setBorderWidthRight(value.numbers[0]); break;
    case BaseProperty::BorderWidthBottom: m_widget.setBorderWidthBottom(value.numbers[0]); break;
    case BaseProperty::BorderWidthLeft: m_widget.setBorderWidthLeft(value.numbers[0]); break;
    case BaseProperty::BorderColor: m_widget.setBorderColor(value.color); break;
    case BaseProperty::BorderColorTop: m_widget.setBorderColorTop(value.color); break;
    case BaseProperty::BorderColorRight: m_widget.setBorderColorRight(value.color); break;
    case BaseProperty::BorderColorBottom: m_widget.setBorderColorBottom(value.color); break;
    case BaseProperty::BorderColorLeft: m_widget.setBorderColorLeft(value.color); break;
    // The edge travels inside the value, so one kind can serve several edges: the numbers are the
    // edge, the unit and the length, in that order.
    case BaseProperty::PositionOffset:
        m_widget.setCssOffset(
            static_cast<Fw::AnchorEdge>(value.numbers[0]), static_cast<CssLength::Unit>(value.numbers[1]), value.numbers[2]);
        break;
    case BaseProperty::Display: m_widget.setDisplay(static_cast<DisplayType>(value.numbers[0])); break;
    case BaseProperty::FlexDirection: m_widget.setFlexDirection(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::FlexWrap: m_widget.setFlexWrap(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::JustifyContent: m_widget.setJustifyContent(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::AlignItems: m_widget.setAlignItems(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::AlignContent: m_widget.setAlignContent(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::AlignSelf: m_widget.setAlignSelf(static_cast<uint8_t>(value.numbers[0])); break;
    // One number serves for both gaps: 8 gives rows and columns 8 each. A row or column gap
    // applied afterwards changes its own direction alone.
    case BaseProperty::Gap: m_widget.setGap(value.numbers[0], value.numbers[0]); break;
    case BaseProperty::RowGap: m_widget.setRowGap(value.numbers[0]); break;
    case BaseProperty::ColumnGap: m_widget.setColumnGap(value.numbers[0]); break;
    case BaseProperty::FlexGrow: m_widget.setFlexGrow(value.real); break;
    case BaseProperty::FlexShrink: m_widget.setFlexShrink(value.real); break;
    case BaseProperty::Order: m_widget.setFlexOrder(value.numbers[0]); break;
    // The overflow also decides the clipping: 1, 2 and 4 turn it on, and other values, such as 0
    // and 3, turn it off. It thus replaces what an earlier clipping property set, while a later
    // one replaces this. These numbers have to stay in step with the ones the reader stores.
    case BaseProperty::Overflow:
        m_widget.setOverflow(static_cast<uint8_t>(value.numbers[0]));
        m_widget.setClipping(value.numbers[0] == 1 || value.numbers[0] == 2 || value.numbers[0] == 4);
        break;
    case BaseProperty::Position: m_widget.setPositionType(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::Float: m_widget.setCssFloat(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::Clear: m_widget.setCssClear(static_cast<uint8_t>(value.numbers[0])); break;
    case BaseProperty::JustifyItems: m_widget.setJustifyItems(static_cast<uint8_t>(value.numbers[0])); break;
    // A count of 0 leaves the margins as they are. Otherwise the slots are in CSS order, top,
    // right, bottom, left: 5, 10, 15, 20 gives a right margin of 10 and a left one of 20. All four
    // slots are used whatever the count, so the reader has to fill them for the shorter forms too.
    case BaseProperty::Margin:
        if (value.count == 0)
            break;
        applyMarginEdge(BoxSide::Top, value, 0);
        applyMarginEdge(BoxSide::Bottom, value, 2);
        applyMarginEdge(BoxSide::Right, value, 1);
        applyMarginEdge(BoxSide::Left, value, 3);
        break;
    // A property for one side has its length in slot 0 whatever the side, so the index is 0 here,
    // not the side's place in the CSS order: a left margin of 12 is in numbers[0].
    case BaseProperty::MarginTop: applyMarginEdge(BoxSide::Top, value, 0); break;
    case BaseProperty::MarginRight: applyMarginEdge(BoxSide::Right, value, 0); break;
    case BaseProperty::MarginBottom: applyMarginEdge(BoxSide::Bottom, value, 0); break;
    case BaseProperty::MarginLeft: applyMarginEdge(BoxSide::Left, value, 0); break;
    // A count outside 1 to 4 changes nothing. As with the margin, a count of 1 still passes all
    // four slots, so the reader has to have repeated the number in them.
    case BaseProperty::Padding:
        if (value.count >= 1 && value.count <= 4)
            m_widget.setPadding(value.numbers[0], value.numbers[1], value.numbers[2], value.numbers[3]);
        break;
    case BaseProperty::PaddingTop: m_widget.setPaddingTop(value.numbers[0]); break;
    case BaseProperty::PaddingRight: m_widget.setPaddingRight(value.numbers[0]); break;
    case BaseProperty::PaddingBottom: m_widget.setPaddingBottom(value.numbers[0]); break;
    case BaseProperty::PaddingLeft: m_widget.setPaddingLeft(value.numbers[0]); break;
    default: break;
    }
}

// The side of the margin from the edge `edge` of the value.
void BaseStyleApplier::applyMarginEdge(BoxSide side, const BaseStyleValue& value, size_t edge)
{
    const int length = value.numbers[edge];
    // The bits go by slot, not by side. For a four-edge margin with automaticEdges 10, bits 1 and
    // 3 are set, so right and left are automatic while top and bottom take their lengths. For a
    // single side only bit 0 counts.
    const bool automatic = (value.automaticEdges & (1 << edge)) != 0;
    switch (side) {
    // For an automatic edge the length is first set to 0, so that a length from an earlier style
    // does not stay behind the mark; the mark comes last.
    case BoxSide::Top: automatic ? (m_widget.setMarginTop(0), m_widget.setMarginTopAuto()) : m_widget.setMarginTop(length); break;
    case BoxSide::Right: automatic ? (m_widget.setMarginRight(0), m_widget.setMarginRightAuto()) : m_widget.setMarginRight(length); break;
    case BoxSide::Bottom:
        automatic ? (m_widget.setMarginBottom(0), m_widget.setMarginBottomAuto()) : m_widget.setMarginBottom(length);
        break;
    case BoxSide::Left: automatic ? (m_widget.setMarginLeft(0), m_widget.setMarginLeftAuto()) : m_widget.setMarginLeft(length); break;
    }
}

// Makes a layout if the property names a type, then styles whichever layout the widget has. The
// type is the node's own value or, if that is empty, its "type" child, so both ways of writing
// verticalBox give the same result. A node with children but no type restyles the current layout.
void BaseStyleApplier::applyLayout(const ZBMLNodePtr& property)
{
    const ZBMLNode& node = *property;
    std::string type = node.value<std::string>();
    if (type.empty())
        type = node.valueAt<std::string>("type", "");
    if (!type.empty()) {
        UILayoutPtr layout;
        if (type == "horizontalBox")
            layout = UIHorizontalLayout::create(m_widget.self());
        else if (type == "verticalBox")
            layout = UIVerticalLayout::create(m_widget.self());
        else if (type == "grid")
            layout = UIGridLayout::create(m_widget.self());
        else if (type == "anchor")
            layout = UIAnchorLayout::create(m_widget.self());
        else
            throw ZBMLException(node, "cannot determine layout type");
        // Reached only for a known type, since an unknown one throws above and leaves the widget
        // with the layout it had. A named type makes a new layout on each application, even if the
        // current one is of the same kind. It is installed before the children are applied, so
        // that they style the new one.
        m_widget.setLayout(layout);
    }
    // With no type given and no layout set, the children have nothing to act on and are ignored.
    if (node.hasChildren() && m_widget.m_layout)
        m_widget.m_layout->applyStyle(property);
}

// Turns one anchor property into a call on the widget, which needs a parent with an anchor layout.
// The forms that name only a widget, or remove an anchor, are taken first; what remains has to be
// a target and its edge, joined by a dot.
void BaseStyleApplier::applyAnchor(const ZBMLNode& node)
{
    if (!m_widget.m_parent) {
        // A missing parent is an error only the first time the style is applied. Later
        // applications can find the widget outside any parent, and then the anchor is skipped so
        // that the rest of the style still applies.
        if (m_widget.hasFlag(UIWidget::FlagFirstOnStyle))
            throw ZBMLException(node, "cannot create anchor, there is no parent widget!");
        return;
    }
    const UIAnchorLayoutPtr layout = m_widget.getAnchoredLayout();
    if (!layout)
        throw ZBMLException(node, "cannot create anchor, the parent widget doesn't use anchor layout!");

    // Cuts off the eight characters of "anchors.", so that "anchors.left" leaves "left". On a
    // shorter tag substr would throw std::out_of_range, so only tags with that prefix may be
    // mapped to this kind.
    const std::string edgeName(node.tag().substr(8));
    const std::string value = node.value<std::string>();
    // For fill and centerIn the whole value names the target, with no edge, so both have to be
    // taken before the split, which would refuse a plain "parent".
    if (edgeName == "fill") {
        m_widget.fill(value);
        return;
    }
    if (edgeName == "centerIn") {
        m_widget.centerIn(value);
        return;
    }
    const Fw::AnchorEdge anchoredEdge = Fw::parseAnchorEdge(edgeName);
    // Also taken before the split, since "none" has no dot and would be refused as an invalid
    // description.
    if (value == "none") {
        m_widget.removeAnchor(anchoredEdge);
        return;
    }
    const std::vector<std::string> parts = stdext::split(value, ".");
    // Exactly one dot is accepted: "parent.left" gives the target "parent" and the edge "left",
    // while "parent" alone or "a.b.left" throws. A widget whose id contains a dot can therefore
    // not be named as a target.
    if (parts.size() != 2)
        throw ZBMLException(node, "invalid anchor description");
    if (anchoredEdge == Fw::AnchorNone)
        throw ZBMLException(node, "invalid anchor edge");
    const Fw::AnchorEdge hookedEdge = Fw::parseAnchorEdge(parts[1]);
    if (hookedEdge == Fw::AnchorNone)
        throw ZBMLException(node, "invalid anchor target edge");
    // For "anchors.left" with the value "prev.right", this ties the widget's left edge to the
    // right edge of "prev". The target is passed on as text, not as a widget.
    m_widget.addAnchor(anchoredEdge, parts[0], hookedEdge);
}

// A widget of an HTML document that shows its element's text content as its
// own text, instead of widgets of its child nodes; a binding first child
// hands its expression to the scripts as the widget's "*text".
void BaseStyleApplier::applyInheritText(const ZBMLNode& node)
{
    const HtmlNodePtr htmlNode = m_widget.m_htmlNode;
    // A false value, or a widget without an HTML node, leaves both the text and the children as
    // they are.
    if (!htmlNode || !node.value<bool>())
        return;
    const std::string text = htmlNode->getText();
    if (htmlNode->isFirstChildBinding()) {
        HtmlLayout* layout = htmlLayout();
        // The expression is handed over only if there is an HTML layout and it knows a module name
        // for the widget's document. Otherwise the script call is left out, and the text is still
        // set below.
        if (const std::optional<std::string> moduleName = layout ? layout->documentModuleName(m_widget.getHtmlDocumentId()) : std::nullopt)
            m_widget.callLuaField("__applyOrBindHtmlAttribute", std::string("*text"), text, false, *moduleName, htmlNode->toHtml());
    }
    m_widget.setText(text);
    // The text already includes what the child nodes say, so widgets left over from them would
    // show it a second time.
    m_widget.destroyChildren();
}
