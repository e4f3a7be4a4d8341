/*
 * Keeps the anchors that tie a child's edges to a sibling or to the parent, and turns a hooked
 * edge into a coordinate. Anchors are found through a map keyed by the widget's address, whose
 * entries hold strong references until removeAnchors erases them. Edits raise one change count
 * shared by all layouts, and a layout rebuilds its flat plan once that count has moved on. Adding,
 * replacing or removing an anchor also calls update(); resetAnchors does not.
 */
#include "uianchorlayout.h"

#include <framework/ui/widget/uiwidget.h>

UIWidget* UIAnchor::getHookedWidget(const UIWidget& widget, UIWidget* parentWidget) const
{
    if (!parentWidget)
        return nullptr;
    if (m_hook == Hook::Parent)
        return parentWidget;
    if (m_hook == Hook::Sibling)
        return parentWidget->getChildById(m_hookedWidgetId).get();
    const UIWidgetList& siblings = parentWidget->getChildren();
    // The child index counts from one, so siblings[index] is the next child and siblings[index -
    // 2] the previous: index 3 of five has its next at 3 and its previous at 1. A widget under
    // another parent gets -1, which fails both range checks and gives null.
    const int index = widget.getParent().get() == parentWidget ? widget.getChildIndex() : -1;
    if (m_hook == Hook::Next)
        return index >= 1 && index < static_cast<int>(siblings.size()) ? siblings[static_cast<size_t>(index)].get() : nullptr;
    return index >= 2 && index <= static_cast<int>(siblings.size()) ? siblings[static_cast<size_t>(index - 2)].get() : nullptr;
}

void UIAnchor::setHook(std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge)
{
    // Plans hold copies of the hook and its edge; without the count they would go on using the old
    // target.
    UIAnchorGroup::noteChange();
    m_hookedWidgetId = hookedWidgetId;
    m_hookedEdge = hookedEdge;
    if (hookedWidgetId == "parent")
        m_hook = Hook::Parent;
    else if (hookedWidgetId == "next")
        m_hook = Hook::Next;
    else if (hookedWidgetId == "prev")
        m_hook = Hook::Prev;
    else
        m_hook = Hook::Sibling;
}

int UIAnchor::getHookedPoint(const UIWidget& hookedWidget, const UIWidget& parentWidget) const
{
    return hookedPoint(m_hookedEdge, hookedWidget, parentWidget);
}

int UIAnchor::hookedPoint(Fw::AnchorEdge hookedEdge, const UIWidget& hookedWidget, const UIWidget& parentWidget)
{
    const bool isParent = &hookedWidget == &parentWidget;
    const Rect rect = isParent ? parentWidget.getPaddingRect() : hookedWidget.getRect();
    // Only the parent's point takes off the virtual offset: an edge at 100 with an offset of 30
    // gives 70, while a sibling's rectangle is taken as it stands.
    const Point offset = isParent ? parentWidget.getVirtualOffset() : Point();
    return pointOfRect(hookedEdge, rect, offset);
}

namespace {

// One count for all layouts: an edit in one makes the plans of the others stale too, which costs
// them a rebuild at their next pass but changes no result.
uint64_t anchorChanges = 0;

}

uint64_t UIAnchorGroup::changeCount()
{
    return anchorChanges;
}

void UIAnchorGroup::noteChange()
{
    ++anchorChanges;
}

void UIAnchorGroup::addAnchor(UIAnchorPtr anchor)
{
    noteChange();
    m_anchors.push_back(std::move(anchor));
}

void UIAnchorGroup::clearAnchors()
{
    noteChange();
    m_anchors.clear();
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
    AnchoredWidget& entry = m_anchorGroups[anchoredWidget.get()];
    // The lookup has just made an empty entry for a new widget. The strong reference stored here
    // keeps the widget alive, and so its address valid as the key, until removeAnchors.
    if (!entry.group) {
        UIAnchorGroup::noteChange();
        entry = {anchoredWidget, std::make_shared<UIAnchorGroup>()};
    }
    const UIAnchorGroupPtr group = entry.group;

    // An edge keeps one anchor: a new target replaces the old one, and the
    // target "none" leaves a disabled anchor behind.
    if (const UIAnchorPtr existing = group->findAnchor(anchoredEdge)) {
        // Setting the same target again changes nothing, so it neither makes plans stale nor asks
        // for an update.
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
    if (m_anchorGroups.erase(anchoredWidget.get()) > 0) {
        // The plan holds the widget too: it goes now, not at the next pass.
        m_plan.clear();
        m_planAnchors.clear();
        m_planIndex.clear();
        m_planBuilt = false;
        UIAnchorGroup::noteChange();
        update();
    }
}

bool UIAnchorLayout::hasAnchors(const UIWidgetPtr& anchoredWidget) const
{
    // Tells whether the widget has an entry, not whether it has anchors: the answer stays true
    // after resetAnchors has emptied the group.
    return m_anchorGroups.contains(anchoredWidget.get());
}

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

void UIAnchorLayout::fill(const UIWidgetPtr& anchoredWidget, std::string_view hookedWidgetId)
{
    // Left goes before right and top before bottom: on a widget without anchors the first moves
    // the rectangle and the second stretches it to the far edge.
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
    const auto it = m_anchorGroups.find(anchoredWidget.get());
    return it == m_anchorGroups.end() ? nullptr : it->second.group;
}

UIAnchorGroup* UIAnchorLayout::findGroup(const UIWidget* widget) const
{
    const auto it = m_anchorGroups.find(widget);
    return it == m_anchorGroups.end() ? nullptr : it->second.group.get();
}

void UIAnchorLayout::removeWidget(const UIWidgetPtr& widget)
{
    removeAnchors(widget);
}
