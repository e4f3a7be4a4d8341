/*
 * Keeps entries by state category and property on each node, and turns them into the style of the
 * node's widget. StoredRule writes the declarations of matching rules into the entries and starts
 * propagateInherited, which writes copies into the descendants; the origin and the important and
 * universal marks of an entry then decide who may replace it. Attribute values go to the separate
 * inline styles, which win over the entries in buildWidgetStyle. Elements also record what was
 * passed through them, so that inheritIntoFragment can hand it to content added later. Since all
 * steps write to the same nodes, their order decides the result.
 */
#include "htmlstylecascade.h"

#include "htmlpresentationalattributes.h"

#include <framework/html/css/cssparser.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/resources/zbmlchildadder.h>
#include <framework/resources/zbmlnode.h>
#include <framework/resources/zbmlparser.h>
#include <framework/ui/html/htmlnames.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <framework/core/string.h>

#include <algorithm>
#include <vector>

namespace html {

namespace stylecascade {
namespace {

constexpr std::string_view kPlain = HtmlStyleCascade::kPlainCategory;

// The override rule: whether a declaration of a rule replaces the entry a
// node holds for its property.
bool overrides(const HtmlStyleDeclaration& held, bool important, bool universal)
{
    // A normal "*" declaration replaces only another normal "*" one, so it leaves inherited
    // values, which are stored as not universal, in place. An important "*" replaces everything
    // but an important declaration of another rule.
    if (universal)
        return held.universal ? !held.important || important : important && !held.important;
    // Of two important declarations from ordinary rules the first stays, while an important "*"
    // still gives way to an important ordinary one.
    return !held.important || (held.universal && important);
}

// Whether an inherited value may take the entry's place: an own declaration
// of the node (no origin, not universal) or an important one stays.
bool yieldsToInherited(const HtmlStyleDeclaration* held)
{
    // An own declaration is known by its empty origin: storeOn clears it and storeInherited sets
    // it. Entries of "*" rules have an empty origin too, hence the separate test of universal.
    return !held || (!held->important && (held->universal || !held->origin.empty()));
}

// Null for a missing category as for a missing property; yieldsToInherited takes both as a free
// place.
const HtmlStyleDeclaration* findDeclaration(const StyleCategories& categories, std::string_view category, std::string_view property)
{
    const auto styles = categories.find(category);
    if (styles == categories.end())
        return nullptr;
    const auto it = styles->second.find(property);
    return it == styles->second.end() ? nullptr : &it->second;
}

// Stores the inherited value in the node's entry for the property unless
// the entry keeps its own; whether it was stored.
bool storeInherited(
    HtmlTreeNode& node, std::string_view origin, std::string_view category, std::string_view property, std::string_view value)
{
    StyleCategories& categories = node.getComputedStyles();
    auto styles = categories.find(category);
    if (styles == categories.end())
        styles = categories.emplace(std::string(category), StyleProperties()).first;
    auto it = styles->second.find(property);
    if (it == styles->second.end())
        it = styles->second.emplace(std::string(property), HtmlStyleDeclaration()).first;
    else if (!yieldsToInherited(&it->second))
        return false;
    HtmlStyleDeclaration& held = it->second;
    held.value = value;
    held.origin = origin;
    // Importance is not passed down with the value. The entry stays an ordinary one that a later
    // rule matching this node, other than a normal "*", or a later walk from an ancestor can
    // replace.
    held.important = false;
    held.universal = false;
    return true;
}

// Holds the value last passed through the element, whether it came from the element's own
// declaration or from an ancestor.
void recordInheritable(HtmlTreeNode& node, std::string_view category, std::string_view property, std::string_view value)
{
    TextCategories& categories = node.getInheritableStyles();
    auto styles = categories.find(category);
    if (styles == categories.end())
        styles = categories.emplace(std::string(category), TextProperties()).first;
    if (const auto it = styles->second.find(property); it != styles->second.end())
        it->second = value;
    else
        styles->second.emplace(std::string(property), std::string(value));
}

// The selectors of a rule that share one list of state pseudo-classes,
// joined into one selector list, so that each selector is styled with its
// own states and the common rule of a single list costs one query.
struct SelectorGroup
{
    css::StateList states;
    std::string selectorList;
};

// Groups stand in the order their states first appear. Selectors a, b, c with the states hover,
// none, hover give "a,c" under hover and "b" under none. The lists are compared in order, so the
// same states written the other way round form a group of their own.
std::vector<SelectorGroup> groupSelectors(const css::Rule& rule)
{
    std::vector<SelectorGroup> groups;
    for (size_t i = 0; i < rule.selectors.size(); ++i) {
        // A selector with no entry in rule.states counts as one without states.
        const css::StateList states = i < rule.states.size() ? rule.states[i] : css::StateList();
        const auto same = [&](const SelectorGroup& group) { return std::ranges::equal(group.states, states); };
        auto group = std::find_if(groups.begin(), groups.end(), same);
        if (group == groups.end())
            group = groups.insert(groups.end(), SelectorGroup{states, {}});
        else
            group->selectorList += ',';
        group->selectorList += rule.selectors[i];
    }
    return groups;
}

// Each state gives a category of its own: hover with a negated disabled gives "$hover" and
// "$!disabled", and storeOn writes the declarations under both.
std::vector<std::string> categoriesOf(css::StateList states)
{
    if (states.empty())
        return {std::string(kPlain)};
    std::vector<std::string> categories;
    for (const css::StatePseudo& state : states)
        categories.push_back((state.negated ? "$!" : "$") + state.name);
    return categories;
}

// What a rule stores, read once for all its matches: its safe declarations,
// each with whether it is passed down, and whether it is a "*" rule.
struct StoredRule
{
    struct Entry
    {
        // Points into the rule, which must outlive the StoredRule; applyStyleSheet keeps both
        // within one step of its loop.
        const css::Declaration* declaration;
        bool inherited;
    };

