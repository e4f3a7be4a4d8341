#pragma once

#include <framework/core/position.h>
#include <framework/ui/layouts/uianchorlayout.h>

// An anchor whose hook is the square of a map tile on the minimap widget
// that lays out the anchored widget: it follows the minimap's zoom, scale
// and camera. Its hooked widget id is empty.
class UIPositionAnchor : public UIAnchor
{
public:
    UIPositionAnchor(Fw::AnchorEdge anchoredEdge, const Position& position, Fw::AnchorEdge hookedEdge);

    // The parent, that is the minimap, whatever the id.
    UIWidget* getHookedWidget(const UIWidget& widget, UIWidget* parentWidget) const override;
    // The hooked edge of the tile's square on the minimap; 0 when the
    // square is invalid (another floor than the camera's, an invalid
    // content rectangle) or the hooked widget is no minimap.
    int getHookedPoint(const UIWidget& hookedWidget, const UIWidget& parentWidget) const override;

    const Position& getPosition() const { return m_position; }

private:
    Position m_position;
};
