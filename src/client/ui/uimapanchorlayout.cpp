#include "uimapanchorlayout.h"

#include "uipositionanchor.h"

#include <algorithm>
#include <memory>
#include <vector>

UIMapAnchorLayoutPtr UIMapAnchorLayout::create(const UIWidgetPtr& parentWidget)
{
    return std::make_shared<UIMapAnchorLayout>(parentWidget);
}

void UIMapAnchorLayout::addPositionAnchor(
    const UIWidgetPtr& widget, Fw::AnchorEdge anchoredEdge, const Position& position, Fw::AnchorEdge hookedEdge)
{
    if (!widget)
        return;
    UIAnchorPtr anchor = std::make_shared<UIPositionAnchor>(anchoredEdge, position, hookedEdge);
    UIAnchorGroupPtr group = getAnchorGroup(widget);
    if (!group) {
        // NOTE: an anchor to "none" on an edge the widget has no anchor on
        // makes the widget's group and adds no anchor (nor updates).
        addAnchor(widget, anchoredEdge, "none", Fw::AnchorNone);
        group = getAnchorGroup(widget);
    }
    // The anchor on the same edge is replaced where it stands.
    std::vector<UIAnchorPtr> anchors = group->getAnchors();
    const auto same = std::find_if(
        anchors.begin(), anchors.end(), [anchoredEdge](const UIAnchorPtr& held) { return held->getAnchoredEdge() == anchoredEdge; });
    if (same != anchors.end())
        *same = std::move(anchor);
    else
        anchors.push_back(std::move(anchor));
    group->clearAnchors();
    for (UIAnchorPtr& held : anchors)
        group->addAnchor(std::move(held));
    update();
}
