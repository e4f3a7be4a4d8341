// Read-only queries over a widget's children and ancestors.

#include "uiwidget.h"

UIWidgetPtr UIWidget::getChildById(std::string_view id) const
{
    // The map is keyed by owned strings, so the view is copied into one for the search. An id with
    // no entry gives null.
    const auto it = m_childrenById.find(std::string(id));
    return it == m_childrenById.end() ? nullptr : it->second;
}

UIWidgetPtr UIWidget::getChildByIndex(int index) const
{
    // Counts from 1, or from the end when negative: with three children, 3 becomes position 2 and
    // so does -1. Index 0 becomes 3, one past the end.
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
    // A child's 1-based index is also the 0-based position of the child after it. The last child
    // was turned away above.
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
