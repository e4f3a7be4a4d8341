#pragma once

// A node of an HTML document: an element, a text, a comment or a
// declaration, with its children in document order.
//
// Nodes live in shared pointers: a parent owns its children, and a node made
// into a widget and that widget own each other until the widget is destroyed
// (which detaches the node and drops it). The operations that need a shared
// reference to the node itself (insertChild, removeAllChildren, remove,
// getRoot and the queries) throw std::bad_weak_ptr on a node that is not so
// owned, before they change anything.
//
// The root of a tree (the node without a parent) keeps indexes of its
// elements by id, class token and tag, which the tree operations keep up to
// date; the selector queries take their candidates from them. The indexes
// see a node's tag, id and classes as they are when it joins the tree:
// change them before inserting it.
//
// NOTE: the parent and sibling links are plain pointers, cleared by the tree
// operations and by the destructor of the node they point to, so they never
// dangle and cost no atomic operation on the walks of the selector matcher.

#include "htmlstringkeys.h"
#include "htmlstyledeclaration.h"

#include <framework/ui/html/htmlnode.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace html {

class HtmlTreeNode;
class HtmlNodeIndex;
using HtmlTreeNodePtr = std::shared_ptr<HtmlTreeNode>;
using HtmlTreeNodes = std::vector<HtmlTreeNodePtr>;

enum class HtmlNodeType : int32_t {
    Element = 0,
    Text = 1,
    Comment = 2,
    // The content of a "<!" ... ">" construct, such as a document type.
    Declaration = 3,
};

// Property name to declaration, by style category ("styles" for the plain
// state, "$hover", "$!disabled" ... for state rules).
using StyleProperties = std::map<std::string, HtmlStyleDeclaration, std::less<>>;
using StyleCategories = TextKeyMap<StyleProperties>;
using TextProperties = std::map<std::string, std::string, std::less<>>;
using TextCategories = TextKeyMap<TextProperties>;
using Attributes = TextKeyMap<std::string>;

class HtmlTreeNode final : public ::HtmlNode, public std::enable_shared_from_this<HtmlTreeNode>
{
public:
    // The tag of a document root.
    static constexpr std::string_view kRootTag = "root";

    // Out of line, as the destructor: the index type is complete there only.
    explicit HtmlTreeNode(HtmlNodeType type = HtmlNodeType::Element);
    HtmlTreeNode(const HtmlTreeNode&) = delete;
    HtmlTreeNode& operator=(const HtmlTreeNode&) = delete;
    // Releases the subtree level by level, not by recursion: a tree may be
    // deeper than the stack.
    ~HtmlTreeNode() override;

    static HtmlTreeNodePtr create(HtmlNodeType type = HtmlNodeType::Element) { return std::make_shared<HtmlTreeNode>(type); }
    static HtmlTreeNodePtr createElement(std::string_view tag);
    static HtmlTreeNodePtr createText(std::string_view text);

    int getType() const override { return static_cast<int>(m_type); }
    HtmlNodeType getNodeType() const { return m_type; }
    bool isElement() const { return m_type == HtmlNodeType::Element; }

    // State flags for the "hover", "focus" and "active" pseudo-classes.
    bool isHovered() const { return m_hovered; }
    bool isFocused() const { return m_focused; }
    bool isActive() const { return m_active; }
    void setHovered(bool hovered) { m_hovered = hovered; }
    void setFocused(bool focused) { m_focused = focused; }
    void setActive(bool active) { m_active = active; }

