#pragma once

class AttachedWidgetRegistry;
class Position;

// Each change of a tile's stack, as the map's listeners hear of it.
enum class MapTileUpdate { Add = 0, Remove = 1, Clean = 2 };

// What the map tells its views of its changes. A view registers itself
// with its map for its life (Map::addMapView); the map calls nothing else
// of it, so the store knows no view.
//
// Every call comes from the logic thread.
class MapListener
{
public:
    virtual ~MapListener() = default;

    // A tile's stack changed; opaqueThing when the thing added or removed
    // is opaque. After a clean the tile may leave its slot.
    virtual void onTileUpdate(const Position& position, bool opaqueThing, MapTileUpdate operation) = 0;
    // Tiles are about to leave their slots without a notification of their
    // own: whatever holds them without a count lets them go.
    virtual void onTilesReleased() = 0;
    // The central position moved: what is shown is collected again.
    virtual void onCentralPositionChange() = 0;
    // A walk, a jump or a re-appearance moved what views place over the map.
    virtual void onViewsRepaint() = 0;
    // Creatures are about to leave the map with the session.
    virtual void onCreaturesCleared() = 0;
    // Shift was pressed or released.
    virtual void onShiftChange(bool held) = 0;
    // The server set the world light: the view's ambient light follows.
    virtual void onWorldLightChange() = 0;
    // The widgets attached to map objects are to be moved over the view.
    virtual void placeAttachedWidgets(const AttachedWidgetRegistry& widgets) const = 0;
};
