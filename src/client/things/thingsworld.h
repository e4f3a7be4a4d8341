#pragma once

// The map as the game objects reach it. The things sit below the map, which
// fills this interface when it lands (setThingsWorld); until then the
// stand-in answers as a world without a map: nothing is attached to it, and
// a widget it lets go is destroyed. Tests install a recorder.
//
// Every call comes from the logic thread.

#include "declarations.h"
#include "pathfindresult.h"

#include <framework/core/position.h>
#include <framework/ui/declarations.h>

#include <cstdint>
#include <functional>

class ThingsWorld
{
public:
    virtual ~ThingsWorld() = default;

    // The table of widgets that float over map objects (Map::addAttachedWidget
    // and its kin). The table keeps its owners weakly: an owner lets its
    // widgets go before it dies.
    // Enters the widget with its owner, unless the table holds it already.
    virtual void addAttachedWidget(const UIWidgetPtr& widget, const AttachableObjectPtr& owner);
    virtual bool isWidgetAttached(const UIWidgetPtr& widget) const;
    // Destroys the widget unless it is destroyed already, and forgets it;
    // false when the table did not hold it.
    virtual bool removeAttachedWidget(const UIWidgetPtr& widget);
    // The widget that attached widgets are shown in: the client's game map
    // panel; none while there is no such widget.
    virtual UIWidgetPtr getAttachedWidgetsParent() const;

    // The tile at a position, as scripts see it; none without a map.
    virtual AttachableObjectPtr getTile(const Position& position) const;
    // What hanging items ask of the tile they hang on.
    struct TileHooks
    {
        bool hasTile = false;
        bool hookSouth = false;
        bool hookEast = false;
    };
    virtual TileHooks getTileHooks(const Position& position) const;
    // What the creatures ask of the tile at a position: its ground speed (0
    // without a tile or ground), its elevation (-1 without a tile) and
    // whether a shot from it reaches `distance` squares (false without one).
    virtual uint16_t getGroundSpeed(const Position& position) const;
    virtual int getTileElevation(const Position& position) const;
    // The elevation of a tile the things hold (a creature's walking tile).
    virtual int getElevationOfTile(const AttachableObjectPtr& tile) const;
    virtual bool canShoot(const Position& position, int distance) const;
    // The tile re-picks its selected thing after a creature's look changed.
    virtual void updateSelectedThing(const Position& position);
    // The walking creatures: a creature during a step is drawn from the
    // tile it overlaps, which may not exist yet. A position outside the map
    // gives no tile.
    virtual AttachableObjectPtr getOrCreateTile(const Position& position);
    // The tile takes the creature's flags into its own, or recomputes them.
    virtual void addWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature);
    virtual void removeWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature);
    // Every map view hears of a thing added at the tile.
    virtual void notifyTileUpdate(const AttachableObjectPtr& tile, const ThingPtr& thing);
    virtual void requestViewsRepaint();
    // The position the map view is centred on; effects pick their pattern
    // by their distance to it.
    virtual Position getCentralPosition() const;
    // The left and top extents of the map's aware range, in squares; none
    // without a map.
    struct AwareExtents
    {
        uint8_t left = 0;
        uint8_t top = 0;
    };
    virtual AwareExtents getAwareExtents() const { return {}; }
    // The local player's auto-walk: a path from start to goal, searched on
    // the thread pool over the map's tiles and the minimap beyond; the
    // callback runs later on the logic thread with a complete record. Without
    // a map there is no way (status 4).
    virtual void findPathAsync(const Position& start, const Position& goal, std::function<void(const PathFindResultPtr&)> callback);
    // Takes a thing off the map (a missile that flies nowhere).
    virtual void removeThing(const ThingPtr& thing);
    // Take texts off the map's lists once their time is over; these come
    // from the foreground-map dispatcher.
    virtual void removeStaticText(const StaticTextPtr& text);
    virtual void removeAnimatedText(const AnimatedTextPtr& text);
};

ThingsWorld& thingsWorld();
// Null restores the stand-in.
void setThingsWorld(ThingsWorld* world);
