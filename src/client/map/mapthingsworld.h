/*
 * Declares the overrides through which code holding a ThingsWorld reaches map state; the class
 * adds no fields of its own. Tiles cross this boundary as AttachableObjectPtr, as results and as
 * arguments, so a pointer obtained from getTile or getOrCreateTile can be handed back to the
 * elevation, walking-creature and update methods.
 */
#pragma once

#include <client/things/thingsworld.h>

// The map as the game objects reach it: g_map's tiles, attached widgets,
// views, central position and text lists. Installed by the program's
// globals.
class MapThingsWorld : public ThingsWorld
{
public:
    void addAttachedWidget(const UIWidgetPtr& widget, const AttachableObjectPtr& owner) override;
    bool isWidgetAttached(const UIWidgetPtr& widget) const override;
    bool removeAttachedWidget(const UIWidgetPtr& widget) override;
    AttachableObjectPtr getTile(const Position& position) const override;
    TileHooks getTileHooks(const Position& position) const override;
    uint16_t getGroundSpeed(const Position& position) const override;
    int getTileElevation(const Position& position) const override;
    int getElevationOfTile(const AttachableObjectPtr& tile) const override;
    bool canShoot(const Position& position, int distance) const override;
    void updateSelectedThing(const Position& position) override;
    // Not const, unlike getTile, so it cannot be called through a const world.
    AttachableObjectPtr getOrCreateTile(const Position& position) override;
    void addWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature) override;
    void removeWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature) override;
    void notifyTileUpdate(const AttachableObjectPtr& tile, const ThingPtr& thing) override;
    void requestViewsRepaint() override;
    Position getCentralPosition() const override;
    AwareExtents getAwareExtents() const override;
    // The result comes through the callback instead of a return value, so whatever the callback
    // captures must still be alive when it runs.
    void findPathAsync(const Position& start, const Position& goal, std::function<void(const PathFindResultPtr&)> callback) override;
    void removeThing(const ThingPtr& thing) override;
    void removeStaticText(const StaticTextPtr& text) override;
    void removeAnimatedText(const AnimatedTextPtr& text) override;
};
