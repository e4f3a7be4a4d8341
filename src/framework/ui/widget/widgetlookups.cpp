/*
 * Answers searches from a widget's child list, its id map and its parent link, changing none of
 * them. The single-level searches look at direct children only, while the recursive ones call
 * themselves on a child and pass up or join what it found. A search without a match gives null or
 * an empty list. The direction of the walk decides which match wins: searches by point or state
 * run from the last child back, those by id and the recursive one by style name run forward.
 */
#include "widgetlookups.h"

#include "uiwidget.h"

#include <framework/ui/uimanager.h>

#include <cmath>

UIWidgetPtr WidgetLookups::getChildById(const UIWidget& widget, std::string_view id)
{
    const auto it = widget.m_childrenById.find(std::string(id));
    return it == widget.m_childrenById.end() ? nullptr : it->second;
}

UIWidgetPtr WidgetLookups::getChildByIndex(const UIWidget& widget, int index)
{
    const int position = widget.positionOfIndex(index);
    // Index 0 is refused whatever position it converts to, because counting starts at 1 from the
    // front and at -1 from the back.
    if (index == 0 || position < 0 || position >= widget.getChildCount())
        return nullptr;
    return widget.m_children[static_cast<size_t>(position)];
}

UIWidgetPtr WidgetLookups::getChildAfter(const UIWidget& widget, const UIWidgetPtr& relativeChild)
{
    if (!relativeChild || relativeChild->m_parent.get() != &widget)
        return nullptr;
    const int index = relativeChild->m_childIndex;
    // m_childIndex counts from 1, so it is already the zero-based slot of the next sibling. Of
    // three children, the one with index 1 yields m_children[1], the second; index 3 has no
    // successor and gives null.
    if (index < 1 || index >= widget.getChildCount())
        return nullptr;
    return widget.m_children[static_cast<size_t>(index)];
}

UIWidgetPtr WidgetLookups::getChildBefore(const UIWidget& widget, const UIWidgetPtr& relativeChild)
{
    if (!relativeChild || relativeChild->m_parent.get() != &widget)
        return nullptr;
    const int index = relativeChild->m_childIndex;
    // Two less than the one-based index is the previous sibling's slot: index 3 yields
    // m_children[1], the second child. Index 1 has nothing before it, and letting it through would
    // make the slot -1.
    if (index <= 1 || index > widget.getChildCount())
        return nullptr;
    return widget.m_children[static_cast<size_t>(index - 2)];
}