    // Only a rule whose single selector is "*" is universal; a list such as "*, p" makes an
    // ordinary rule.
    explicit StoredRule(const css::Rule& rule) : universal(rule.selectors.size() == 1 && rule.selectors.front() == "*")
    {
        for (const css::Declaration& declaration : rule.declarations) {
            // Values of a "*" rule are not passed down, since the rule matches the descendants
            // itself. Passing them on would store them as inherited values, which a normal "*"
            // declaration cannot replace.
            if (HtmlStyleCascade::isSafeProperty(declaration.property))
                entries.push_back({&declaration, !universal && HtmlStyleCascade::isInheritedProperty(declaration.property)});
        }
    }

    void storeOn(HtmlTreeNode& match, const std::string& origin, const std::vector<std::string>& categories) const
    {
        for (const std::string& category : categories) {
            StyleProperties& styles = match.getComputedStyles()[category];
            for (const auto& [declaration, inherited] : entries) {
                // A fresh entry is filled without asking overrides; only one that was there before
                // is weighed against the new declaration.
                auto [it, added] = styles.try_emplace(declaration->property);
                HtmlStyleDeclaration& held = it->second;
                if (!added && !overrides(held, declaration->important, universal))
                    continue;
                held.value = declaration->value;
                held.origin.clear();
                held.important = declaration->important;
                held.universal = universal;
                // Only a declaration that won its place is passed down. The walk writes entries of
                // the descendants, not of this node, so the references held here stay good.
                if (inherited)
                    HtmlStyleCascade::propagateInherited(origin, match, category, declaration->property, declaration->value);
            }
        }
    }