    const std::string& getTag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }

    // Attribute names are lower-cased (ASCII only) by every lookup.
    std::string getAttr(std::string_view name) const override;
    bool hasAttr(std::string_view name) const override;
    // The value of an attribute whose name is lower case already; null when
    // absent.
    const std::string* findAttr(std::string_view lowerName) const;
    void setAttr(std::string_view name, std::string value);
    // Erases the attribute; the classes and the indexes keep what they had.
    bool removeAttr(std::string_view name);
    const Attributes& getAttributes() const { return m_attributes; }
    // The tokens of the "class" attribute, in source order, duplicates kept.
    const std::vector<std::string>& getClasses() const { return m_classes; }
    void addClass(std::string token) { m_classes.push_back(std::move(token)); }

    // The text of a text node (of a binding, the bare expression), of a
    // comment or declaration, or kept on an element itself.
    const std::string& getOwnText() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    // Of an element, its own text and then its children's, in order.
    std::string getText() const override;
    bool isBinding() const { return m_binding; }
    bool isFirstChildBinding() const override { return !m_children.empty() && m_children.front()->m_binding; }
    void setBinding(bool binding) { m_binding = binding; }
    bool areStylesApplied() const { return m_stylesApplied; }
    void setStylesApplied(bool applied) { m_stylesApplied = applied; }

    StyleCategories& getComputedStyles() { return m_computedStyles; }
    const StyleCategories& getComputedStyles() const { return m_computedStyles; }
    TextCategories& getInheritableStyles() { return m_inheritableStyles; }
    const TextCategories& getInheritableStyles() const { return m_inheritableStyles; }
    const TextProperties& getInlineStyles() const { return m_inlineStyles; }
    void setInlineStyle(std::string_view property, std::string_view value) override;
    // The inline value first, then the "styles" category, then the state
    // categories in the order of their names; empty when none has it. The
    // property name is compared exactly.
    std::string getStyle(std::string_view property) const override;

    // The text a widget of the node shows for `text`, after the node's
    // "white-space" (HtmlWhiteSpace).
    std::string applyWhiteSpace(UIWidget& widget, const std::string& text) const override;

    UIWidgetPtr getWidget() const override { return m_widget; }
    void setWidget(UIWidgetPtr widget) { m_widget = std::move(widget); }

    HtmlTreeNodePtr getParent() const;
    HtmlTreeNodePtr getPreviousSibling() const;
    HtmlTreeNodePtr getNextSibling() const;
    const HtmlTreeNodes& getChildren() const { return m_children; }
    // The links as the matcher walks them.
    const HtmlTreeNode* parentNode() const { return m_parent; }
    const HtmlTreeNode* previousSiblingNode() const { return m_previousSibling; }
    const HtmlTreeNode* nextSiblingNode() const { return m_nextSibling; }

    // The top of the tree, following the parents from this node.
    HtmlTreeNodePtr getRoot() const;
    const HtmlTreeNode& rootNode() const;
    // Whether `other` is this node or one of its ancestors.
    bool isWithin(const HtmlTreeNode& other) const;

    // Makes the child the child at `index` (of the children left once it is
    // taken out of its old place; clamped to their count), moving it out of
    // its old parent and tree. Inserting a node into itself or into one of
    // its descendants is refused and changes nothing; so is a null child or
    // one that is not a node of this layer.
    void insertChild(const ::HtmlNodePtr& child, size_t index) override;
    // Removes the child if it is one; anything else is ignored.
    void removeChild(const ::HtmlNodePtr& child) override;
    void removeAllChildren() override;
    // At once, with one pass over the tree's indexes for them all.
    void removeChildren(const NodeList& children) override;
    // Detaches the node from its parent.
    void remove() override;
    std::optional<size_t> findChild(const ::HtmlNode& child) const override;

    // Each child's position among its parent's element children, counted on
    // first use and forgotten when the children change.
    void resetCachedPositions() const;
    // 1-based, among the parent's element children; 1 without a parent.
    int32_t elementPosition() const;
    int32_t elementCountOfParent() const;
    // The same among the parent's element children of this node's tag.
    int32_t typePosition() const;
    int32_t typeCountOfParent() const;

    // The node and its subtree as HTML: text is escaped so that the output
    // parses back into the same tree, the raw content of "script" and
    // "style" and bindings ("{{expr}}") excepted.
    std::string toHtml() const override;

    // The first node below this one that matches the selector list: the
    // first selector with any match decides, and its first match in document
    // order is returned. Never this node itself.
    ::HtmlNodePtr querySelector(std::string_view selectorList) const override;
    std::vector<NodeList> querySelectorLists(std::string_view selectorList) const override;
    // The matches of each selector of the list, in document order, grouped
    // by selector, each node once; never this node itself.
    HtmlTreeNodes querySelectorAll(std::string_view selectorList) const;
    // The lookups over the root's indexes, live elements only, in document
    // order.
    HtmlTreeNodePtr getElementById(std::string_view id) const;
    bool indexesId(std::string_view id, const ::HtmlNode& element) const override;
    HtmlTreeNodes getElementsByClassName(std::string_view token) const;
    HtmlTreeNodes getElementsByTagName(std::string_view tag) const;
    // The indexes of the tree this node is the root of; null while nothing
    // was indexed there.
    HtmlNodeIndex* getIndex() const { return m_index.get(); }

private:
    // The reader builds its trees in document order, which needs none of the
    // moves and searches of the tree operations.
    friend class HtmlTreeBuilder;

    HtmlTreeNodePtr sharedSelf() const;
    // Takes the child at `position` out of the children: its index entries,
    // its links and its neighbours' links to it.
    void takeOutChild(size_t position);
    void linkAt(HtmlTreeNode& child, size_t position);
    // Whether the node is the last one of its tree in document order.
    bool isLastInDocument() const;
    HtmlNodeIndex& ensureIndex();
    void computeCachedPositions() const;

    bool m_hovered = false;
    bool m_focused = false;
    bool m_active = false;
    bool m_binding = false;
    bool m_stylesApplied = false;
    HtmlNodeType m_type;
    std::string m_tag;
    Attributes m_attributes;
    std::vector<std::string> m_classes;
    HtmlTreeNodes m_children;
    std::string m_text;
    HtmlTreeNode* m_parent = nullptr;
    HtmlTreeNode* m_previousSibling = nullptr;
    HtmlTreeNode* m_nextSibling = nullptr;
    std::unique_ptr<HtmlNodeIndex> m_index;
    StyleCategories m_computedStyles;
    TextCategories m_inheritableStyles;
    TextProperties m_inlineStyles;
    UIWidgetPtr m_widget;
    mutable int32_t m_cachedPosition = -1;
    mutable int32_t m_cachedTypePosition = -1;
    // Of the parent's element children: all of them (kept on the parent), and
    // those of this node's tag (kept on each child).
    mutable int32_t m_cachedElementCount = -1;
    mutable int32_t m_cachedTypeCount = -1;
};

}