UIWidgetPtr WidgetLookups::getRootParent(const UIWidget& widget)
{
    // A widget without a parent is its own root. shared_from_this needs the widget to be owned by
    // a shared pointer already, and the cast drops the const that the reference brought in.
    if (!widget.m_parent)
        return std::const_pointer_cast<UIWidget>(std::static_pointer_cast<const UIWidget>(widget.shared_from_this()));
    UIWidgetPtr root = widget.m_parent;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

UIWidgetPtr WidgetLookups::getChildByPos(const UIWidget& widget, const Point& childPos)
{
    // The padding rectangle limits this search whether or not the widget clips, unlike
    // recursiveGetChildByPos, which applies it to clipping widgets only. Phantom children are
    // found here as well.
    if (!widget.getPaddingRect().contains(childPos))
        return nullptr;
    for (auto it = widget.m_children.rbegin(); it != widget.m_children.rend(); ++it) {
        if ((*it)->isExplicitlyVisible() && (*it)->m_rect.contains(childPos))
            return *it;
    }
    return nullptr;
}

UIWidgetPtr WidgetLookups::getChildByState(const UIWidget& widget, Fw::WidgetState state)
{
    if (state == Fw::InvalidState)
        return nullptr;
    for (auto it = widget.m_children.rbegin(); it != widget.m_children.rend(); ++it) {
        // States are bits of one mask, so a child matches even when it has other states set too.
        if (((*it)->m_states & static_cast<uint32_t>(state)) != 0)
            return *it;
    }
    return nullptr;
}

UIWidgetPtr WidgetLookups::getChildByStyleName(const UIWidget& widget, std::string_view styleName)
{
    for (auto it = widget.m_children.rbegin(); it != widget.m_children.rend(); ++it) {
        // The style is tested first, so getStyleName is never asked of a child that has none.
        if ((*it)->m_style && (*it)->getStyleName() == styleName)
            return *it;
    }
    return nullptr;
}

UIWidgetPtr WidgetLookups::getNearestChild(const UIWidget& widget, const Point& point)
{
    UIWidgetPtr nearest;
    float nearestDistance = 0;
    for (const UIWidgetPtr& child : widget.m_children) {
        if (!child->isExplicitlyVisible())
            continue;
        const Point centre = child->getCenter();
        const float dx = static_cast<float>(centre.x - point.x);
        const float dy = static_cast<float>(centre.y - point.y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the earlier child on a tie: with distances 5, 3 and 3 the
        // second child wins. Testing nearest for null lets the first visible child in whatever its
        // distance. The distance runs to the child's centre, not to its edge.
        if (!nearest || distance < nearestDistance) {
            nearest = child;
            nearestDistance = distance;
        }
    }
    return nearest;
}

UIWidgetPtr WidgetLookups::getHoveredChild(const UIWidget& widget)
{
    const UIWidgetPtr& hovered = g_ui.getHoveredWidget();
    return hovered ? widget.getChildById(hovered->getId()) : nullptr;
}

UIWidgetPtr WidgetLookups::recursiveGetChildById(const UIWidget& widget, std::string_view id)
{
    // The direct children are tried before any branch is entered, so a child of this widget wins
    // over a deeper one with the same id. Below that, the first branch holding a match wins, even
    // if a later branch has one nearer the top.
    if (UIWidgetPtr child = widget.getChildById(id))
        return child;
    for (const UIWidgetPtr& child : widget.m_children) {
        if (UIWidgetPtr found = recursiveGetChildById(*child, id))
            return found;
    }
    return nullptr;
}

UIWidgetPtr WidgetLookups::recursiveGetChildByPos(const UIWidget& widget, const Point& childPos, bool wantsPhantom)
{
    // Only a clipping widget rules out its whole subtree for a point outside its padding
    // rectangle. Without clipping, descendants may reach beyond it and must still be searched.
    if (widget.isClipping() && !widget.getPaddingRect().contains(childPos))
        return nullptr;
    for (auto it = widget.m_children.rbegin(); it != widget.m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (!child->isExplicitlyVisible())
            continue;
        // Descendants come before the child itself, so the deepest match on the topmost branch is
        // returned. The child's own rectangle is not a condition for going down.
        if (UIWidgetPtr found = recursiveGetChildByPos(*child, childPos, wantsPhantom))
            return found;
        // Being phantom excludes only the child itself; its descendants have been searched by now
        // and could have been returned.
        if (child->m_rect.contains(childPos) && (!child->isPhantom() || wantsPhantom))
            return child;
    }
    return nullptr;
}

UIWidgetPtr WidgetLookups::recursiveGetChildByState(const UIWidget& widget, Fw::WidgetState state, bool wantsPhantom)
{
    if (state == Fw::InvalidState)
        return nullptr;
    for (auto it = widget.m_children.rbegin(); it != widget.m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        // A child without the state cuts off its whole subtree, so a descendant is found only when
        // every widget between it and the starting one has the state too.
        if ((child->m_states & static_cast<uint32_t>(state)) == 0)
            continue;
        if (UIWidgetPtr found = recursiveGetChildByState(*child, state, wantsPhantom))
            return found;
        if (!child->isPhantom() || wantsPhantom)
            return child;
    }
    return nullptr;
}

UIWidgetList WidgetLookups::recursiveGetChildren(const UIWidget& widget)
{
    UIWidgetList widgets;
    for (const UIWidgetPtr& child : widget.m_children) {
        // Children of a branch go in before their parent: for A holding A1 and A2, followed by B,
        // the list is A1, A2, A, B.
        const UIWidgetList descendants = recursiveGetChildren(*child);
        widgets.insert(widgets.end(), descendants.begin(), descendants.end());
        widgets.push_back(child);
    }
    return widgets;
}

UIWidgetList WidgetLookups::recursiveGetChildrenByPos(const UIWidget& widget, const Point& childPos)
{
    UIWidgetList widgets;
    if (widget.isClipping() && !widget.getPaddingRect().contains(childPos))
        return widgets;
    for (auto it = widget.m_children.rbegin(); it != widget.m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (!child->isExplicitlyVisible())
            continue;
        // The list runs from the topmost branch down, with descendants ahead of their parent.
        // Phantom widgets are included, since no test here leaves them out.
        const UIWidgetList found = recursiveGetChildrenByPos(*child, childPos);
        widgets.insert(widgets.end(), found.begin(), found.end());
        if (child->m_rect.contains(childPos))
            widgets.push_back(child);
    }
    return widgets;
}

UIWidgetList WidgetLookups::recursiveGetChildrenByMarginPos(const UIWidget& widget, const Point& childPos)
{
    UIWidgetList widgets;
    if (widget.isClipping() && !widget.getPaddingRect().contains(childPos))
        return widgets;
    for (auto it = widget.m_children.rbegin(); it != widget.m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (!child->isExplicitlyVisible())
            continue;
        const UIWidgetList found = recursiveGetChildrenByMarginPos(*child, childPos);
        widgets.insert(widgets.end(), found.begin(), found.end());
        // The margin test widens only the match on the child; the clipping test above still uses
        // the padding rectangle.
        if (child->containsMarginPoint(childPos))
            widgets.push_back(child);
    }
    return widgets;
}

UIWidgetList WidgetLookups::recursiveGetChildrenByState(const UIWidget& widget, Fw::WidgetState state)
{
    UIWidgetList widgets;
    if (state == Fw::InvalidState)
        return widgets;
    for (auto it = widget.m_children.rbegin(); it != widget.m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        // As in recursiveGetChildByState, a child lacking the state hides its descendants from the
        // result.
        if ((child->m_states & static_cast<uint32_t>(state)) == 0)
            continue;
        const UIWidgetList found = recursiveGetChildrenByState(*child, state);
        widgets.insert(widgets.end(), found.begin(), found.end());
        widgets.push_back(child);
    }
    return widgets;
}

UIWidgetList WidgetLookups::recursiveGetChildrenByStyleName(const UIWidget& widget, std::string_view styleName)
{
    UIWidgetList widgets;
    for (const UIWidgetPtr& child : widget.m_children) {
        // Here a parent precedes its descendants, the reverse of the other lists. A child that has
        // no style or another one is left out, but its subtree is still searched.
        if (child->m_style && child->getStyleName() == styleName)
            widgets.push_back(child);
        const UIWidgetList found = recursiveGetChildrenByStyleName(*child, styleName);
        widgets.insert(widgets.end(), found.begin(), found.end());
    }
    return widgets;
}

UIWidgetPtr WidgetLookups::backwardsGetWidgetById(const UIWidget& widget, std::string_view id)
{
    // Each step looks at direct children only, first the widget's own, then its parent's, which
    // include its siblings. The root itself is never a result, as it is nobody's child.
    for (const UIWidget* at = &widget; at; at = at->m_parent.get()) {
        if (UIWidgetPtr found = at->getChildById(id))
            return found;
    }
    return nullptr;
}

Rect WidgetLookups::getChildrenRect(const UIWidget& widget)
{
    const Rect padding = widget.getPaddingRect();
    Rect united;
    for (const UIWidgetPtr& child : widget.m_children) {
        // Validity is judged by the child's own rectangle, while the margin rectangle is what gets
        // united.
        if (child->isExplicitlyVisible() && child->m_rect.isValid())
            united = united.united(child->getMarginRect());
    }
    if (!united.isValid())
        return padding;
    // Width and height are raised separately: children spanning 80x60 in a padding rectangle of
    // 100x50 give 100x60.
    if (united.width() < padding.width())
        united.setWidth(padding.width());
    if (united.height() < padding.height())
        united.setHeight(padding.height());
    return united;
}