    bool universal;
    std::vector<Entry> entries;
};

// Inline styles block later declarations of the same property, which is how the "style" attribute,
// applied before, and the first of two collected declarations win. A matching rule's own or
// important declaration blocks them too, while an inherited value or a normal "*" one gives way: a
// text-align inherited from an ancestor is replaced by the element's own.
void mergeDeclaration(UIWidget& widget, HtmlTreeNode& node, std::string_view property, std::string_view value)
{
    if (node.getInlineStyles().contains(property))
        return;
    if (!yieldsToInherited(findDeclaration(node.getComputedStyles(), kPlain, property)))
        return;
    node.setInlineStyle(property, value);
    if (HtmlStyleCascade::isInheritedProperty(property))
        HtmlStyleCascade::propagateInherited(widget.getHtmlId(), node, kPlain, property, value);
}

ZBMLNodePtr makeValueNode(std::string_view tag, std::string_view value)
{
    ZBMLNodePtr child = ZBMLNode::create(tag, true);
    child->setValue(value);
    return child;
}

// The state categories by name: their order among the style node's children
// has no meaning, and a fixed one keeps the node the same from run to run.
std::vector<const StyleCategories::value_type*> stateCategories(const StyleCategories& categories)
{
    // The pointers lead into the node's map and hold only while no category is removed from it.
    std::vector<const StyleCategories::value_type*> states;
    for (const auto& entry : categories) {
        if (entry.first != kPlain)
            states.push_back(&entry);
    }
    std::sort(states.begin(), states.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return states;
}

} // namespace
} // namespace stylecascade

bool HtmlStyleCascade::isInheritedProperty(std::string_view name)
{
    if (name.starts_with('*'))
        name.remove_prefix(1);
    return inheritedCssProperties.contains(name);
}

bool HtmlStyleCascade::isSafeProperty(std::string_view name)
{
    // The test for an empty name comes first, as front() of an empty view is undefined.
    return !name.empty() && name.front() != '@' && name.front() != '&' && name.front() != '!' && name != "__class";
}

std::string HtmlStyleCascade::normalizeLength(std::string_view text)
{
    std::string length(stdext::trimmed(text));
    // "100" becomes "100px", while "50%", "1.5" and "-3" stay. Without the test for empty text,
    // all_of would hold for no characters and give a bare "px".
    if (!length.empty() && std::ranges::all_of(length, [](char c) { return c >= '0' && c <= '9'; }))
        length += "px";
    return length;
}

void HtmlStyleCascade::applyStyleSheet(const HtmlTreeNode& root, const css::StyleSheet& sheet)
{
    for (const css::Rule& rule : sheet.rules) {
        const stylecascade::StoredRule stored(rule);
        // Saves the tree queries for a rule with nothing to store.
        if (stored.entries.empty())
            continue;
        for (const stylecascade::SelectorGroup& group : stylecascade::groupSelectors(rule)) {
            const std::vector<std::string> categories = stylecascade::categoriesOf(group.states);
            for (const HtmlTreeNodePtr& match : root.querySelectorAll(group.selectorList)) {
                const UIWidgetPtr widget = match->getWidget();
                // The widget's html id becomes the origin of whatever the match passes down.
                if (widget && !match->areStylesApplied())
                    stored.storeOn(*match, widget->getHtmlId(), categories);
            }
        }
    }
}

// The views must stay good for the whole walk, which overwrites the inheritable maps of the
// elements it visits and the entries of their descendants; they must not point into those.
void HtmlStyleCascade::propagateInherited(
    std::string_view origin, HtmlTreeNode& node, std::string_view category, std::string_view property, std::string_view value)
{
    // With a stack of its own, as a tree may be deeper than the call stack,
    // kept from call to call: a sheet makes thousands of these walks, most
    // of a few nodes. Nothing in the walk leads back here.
    thread_local std::vector<HtmlTreeNode*> pending;
    pending.assign(1, &node);
    while (!pending.empty()) {
        HtmlTreeNode& parent = *pending.back();
        // `parent` refers to the node and not to the slot of the stack, so it outlives the pop and
        // the pushes below.
        pending.pop_back();
        if (parent.isElement())
            stylecascade::recordInheritable(parent, category, property, value);
        for (const HtmlTreeNodePtr& child : parent.getChildren()) {
            // A child that keeps its own declaration is not pushed, so its subtree keeps what that
            // child passed down. Text children take the value as well, though only elements record
            // it.
            if (stylecascade::storeInherited(*child, origin, category, property, value))
                pending.push_back(child.get());
        }
    }
}

void HtmlStyleCascade::inheritIntoFragment(const UIWidget& parent, HtmlTreeNode& element)
{
    const auto* parentNode = dynamic_cast<const HtmlTreeNode*>(parent.getHtmlNode().get());
    if (!parentNode || parentNode == &element)
        return;
    const std::string& origin = parent.getHtmlId();
    // The parent's node is not within the fragment: the walks below leave
    // its map alone.
    const TextCategories& inheritable = parentNode->getInheritableStyles();
    // Taken over whole, so that a fragment put under this element later finds the same
    // declarations to inherit.
    element.getInheritableStyles() = inheritable;
    for (const auto& [category, properties] : inheritable) {
        for (const auto& [property, value] : properties) {
            // An entry the element keeps for itself also shields its descendants, so no walk
            // starts for it.
            if (stylecascade::storeInherited(element, origin, category, property, value))
                propagateInherited(origin, element, category, property, value);
        }
    }
}

void HtmlStyleCascade::parseInlineStyle(std::string_view text, TextProperties& styles)
{
    std::vector<css::Declaration> declarations;
    css::detail::parseDeclarations(text, declarations);
    for (css::Declaration& declaration : declarations) {
        // The name is tested before it is moved out of the declaration.
        if (isSafeProperty(declaration.property))
            styles.insert_or_assign(std::move(declaration.property), std::move(declaration.value));
    }
}

void HtmlStyleCascade::applyStyleAttribute(UIWidget& widget, HtmlTreeNode& node)
{
    const std::string* style = node.findAttr("style");
    if (!style || style->empty())
        return;
    TextProperties declared;
    parseInlineStyle(*style, declared);
    for (const auto& [property, value] : declared)
        node.setInlineStyle(property, value);
    // Goes over all inline styles of the node, not just those read above. The walk changes
    // computed and inheritable styles only, so the map is not altered while it is read.
    for (const auto& [property, value] : node.getInlineStyles()) {
        if (isInheritedProperty(property))
            propagateInherited(widget.getHtmlId(), node, kPlainCategory, property, value);
    }
}

ConsumedAttributes HtmlStyleCascade::translatePresentationalAttributes(UIWidget& widget, HtmlTreeNode& node)
{
    ConsumedAttributes consumed;
    for (const auto& [property, value] : HtmlPresentationalAttributes::collect(node, consumed))
        stylecascade::mergeDeclaration(widget, node, property, value);
    return consumed;
}

ZBMLNodePtr HtmlStyleCascade::buildWidgetStyle(UIWidget& widget, HtmlTreeNode& node)
{
    const ZBMLNodePtr style = ZBMLNode::create();
    ZBMLChildAdder children(*style);
    const StyleCategories& computed = node.getComputedStyles();
    for (const auto* state : stylecascade::stateCategories(computed)) {
        ZBMLNodePtr category = ZBMLNode::create(state->first, true);
        for (const auto& [property, declaration] : state->second)
            category->addChild(stylecascade::makeValueNode(property, declaration.value));
        children.add(std::move(category));
    }
    // The plain declarations and the inline ones in one pass in property
    // order, an inline value taking the place of a matched one.
    static const StyleProperties kNone;
    const auto plain = computed.find(kPlainCategory);
    // The static empty map lets `matched` refer to a map in either case, without a copy.
    const StyleProperties& matched = plain == computed.end() ? kNone : plain->second;
    const TextProperties& own = node.getInlineStyles();
    auto m = matched.begin();
    auto i = own.begin();
    while (m != matched.end() || i != own.end()) {
        // Both maps are sorted by property, so one step takes the smaller name. With color and
        // width matched and border and color inline, the children are the inline border, the
        // inline color and the matched width.
        if (i == own.end() || (m != matched.end() && m->first < i->first)) {
            children.add(stylecascade::makeValueNode(m->first, m->second.value));
            ++m;
            continue;
        }
        // The matched declaration of the same property is skipped, or it would be added as a
        // second child after the inline one.
        if (m != matched.end() && m->first == i->first)
            ++m;
        children.add(stylecascade::makeValueNode(i->first, i->second));
        ++i;
    }
    children.finish();
    // Variables are resolved before the merge, so the widget receives the final values.
    ZBMLParser::processVariables(style, g_ui.getStyleVariables(), nullptr);
    widget.mergeStyle(style);
    return style;
}

void HtmlStyleCascade::finishWidgetStyle(UIWidget& widget, HtmlTreeNode& node)
{
    // The script runs before the mark is set, so during the call the node still counts as not yet
    // styled.
    widget.callLuaField("__onHtmlProcessFinished", inheritedOrigins(node));
    node.setStylesApplied(true);
}

InheritedOrigins HtmlStyleCascade::inheritedOrigins(const HtmlTreeNode& node)
{
    InheritedOrigins origins;
    const auto plain = node.getComputedStyles().find(kPlainCategory);
    if (plain == node.getComputedStyles().end())
        return origins;
    for (const auto& [property, declaration] : plain->second) {
        // An empty origin means the value came from a rule matching the node itself, so there is
        // no ancestor to name.
        if (!declaration.origin.empty() && isInheritedProperty(property) && !node.getInlineStyles().contains(property))
            origins.emplace(property, declaration.origin);
    }
    return origins;
}

}
