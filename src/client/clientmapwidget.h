#pragma once

#include "clientservices.h"

#include <client/ui/declarations.h>

#include <memory>
#include <thread>

// The client's hold on a game map widget: the widget layer lies below the
// client, so the client reaches its UIMap through this. It keeps no widget
// alive: a widget its parent and scripts let go of dies with its view where
// they let go of it (the logic thread), and this answers as destroyed.
// Each call holds the widget for its own length only.
//
// NOTE: the recording tasks call it too, while the map pass on the logic
// thread may run a script (the loot highlight asks one) that lets the
// widget go. A task's hold may so be the last; the widget must still die on
// the logic thread, where its view leaves the map's list and its script
// object is released, so a hold taken on another thread is let go there.
class ClientMapWidget final : public MapWidget
{
public:
    // Made where the map pool is recorded, on the logic thread.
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
    class Hold;

    std::weak_ptr<UIMap> m_widget;
    std::thread::id m_logicThread;
};
