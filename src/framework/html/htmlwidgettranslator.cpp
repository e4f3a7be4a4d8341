/*
 * Turns HTML nodes into widgets in two steps. createWidgetForNode makes the widget of a node, ties
 * the two together and goes on to the children; a loop template or a child of a select is handed
 * to the parent's script functions instead. applyNodeToWidget then gives one widget its text,
 * styles and attributes, passing on to script what the style cascade did not consume. Script can
 * run in both steps and destroy the widget at hand, so isDestroyed() is asked again before work
 * continues.
 */
#include "htmlwidgettranslator.h"

#include <framework/html/style/htmlstylecascade.h>
#include <framework/ui/html/htmlnames.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <framework/core/const.h>
#include <framework/lua/luainterface.h>
#include <framework/lua/luaobject.h>
#include <framework/resources/zbmlnode.h>

#include <algorithm>
#include <utility>

namespace html {

int luavalue_push(const NodeHtmlArgument& argument)
{
    // The temporary string lives to the end of this statement, so the view stays valid for the
    // push. The HTML is made here, not when the argument is built.
    return ::luavalue_push(std::string_view(argument.node->toHtml()));
}

namespace {

// The node of a widget, when it is one of this layer's.
HtmlTreeNode* htmlNodeOf(const UIWidget& widget)
{
    // Null for a widget without a node as well as for a node of another class.
    return dynamic_cast<HtmlTreeNode*>(widget.getHtmlNode().get());
}

bool isRadioInput(const HtmlTreeNode& node)
{
    return node.getTag() == "input" && node.getAttr("type") == "radio";
}

}

// The radio groups are held by reference: the map must outlive the translator, and groups made
// here remain in it afterwards.
HtmlWidgetTranslator::HtmlWidgetTranslator(RadioGroups& radioGroups, std::string moduleName, uint32_t documentId, bool untrusted)
    : m_radioGroups(radioGroups), m_moduleName(std::move(moduleName)), m_documentId(documentId), m_untrusted(untrusted)
{}

UIWidgetPtr HtmlWidgetTranslator::createWidgetForNode(const HtmlTreeNodePtr& node, const UIWidgetPtr& parent, bool joinParentNode)
{
    // Asked first, because for loop templates and children of a select this call already does the
    // whole work.
    if (!shouldCreateWidget(*node, parent))
        return nullptr;
    const HtmlNodeType type = node->getNodeType();
    if (type == HtmlNodeType::Comment || type == HtmlNodeType::Declaration)
        return nullptr;

    std::string styleName = g_ui.getStyleName(tagToStyleName(*node));
    // A tag without a style of its own still gets a widget, through the fallback style.
    if (styleName.empty())
        styleName = kFallbackStyle;
    // Throws for a style that is not defined, which ends the processing.
    const UIWidgetPtr widget = g_ui.createWidgetFromZBML(ZBMLNode::create(styleName), parent);

    // Recorded before the children are made, so a parent stands ahead of its descendants in the
    // list.
    m_created.push_back(widget);
    node->setWidget(widget);
    widget->setHtmlNode(node);
    widget->setHtmlDocumentId(static_cast<int>(m_documentId));
    // Its id is checked against the document it joins, not the fragment.
    if (joinParentNode && parent)
        parent->placeHtmlChildNode(widget);
    widget->assignHtmlId();

    if (type == HtmlNodeType::Text) {
        widget->setTextAlign(Fw::AlignTopLeft);
        // Text takes neither focus nor mouse input, so clicks reach the element around it.
        widget->setFocusable(false);
        widget->setPhantom(true);
        // The expression becomes an attribute, which applyNodeToWidget later hands to script like
        // any other binding.
        if (node->isBinding())
            node->setAttr("*text", node->getOwnText());
    }

    // A copy: a template loop's script may insert nodes here.
    const HtmlTreeNodes children = node->getChildren();
    for (const HtmlTreeNodePtr& child : children) {
        // Making a child can run script that destroys this widget; the remaining children are then
        // left out.
        if (widget->isDestroyed())
            break;
        createWidgetForNode(child, widget);
    }
    return widget;
}

bool HtmlWidgetTranslator::shouldCreateWidget(HtmlTreeNode& node, const UIWidgetPtr& parent) const
{
    HtmlTreeNode* parentNode = parent ? htmlNodeOf(*parent) : nullptr;
    // Loops and options need a parent with a node of this layer; without one the node is treated
    // as an ordinary element.
    if (!parentNode)
        return true;
    if (const std::string loop = node.getAttr("*for"); !loop.empty()) {
        const std::string finished = node.getAttr("*for-finished");
        // Both attributes go before the node is written out as the template, or each copy made
        // from that HTML would be a loop again.
        node.removeAttr("*for");
        node.removeAttr("*for-finished");
        // The child count tells the script where the loop stands among the parent's children, as
        // the siblings before it are already made.
        parent->callLuaField("__childFor", m_moduleName, loop, node.toHtml(), parent->getChildCount(), finished);
        return false;
    }
    // Tested after the loop, so a repeated option goes through the loop first.
    if (parentNode->getTag() == "select") {
        parent->callLuaField("addOptionFromHtml", node.getText(), node.getAttr("value"));
        return false;
    }
    return true;
}

std::string_view HtmlWidgetTranslator::tagToStyleName(const HtmlTreeNode& node) const
{
    const std::string& tag = node.getTag();
    if (tag == "select")
        return "HtmlComboBox";
    if (tag == "hr")
        return "HorizontalSeparator";
    if (tag == "input") {
        const std::string type = node.getAttr("type");
        return type == "checkbox" || type == "radio" ? "HtmlCheckBox" : "TextEdit";
    }
    if (tag == "textarea")
        return "MultilineTextEdit";
    // With untrusted text the tag name is not used as a style name; only the form controls and the
    // separator above get their own style. Otherwise a tag names its style directly.
    if (tag == "table" || m_untrusted)
        return kFallbackStyle;
    return tag;
}

void HtmlWidgetTranslator::applyNodeToWidget(UIWidget& widget, HtmlTreeNode& node)
{
    HtmlStyleCascade::applyStyleAttribute(widget, node);
    // The names returned here are skipped in the loop below, so an attribute already turned into
    // style is not applied a second time.
    const ConsumedAttributes consumed = HtmlStyleCascade::translatePresentationalAttributes(widget, node);
    if (const std::string& text = node.getOwnText(); !text.empty())
        widget.setText(text);
    HtmlStyleCascade::buildWidgetStyle(widget, node);
    if (isRadioInput(node))
        joinRadioGroup(node);

    // A copy: the hooks may change the node's attributes.
    const Attributes attributes = node.getAttributes();
    for (const auto& [name, value] : attributes) {
        if (widget.isDestroyed())
            return;
        if (!consumed.contains(name))
            handAttribute(widget, node, name, value);
    }
    if (!widget.isDestroyed())
        HtmlStyleCascade::finishWidgetStyle(widget, node);
}

void HtmlWidgetTranslator::handAttribute(UIWidget& widget, HtmlTreeNode& node, const std::string& name, const std::string& value)
{
    const ZBMLNodePtr& style = widget.getStyle();
    // The tests below see the translated name, not the one written in the document.
    const std::string handedOn = translateAttributeName(node.getTag(), name, style ? style->tag() : std::string_view());
    // These names are not passed on as attributes: event handlers, loop parts, and the names
    // "anchor", "style" and "id".
    if (handedOn.starts_with("on") || handedOn.starts_with("*for") || handedOn == "anchor" || handedOn == "style" || handedOn == "id")
        return;
    if (handedOn == "layout") {
        // Untrusted text has its layout and class attributes dropped, so it cannot pick styles
        // through them.
        if (!m_untrusted)
            mergeLayout(widget, value);
        return;
    }
    if (handedOn == "class") {
        if (!m_untrusted)
            mergeClasses(widget, value);
        return;
    }
    const bool inherited = HtmlStyleCascade::isInheritedProperty(handedOn);
    // The node goes along as a light argument that is serialised only when it is pushed to Lua.
    widget.callLuaField("__applyOrBindHtmlAttribute", handedOn, value, inherited, m_moduleName, NodeHtmlArgument{&node});
}

void HtmlWidgetTranslator::mergeLayout(UIWidget& widget, std::string_view declarations) const
{
    TextProperties properties;
    HtmlStyleCascade::parseInlineStyle(declarations, properties);
    const ZBMLNodePtr layout = ZBMLNode::create("layout");
    for (const auto& [property, value] : properties)
        layout->addValueChild(property, value);
    // The declarations sit in a "layout" node inside a style node, since mergeStyle takes a whole
    // style and not a single block.
    const ZBMLNodePtr style = ZBMLNode::create(widget.getStyleName());
    style->addChild(layout);
    widget.mergeStyle(style);
}

void HtmlWidgetTranslator::mergeClasses(UIWidget& widget, std::string_view classes) const
{
    for (size_t at = 0; at < classes.size();) {
        // The search gives npos after the last name, which min() turns into the length. For "a  b"
        // the names are "a", an empty one that is skipped, and "b".
        const size_t end = std::min(classes.find(' ', at), classes.size());
        const std::string_view name = classes.substr(at, end - at);
        at = end + 1;
        if (name.empty())
            continue;
        // A class without a style is passed over. The styles are merged in the order the classes
        // are written.
        if (const ZBMLNodePtr style = g_ui.getStyle(name))
            widget.mergeStyle(style);
    }
}

std::string HtmlWidgetTranslator::translateAttributeName(std::string_view tag, std::string_view name, std::string_view styleName)
{
    std::string_view translated = name;
    if (name == "*style")
        translated = "*mergeStyle";
    else if (name == "*if")
        translated = "*condition-if";
    // Outside the two named styles the value is the widget's text: "*value" becomes "*text" and
    // "value" becomes "text".
    if (styleName != "CheckBox" && styleName != "ComboBox") {
        if (translated == "*value")
            translated = "*text";
        else if (translated == "value")
            translated = "text";
    }
    // Runs last, so the image aliases are looked up by the name the steps above produced.
    if (tag == "img") {
        if (const auto alias = imageAttributeAliases.find(translated); alias != imageAttributeAliases.end())
            translated = alias->second;
    }
    return std::string(translated);
}

void HtmlWidgetTranslator::joinRadioGroup(HtmlTreeNode& node)
{
    const std::string name = node.getAttr("name");
    // A radio input without a name joins no group.
    if (name.empty())
        return;
    auto group = m_radioGroups.find(name);
    if (group == m_radioGroups.end()) {
        // No group without a script class that makes one; no empty entry.
        UIWidgetPtr made = g_lua.callGlobalField<UIWidgetPtr>("UIRadioGroup", "create");
        if (!made)
            return;
        group = m_radioGroups.emplace(name, std::move(made)).first;
    }
    // A copy: the script may drop the group from the map.
    const UIWidgetPtr groupWidget = group->second;
    // The group is given the node's widget, so setWidget() must have run before this.
    groupWidget->callLuaField("addWidget", node.getWidget());
}

}
