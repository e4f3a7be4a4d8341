#pragma once

// Turns the nodes of an HTML document into widgets and hands each element's
// attributes to its widget or to the scripts, for one processing of a
// document or fragment: first the widget tree of each top-level element,
// parents before children (createWidgetForNode), then, once the style
// sheets were applied, each widget's setup in the order they were made
// (applyNodeToWidget).
//
// The scripts take part through fixed fields: template loops ("__childFor"),
// select options ("addOptionFromHtml"), attribute values and bindings
// ("__applyOrBindHtmlAttribute"), radio groups ("UIRadioGroup.create",
// "addWidget"). What those do is theirs; the names, order and arguments are
// fixed here.
//
// Untrusted text names no style of its own: an element whose tag the tag
// table does not name becomes a "UIHTML" widget, and "class" and "layout"
// merge nothing.

#include "htmldocument.h"

#include <framework/html/tree/htmltreenode.h>
#include <framework/ui/declarations.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace html {

// A node's HTML as a script argument: written only when a script receives
// it, since most widgets have no hook that does.
struct NodeHtmlArgument
{
    const HtmlTreeNode* node;
};
int luavalue_push(const NodeHtmlArgument& argument);

class HtmlWidgetTranslator
{
public:
    // The style of the elements that no other style names, and of tables.
    static constexpr std::string_view kFallbackStyle = "UIHTML";

    HtmlWidgetTranslator(RadioGroups& radioGroups, std::string moduleName, uint32_t documentId, bool untrusted);

    // The widget made for the node under the parent, its children's below
    // it; null for a node that gets none. `joinParentNode` moves the node
    // among the children of the parent's node, at the place of its widget,
    // before anything reads its place in the document.
    UIWidgetPtr createWidgetForNode(const HtmlTreeNodePtr& node, const UIWidgetPtr& parent, bool joinParentNode = false);
    // Whether the node gets a widget of its own; hands the node of a
    // template loop or of a select's option to the scripts instead.
    bool shouldCreateWidget(HtmlTreeNode& node, const UIWidgetPtr& parent) const;
    std::string_view tagToStyleName(const HtmlTreeNode& node) const;
    // Styles, text, radio group and attributes, once the sheets applied.
    void applyNodeToWidget(UIWidget& widget, HtmlTreeNode& node);
    // The name under which an attribute reaches the scripts.
    static std::string translateAttributeName(std::string_view tag, std::string_view name, std::string_view styleName);
    void joinRadioGroup(HtmlTreeNode& node);

    // In the order made, every parent before its children.
    const std::vector<UIWidgetPtr>& createdWidgets() const { return m_created; }
    const std::string& moduleName() const { return m_moduleName; }

private:
    void handAttribute(UIWidget& widget, HtmlTreeNode& node, const std::string& name, const std::string& value);
    void mergeLayout(UIWidget& widget, std::string_view declarations) const;
    void mergeClasses(UIWidget& widget, std::string_view classes) const;

    RadioGroups& m_radioGroups;
    std::string m_moduleName;
    uint32_t m_documentId;
    bool m_untrusted;
    std::vector<UIWidgetPtr> m_created;
};

}
