// Read-only queries over a widget's children and ancestors.

#include "uiwidget.h"

#include <framework/ui/uimanager.h>

#include <cmath>

UIWidgetPtr UIWidget::getChildById(std::string_view id) const
{
    const auto it = m_childrenById.find(std::string(id));
    return it == m_childrenById.end() ? nullptr : it->second;
}

UIWidgetPtr UIWidget::getChildByIndex(int index) const
{
    const int position = positionOfIndex(index);
    if (index == 0 || position < 0 || position >= getChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(position)];
}

UIWidgetPtr UIWidget::getChildAfter(const UIWidgetPtr& relativeChild) const
{
    if (!relativeChild || relativeChild->m_parent.get() != this)
        return nullptr;
    const int index = relativeChild->m_childIndex;
    if (index < 1 || index >= getChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

UIWidgetPtr UIWidget::getChildBefore(const UIWidgetPtr& relativeChild) const
{
    if (!relativeChild || relativeChild->m_parent.get() != this)
        return nullptr;
    const int index = relativeChild->m_childIndex;
    if (index <= 1 || index > getChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index - 2)];
}

UIWidgetPtr UIWidget::getRootParent() const
{
    if (!m_parent)
        return std::const_pointer_cast<UIWidget>(std::static_pointer_cast<const UIWidget>(shared_from_this()));
    UIWidgetPtr root = m_parent;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

UIWidgetPtr UIWidget::getChildByPos(const Point& childPos) const
{
    if (!getPaddingRect().contains(childPos))
        return nullptr;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if ((*it)->isExplicitlyVisible() && (*it)->m_rect.contains(childPos))
            return *it;
    }
    return nullptr;
}

UIWidgetPtr UIWidget::getChildByState(Fw::WidgetState state) const
{
    if (state == Fw::InvalidState)
        return nullptr;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (((*it)->m_states & static_cast<uint32_t>(state)) != 0)
            return *it;
    }
    return nullptr;
}

UIWidgetPtr UIWidget::getChildByStyleName(std::string_view styleName) const
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if ((*it)->m_style && (*it)->getStyleName() == styleName)
            return *it;
    }
    return nullptr;
}

UIWidgetPtr UIWidget::getNearestChild(const Point& point) const
{
    UIWidgetPtr nearest;
    float nearestDistance = 0;
    for (const UIWidgetPtr& child : m_children) {
        if (!child->isExplicitlyVisible())
            continue;
        const Point centre = child->getCenter();
        const float dx = static_cast<float>(centre.x - point.x);
        const float dy = static_cast<float>(centre.y - point.y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (!nearest || distance < nearestDistance) {
            nearest = child;
            nearestDistance = distance;
        }
    }
    return nearest;
}

UIWidgetPtr UIWidget::getHoveredChild() const
{
    const UIWidgetPtr& hovered = g_ui.getHoveredWidget();
    return hovered ? getChildById(hovered->getId()) : nullptr;
}

UIWidgetPtr UIWidget::recursiveGetChildById(std::string_view id) const
{
    if (UIWidgetPtr child = getChildById(id))
        return child;
    for (const UIWidgetPtr& child : m_children) {
        if (UIWidgetPtr found = child->recursiveGetChildById(id))
            return found;
    }
    return nullptr;
}

UIWidgetPtr UIWidget::recursiveGetChildByPos(const Point& childPos, bool wantsPhantom) const
{
    if (isClipping() && !getPaddingRect().contains(childPos))
        return nullptr;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (!child->isExplicitlyVisible())
            continue;
        if (UIWidgetPtr found = child->recursiveGetChildByPos(childPos, wantsPhantom))
            return found;
        if (child->m_rect.contains(childPos) && (!child->isPhantom() || wantsPhantom))
            return child;
    }
    return nullptr;
}

UIWidgetPtr UIWidget::recursiveGetChildByState(Fw::WidgetState state, bool wantsPhantom) const
{
    if (state == Fw::InvalidState)
        return nullptr;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if ((child->m_states & static_cast<uint32_t>(state)) == 0)
            continue;
        if (UIWidgetPtr found = child->recursiveGetChildByState(state, wantsPhantom))
            return found;
        if (!child->isPhantom() || wantsPhantom)
            return child;
    }
    return nullptr;
}

UIWidgetList UIWidget::recursiveGetChildren() const
{
    UIWidgetList widgets;
    for (const UIWidgetPtr& child : m_children) {
        const UIWidgetList descendants = child->recursiveGetChildren();
        widgets.insert(widgets.end(), descendants.begin(), descendants.end());
        widgets.push_back(child);
    }
    return widgets;
}

UIWidgetList UIWidget::recursiveGetChildrenByPos(const Point& childPos) const
{
    UIWidgetList widgets;
    if (isClipping() && !getPaddingRect().contains(childPos))
        return widgets;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (!child->isExplicitlyVisible())
            continue;
        const UIWidgetList found = child->recursiveGetChildrenByPos(childPos);
        widgets.insert(widgets.end(), found.begin(), found.end());
        if (child->m_rect.contains(childPos))
            widgets.push_back(child);
    }
    return widgets;
}

UIWidgetList UIWidget::recursiveGetChildrenByMarginPos(const Point& childPos) const
{
    UIWidgetList widgets;
    if (isClipping() && !getPaddingRect().contains(childPos))
        return widgets;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (!child->isExplicitlyVisible())
            continue;
        const UIWidgetList found = child->recursiveGetChildrenByMarginPos(childPos);
        widgets.insert(widgets.end(), found.begin(), found.end());
        if (child->containsMarginPoint(childPos))
            widgets.push_back(child);
    }
    return widgets;
}

UIWidgetList UIWidget::recursiveGetChildrenByState(Fw::WidgetState state) const
{
    UIWidgetList widgets;
    if (state == Fw::InvalidState)
        return widgets;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if ((child->m_states & static_cast<uint32_t>(state)) == 0)
            continue;
        const UIWidgetList found = child->recursiveGetChildrenByState(state);
        widgets.insert(widgets.end(), found.begin(), found.end());
        widgets.push_back(child);
    }
    return widgets;
}

UIWidgetList UIWidget::recursiveGetChildrenByStyleName(std::string_view styleName) const
{
    UIWidgetList widgets;
    for (const UIWidgetPtr& child : m_children) {
        if (child->m_style && child->getStyleName() == styleName)
            widgets.push_back(child);
        const UIWidgetList found = child->recursiveGetChildrenByStyleName(styleName);
        widgets.insert(widgets.end(), found.begin(), found.end());
    }
    return widgets;
}

UIWidgetPtr UIWidget::backwardsGetWidgetById(std::string_view id) const
{
    for (const UIWidget* widget = this; widget; widget = widget->m_parent.get()) {
        if (UIWidgetPtr found = widget->getChildById(id))
            return found;
    }
    return nullptr;
}

Rect UIWidget::getChildrenRect() const
{
    const Rect padding = getPaddingRect();
    Rect united;
    for (const UIWidgetPtr& child : m_children) {
        if (child->isExplicitlyVisible() && child->m_rect.isValid())
            united = united.united(child->getMarginRect());
    }
    if (!united.isValid())
        return padding;
    if (united.width() < padding.width())
        united.setWidth(padding.width());
    if (united.height() < padding.height())
        united.setHeight(padding.height());
    return united;
}
