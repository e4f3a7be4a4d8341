#pragma once

#include "declarations.h"

#include <framework/ui/layouts/uianchorlayout.h>

class Position;

// The anchor layout of a minimap widget: besides the anchors to widgets, it
// holds anchors to the squares of map tiles (UIPositionAnchor).
class UIMapAnchorLayout : public UIAnchorLayout
{
public:
    using UIAnchorLayout::UIAnchorLayout;

    static UIMapAnchorLayoutPtr create(const UIWidgetPtr& parentWidget);

    // Ties one edge of the widget to an edge of the tile's square, in place
    // of the widget's anchor on that edge if it has one, and updates the
    // layout. A null widget is ignored.
    void addPositionAnchor(const UIWidgetPtr& widget, Fw::AnchorEdge anchoredEdge, const Position& position, Fw::AnchorEdge hookedEdge);
};
