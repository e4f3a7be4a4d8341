/*
 * Keeps the anchors of each widget in a group and answers what an anchor is tied to and at which
 * coordinate. Edits pass through addAnchor, which asks for a new layout only when an anchor is
 * added or its target changes; centerIn and fill are built on it. The target is stored as an id
 * and an edge, and getHookedWidget looks the id up when it is called. Its result, once known not
 * to be null, goes to getHookedPoint for the coordinate.
 */
#include "uianchorlayout.h"

#include "uiwidget.h"

// The words "parent", "next" and "prev" are tested before ids, so a child with such an id cannot
// be hooked by it.
UIWidgetPtr UIAnchor::getHookedWidget(const UIWidgetPtr& widget, const UIWidgetPtr& parentWidget) const
{
    if (!parentWidget)
        return nullptr;
    if (m_hookedWidgetId == "parent")
        return parentWidget;
    if (m_hookedWidgetId == "next")
        return parentWidget->getChildAfter(widget);
    if (m_hookedWidgetId == "prev")
        return parentWidget->getChildBefore(widget);
    return parentWidget->getChildById(m_hookedWidgetId);
}

int UIAnchor::getHookedPoint(const UIWidgetPtr& hookedWidget, const UIWidgetPtr& parentWidget) const
{
    const bool isParent = hookedWidget == parentWidget;
    // The parent is measured inside its padding and shifted by its virtual offset, a sibling by
    // its plain rectangle. A parent whose padding rectangle starts at 10 with an offset of 30
    // gives a top of -20.
    const Rect rect = isParent ? parentWidget->getPaddingRect() : hookedWidget->getRect();
    const Point offset = isParent ? parentWidget->getVirtualOffset() : Point();
    switch (m_hookedEdge) {
    case Fw::AnchorTop:
        return rect.top() - offset.y;
    case Fw::AnchorBottom:
        return rect.bottom() - offset.y;
    case Fw::AnchorLeft:
        return rect.left() - offset.x;
    case Fw::AnchorRight:
        return rect.right() - offset.x;
    case Fw::AnchorVerticalCenter:
        // The half is rounded down: edges at 10 and 21 give 10 + 11 / 2 = 15.
        return rect.top() + (rect.bottom() - rect.top()) / 2 - offset.y;
    case Fw::AnchorHorizontalCenter:
        return rect.left() + (rect.right() - rect.left()) / 2 - offset.x;
    case Fw::AnchorNone:
        break;
    }
    return 0;
}

UIAnchorPtr UIAnchorGroup::findAnchor(Fw::AnchorEdge anchoredEdge) const
{
    for (const UIAnchorPtr& anchor : m_anchors) {
        if (anchor->getAnchoredEdge() == anchoredEdge)
            return anchor;
    }
    return nullptr;
}

UIAnchorLayoutPtr UIAnchorLayout::create(const UIWidgetPtr& parentWidget)
{
    return std::make_shared<UIAnchorLayout>(parentWidget);
}

void UIAnchorLayout::addAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge, std::string_view hookedWidgetId,
    Fw::AnchorEdge hookedEdge)
{
    if (!anchoredWidget)
        return;
    // The lookup creates the entry on first use, so a null widget has to be turned away before it.
    UIAnchorGroupPtr& group = m_anchorGroups[anchoredWidget];
    if (!group)
        group = std::make_shared<UIAnchorGroup>();

    // An edge keeps one anchor: a new target replaces the old one, and the
    // target "none" leaves a disabled anchor behind.
    if (const UIAnchorPtr existing = group->findAnchor(anchoredEdge)) {
        // Setting the same target again must not cost a layout pass.
        if (existing->getHookedWidgetId() != hookedWidgetId || existing->getHookedEdge() != hookedEdge) {
            existing->setHook(hookedWidgetId, hookedEdge);
            update();
        }
        return;
    }
    if (hookedWidgetId == "none")
        return;
    group->addAnchor(std::make_shared<UIAnchor>(anchoredEdge, hookedWidgetId, hookedEdge));
    update();
}

void UIAnchorLayout::removeAnchors(const UIWidgetPtr& anchoredWidget)
{
    if (m_anchorGroups.erase(anchoredWidget) > 0)
        update();
}

// True as soon as a group exists, even an empty one such as resetAnchors leaves.
bool UIAnchorLayout::hasAnchors(const UIWidgetPtr& anchoredWidget) const
{
    return m_anchorGroups.contains(anchoredWidget);
}

// Unlike removeAnchors this keeps the emptied group and asks for no update.
void UIAnchorLayout::resetAnchors(const UIWidgetPtr& anchoredWidget)
{
    if (const UIAnchorGroupPtr group = getAnchorGroup(anchoredWidget))
        group->clearAnchors();
}

void UIAnchorLayout::centerIn(const UIWidgetPtr& anchoredWidget, std::string_view hookedWidgetId)
{
    addAnchor(anchoredWidget, Fw::AnchorHorizontalCenter, hookedWidgetId, Fw::AnchorHorizontalCenter);
    addAnchor(anchoredWidget, Fw::AnchorVerticalCenter, hookedWidgetId, Fw::AnchorVerticalCenter);
}

// On a fresh group the left and top anchors come first and move the widget, then right and bottom
// stretch it to the far edges.
void UIAnchorLayout::fill(const UIWidgetPtr& anchoredWidget, std::string_view hookedWidgetId)
{
    addAnchor(anchoredWidget, Fw::AnchorLeft, hookedWidgetId, Fw::AnchorLeft);
    addAnchor(anchoredWidget, Fw::AnchorRight, hookedWidgetId, Fw::AnchorRight);
    addAnchor(anchoredWidget, Fw::AnchorTop, hookedWidgetId, Fw::AnchorTop);
    addAnchor(anchoredWidget, Fw::AnchorBottom, hookedWidgetId, Fw::AnchorBottom);
}

std::vector<Fw::AnchorEdge> UIAnchorLayout::getAnchors(const UIWidgetPtr& anchoredWidget) const
{
    std::vector<Fw::AnchorEdge> edges;
    if (const UIAnchorGroupPtr group = getAnchorGroup(anchoredWidget)) {
        for (const UIAnchorPtr& anchor : group->getAnchors())
            edges.push_back(anchor->getAnchoredEdge());
    }
    return edges;
}

// A missing group and a missing anchor both give AnchorNone.
Fw::AnchorEdge UIAnchorLayout::getAnchorType(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge) const
{
    if (const UIAnchorGroupPtr group = getAnchorGroup(anchoredWidget)) {
        if (const UIAnchorPtr anchor = group->findAnchor(anchoredEdge))
            return anchor->getHookedEdge();
    }
    return Fw::AnchorNone;
}

UIAnchorGroupPtr UIAnchorLayout::getAnchorGroup(const UIWidgetPtr& anchoredWidget) const
{
    const auto it = m_anchorGroups.find(anchoredWidget);
    return it == m_anchorGroups.end() ? nullptr : it->second;
}

// Only the widget's own group goes; siblings hooked to it keep their anchors.
void UIAnchorLayout::removeWidget(const UIWidgetPtr& widget)
{
    removeAnchors(widget);
}
