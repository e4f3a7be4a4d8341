#pragma once

// Which CSS declarations end up in the style of each widget made from an
// element. Four sources meet on the element's node: the rules of the style
// sheets, the inherited properties its ancestors pass down, its "style"
// attribute, and its presentational attributes ("width", "bgcolor",
// "align", "cellpadding" ...). When the element's widget is set up, what
// survives becomes one ZBML style node merged into the widget's style, whose
// readers take the CSS property names as they stand.
//
// Precedence is the override rule and sheet order, with no specificity: a
// later rule replaces an earlier one unless the earlier one is important;
// "*" rules yield to any other rule unless they alone are important; the
// element's own attributes beat every rule, important ones included.
// Inherited values are pushed down eagerly, each with the html id of the
// widget whose element passed it on, and stop at a descendant's own
// declaration.
//
// The order of work on a document or fragment: applyStyleSheet for every
// sheet (over all new nodes), then for each widget in creation order, its
// parent before it: applyStyleAttribute, translatePresentationalAttributes,
// buildWidgetStyle, and once its attributes are handled, finishWidgetStyle.
//
// NOTE: a declaration whose property starts with "@", "&" or "!", or is
// "__class", is dropped from every source: as a style key it would be a
// script handler, a script field, an expression or the widget's class, and
// CSS carries values, never code.
//
// Logic thread only, as the widgets.

#include <framework/html/tree/htmlstringkeys.h>
#include <framework/html/tree/htmltreenode.h>
#include <framework/resources/zbmldeclarations.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

namespace css {
struct StyleSheet;
}

class UIWidget;

namespace html {

// The attribute names the presentational attributes consumed: the element
// handles them as style, and they reach the script as attributes no more.
using ConsumedAttributes = std::unordered_set<std::string, TextKeyHash, std::equal_to<>>;
// Property name to the html id of the widget it was inherited from.
using InheritedOrigins = std::map<std::string, std::string, std::less<>>;

class HtmlStyleCascade
{
public:
    // The category of the declarations of the plain state.
    static constexpr std::string_view kPlainCategory = "styles";
    // The border colour of a bordered table and of its cells.
    static constexpr std::string_view kTableBorderColor = "#808080";

    // One of the inherited properties; a leading "*" of the name is ignored.
    static bool isInheritedProperty(std::string_view name);
    // Whether a property may become a style key (see the NOTE above).
    static bool isSafeProperty(std::string_view name);
    // Trimmed; bare decimal digits get "px", anything else stays as written.
    static std::string normalizeLength(std::string_view text);

    // Stores each rule's declarations on the matching nodes below the root
    // that have a widget and have not had their styles applied, under the
    // override rule, and pushes the inherited ones down. A selector with
    // state pseudo-classes stores under their categories ("$hover",
    // "$!disabled") only, for the nodes it matched itself.
    static void applyStyleSheet(const HtmlTreeNode& root, const css::StyleSheet& sheet);
    // Passes an inherited declaration down the subtree of the node, recording
    // it in the node's own inheritable styles when it is an element.
    static void propagateInherited(
        std::string_view origin, HtmlTreeNode& node, std::string_view category, std::string_view property, std::string_view value);
    // Gives the top element of a fragment the inherited declarations of the
    // node of the widget it is inserted under; nothing when that widget has
    // no node of this layer.
    static void inheritIntoFragment(const UIWidget& parent, HtmlTreeNode& element);

    // Reads the declaration text of a "style" or "layout" attribute into the
    // map as a sheet's rule body is read: a later declaration of a property
    // replaces an earlier one, values keep their colons, "!important" is
    // taken off, unsafe properties are left out.
    static void parseInlineStyle(std::string_view text, TextProperties& styles);
    // The node's "style" attribute into its inline styles, its inherited
    // properties pushed down with the widget's html id as their origin.
    static void applyStyleAttribute(UIWidget& widget, HtmlTreeNode& node);
    // Turns the presentational attributes of tables, rows, cells, images,
    // paragraphs, divisions and headings into inline declarations; a
    // property the element declares already keeps its value.
    static ConsumedAttributes translatePresentationalAttributes(UIWidget& widget, HtmlTreeNode& node);

    // Builds the widget's style node from the node's declarations (the state
    // categories as children, then the plain ones in property order, inline
    // values replacing matched ones), resolves the global ZBML variables in
    // it and merges it into the widget's style. Returns the node merged.
    static ZBMLNodePtr buildWidgetStyle(UIWidget& widget, HtmlTreeNode& node);
    // Hands the origins of the widget's inherited declarations to its script
    // field "__onHtmlProcessFinished", then marks the node's styles applied
    // so that later sheets leave it alone.
    static void finishWidgetStyle(UIWidget& widget, HtmlTreeNode& node);
    // The plain inherited declarations that came from an ancestor and that
    // the element's inline styles do not replace.
    static InheritedOrigins inheritedOrigins(const HtmlTreeNode& node);
};

}
