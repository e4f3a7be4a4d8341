/*
 * Turns a map position into a coordinate for the anchor layout. The parent is handed back as the
 * hooked widget, then asked as a minimap for the tile's rectangle, and one edge or midpoint of it
 * becomes the hook. Nothing is cached: each call asks the minimap again.
 */
#include "uipositionanchor.h"

#include "uiminimap.h"

#include <cstdint>

UIPositionAnchor::UIPositionAnchor(Fw::AnchorEdge anchoredEdge, const Position& position, Fw::AnchorEdge hookedEdge)
    : UIAnchor(anchoredEdge, {}, hookedEdge), m_position(position)
{}

UIWidget* UIPositionAnchor::getHookedWidget(const UIWidget& /*widget*/, UIWidget* parentWidget) const
{
    return parentWidget;
}

int UIPositionAnchor::getHookedPoint(const UIWidget& hookedWidget, const UIWidget& /*parentWidget*/) const
{
    const auto* minimap = dynamic_cast<const UIMinimap*>(&hookedWidget);
    if (!minimap)
        return 0;
    const Rect square = minimap->getTileRect(m_position);
    if (!square.isValid())
        return 0;
    // Halves of sums that may come near the limits of int.
    const auto middle = [](int low, int high) { return static_cast<int>(low + (static_cast<int64_t>(high) - low) / 2); };
    switch (getHookedEdge()) {
    case Fw::AnchorTop: return square.y1;
    case Fw::AnchorBottom: return square.y2;
    case Fw::AnchorLeft: return square.x1;
    case Fw::AnchorRight: return square.x2;
    // A y value, as the horizontal centre is an x. Edges 10 and 15 give 10 + 5 / 2 = 12.
    case Fw::AnchorVerticalCenter: return middle(square.y1, square.y2);
    case Fw::AnchorHorizontalCenter: return middle(square.x1, square.x2);
    case Fw::AnchorNone: break;
    }
    return 0;
}
