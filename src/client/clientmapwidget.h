#pragma once

#include "clientservices.h"

#include <client/ui/declarations.h>

#include <memory>

// The client's hold on a game map widget: the widget layer lies below the
// client, so the client reaches its UIMap through this. It keeps no widget
// alive: a widget its parent and scripts let go of dies with its view where
// they let go of it (the logic thread), and this answers as destroyed.
// Each call holds the widget for its own length only.
class ClientMapWidget final : public MapWidget
{
public:
    explicit ClientMapWidget(const UIMapPtr& widget);

    bool isDestroyed() const override;
    void updateVisibleTiles() override;
    void placeAttachedWidgets() override;
    void draw(DrawPoolType type) override;
    bool isDrawingLights() const override;
    bool isLightLit() const override;
    void addTextTile(const TilePtr& tile) override;
    void removeTextTile(const TilePtr& tile) override;

    UIMapPtr getWidget() const { return m_widget.lock(); }

private:
    std::weak_ptr<UIMap> m_widget;
};
