#pragma once

#include <client/things/thingsworld.h>

// The map as the game objects reach it: g_map's tiles, attached widgets and
// central position. Installed by the program's globals.
// FIXME: the map's texts answer here once they exist.
class MapThingsWorld : public ThingsWorld
{
public:
    void addAttachedWidget(const UIWidgetPtr& widget, const AttachableObjectPtr& owner) override;
    bool isWidgetAttached(const UIWidgetPtr& widget) const override;
    bool removeAttachedWidget(const UIWidgetPtr& widget) override;
    AttachableObjectPtr getTile(const Position& position) const override;
    TileHooks getTileHooks(const Position& position) const override;
    Position getCentralPosition() const override;
    AwareExtents getAwareExtents() const override;
    void removeThing(const ThingPtr& thing) override;
};
