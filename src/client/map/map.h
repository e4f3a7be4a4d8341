#pragma once

#include "awarearea.h"
#include "declarations.h"
#include "maplistener.h"
#include "maptexts.h"
#include "tileblocktable.h"

#include <client/assets/light.h>
#include <client/map/path/pathfinding.h>
#include <client/things/attachedwidgetregistry.h>
#include <client/things/declarations.h>
#include <framework/core/color.h>
#include <framework/core/direction.h>
#include <framework/core/inputevent.h>
#include <framework/core/position.h>
#include <framework/core/size.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The client's model of the world the server has described (g_map): the
// tiles of every floor, created on demand in sparse blocks of 32 x 32, the
// missiles in flight per floor, the creatures known by id, and the table of
// widgets attached to map objects (AttachedWidgetRegistry). Only the aware
// area around the central position is kept: what leaves it is dropped
// (removeUnawareThings). The views hear of its changes through MapListener.
//
// Positions from the server and from scripts are checked before anything is
// made for them: x and y 0..65534, z up to max-z.
//
// Creatures are held as things (isCreature()). The game objects reach the
// map through MapThingsWorld.
//
// Threads: everything runs on the logic thread; the asynchronous path
// search reads the aware area through the path world, the text lists live
// on the foreground-map dispatcher, and the window's input listener only
// posts the Shift state to the logic thread.
class Map
{
public:
    static constexpr int kBlockSize = 32;

    // Each change of a tile's stack tells the map views and the minimap.
    using TileUpdate = MapTileUpdate;

    Map();
    ~Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Sizes the floors to max-z + 1 and takes the aware range of the
    // configuration; the first call also starts listening to the window's
    // Shift key. Once, from the client's start hook.
    void init();
    // Everything of a session: creatures, attached widgets, missiles and
    // tiles.
    void cleanDynamicThings();
    void clean();

    // The stored tile, or an empty pointer; nothing is made.
    const TilePtr& getTile(const Position& position) const;
    // The stored tile, made when absent; empty for an invalid position.
    const TilePtr& getOrCreateTile(const Position& position);
    // Always a fresh tile in the slot, letting the old one go.
    const TilePtr& createTile(const Position& position);
    // The tiles of one floor; a negative floor means every floor.
    std::vector<TilePtr> getTiles(int floor) const;
    // Cleans the tile and lets it go when nothing is left on it.
    void cleanTile(const Position& position);

    void addThing(const ThingPtr& thing, const Position& position, int stackPos = -1);
    ThingPtr getThing(const Position& position, int stackPos) const;
    bool removeThingByPos(const Position& position, int stackPos);
    void colorizeThing(const ThingPtr& thing, const Color& color);
    void removeThingColor(const ThingPtr& thing);
    // At most `max` positions (0 counts as 1), the first match of a tile.
    std::unordered_map<Position, ItemPtr> findItemsById(uint16_t clientId, uint32_t max) const;
    // 0 where the minimap knows nothing more.
    int getMinimapColor(const Position& position) const;
    // Every view refreshes what it shows of the tile, then the minimap.
    void notifyTileUpdate(const Position& position, const ThingPtr& thing, TileUpdate operation);

    // The views of the map, each registered by itself for its life; the
    // map tells them of its changes through MapListener alone.
    void addMapView(MapListener& view);
    void removeMapView(MapListener& view);
    const std::vector<MapListener*>& getMapViews() const { return m_mapViews; }
    // Walks, jumps and re-appearances move what the views place over the map.
    void requestViewsRepaint();
    // Each view takes the world light again, whether it changed or not.
    void notifyWorldLightChange();
    // Moves the widgets attached to map objects over the view; after the
    // view's visible tiles were updated in the frame.
    void updateAttachedWidgets(const MapListener& view) const { view.placeAttachedWidgets(m_attachedWidgets); }
    // Whether Shift was held at the last input event the logic thread heard of.
    bool isShiftHeld() const { return m_shiftHeld; }
    void setShiftHeld(bool held);
    // The window's listener, on the main thread: posts each change of the
    // Shift state to the logic thread, where the views' highlight and
    // cursor follow it.
    std::function<void(const InputEvent&)> makeShiftListener();

    void addCreature(const ThingPtr& creature);
    ThingPtr getCreatureById(uint32_t id) const;
    void removeCreatureById(uint32_t id);
    const boost::unordered_flat_map<uint32_t, ThingPtr>& getKnownCreatures() const { return m_knownCreatures; }

    const std::vector<MissilePtr>& getFloorMissiles(uint8_t z) const;
    // Missiles whose flight is over leave the floor's list, the others keep
    // their order.
    void removeExpiredMissiles(uint8_t z);

    void beginGhostMode(float opacity);
    void endGhostMode();

    // The speech bubbles and rising numbers over the map (MapTexts: they
    // live on the foreground-map dispatcher, where every change is posted).
    void addStaticText(const StaticTextPtr& text, const Position& position) { m_texts.addStaticText(text, position); }
    void addAnimatedText(const AnimatedTextPtr& text, const Position& position) { m_texts.addAnimatedText(text, position); }
    void cleanTexts() { m_texts.cleanTexts(); }
    MapTexts& getTexts() { return m_texts; }
    const MapTexts& getTexts() const { return m_texts; }

    Size getSize() const { return {m_width, m_height}; }
    void setWidth(uint16_t width) { m_width = width; }
    void setHeight(uint16_t height) { m_height = height; }
    void setFloatingEffect(bool enabled) { m_floatingEffect = enabled; }
    bool isDrawingFloatingEffects() const { return m_floatingEffect; }
    const Light& getLight() const { return m_light; }
    void setLight(const Light& light) { m_light = light; }

    // The aware area.
    const AwareRange& getAwareRange() const { return m_aware.getRange(); }
    void setAwareRange(const AwareRange& range);
    void resetAwareRange();
    bool isAwareOfPosition(const Position& position) const { return m_aware.isAware(position); }
    bool isAwareOfPosition(const Position& position, const AwareRange& range) const { return m_aware.isAware(position, range); }
    const AwareArea& getAwareArea() const { return m_aware; }
    void removeUnawareThings();
    void setCentralPosition(const Position& position);
    const Position& getCentralPosition() const { return m_aware.getCentralPosition(); }

    // Widgets floating over map objects, with their owners held weakly: an
    // owner lets its widgets go before it dies (AttachedWidgetRegistry).
    void addAttachedWidget(const UIWidgetPtr& widget, const AttachableObjectPtr& owner) { m_attachedWidgets.add(widget, owner); }
    bool isWidgetAttached(const UIWidgetPtr& widget) const { return m_attachedWidgets.contains(widget); }
    // Destroys the widget unless it is destroyed already; false when it was
    // not attached.
    bool removeAttachedWidget(const UIWidgetPtr& widget) { return m_attachedWidgets.remove(widget); }
    const AttachedWidgetRegistry::Entries& getAttachedWidgets() const { return m_attachedWidgets.entries(); }

    // A missile leaves its floor's list, anything else its tile.
    bool removeThing(const ThingPtr& thing);

    // The creatures of the tiles around a centre, each once, the top of
    // each stack first; over the aware floors with multiFloor, whatever the
    // centre's floor.
    ThingList getSpectatorsInRangeEx(
        const Position& centre, bool multiFloor, int minXRange, int maxXRange, int minYRange, int maxYRange) const;
    ThingList getSpectatorsInRange(const Position& centre, bool multiFloor, int xRange, int yRange) const;
    ThingList getSpectators(const Position& centre, bool multiFloor) const;
    // The creatures on the set cells of a text pattern ("1", "0", and
    // "N"/"E"/"S"/"W" set only for that direction) centred on the centre;
    // an uneven or even-sized pattern logs and gives none.
    ThingList getSpectatorsByPattern(const Position& centre, const std::string& pattern, Zmb::Direction direction) const;
    bool isLookPossible(const Position& position) const;
    // No projectile-blocking tile on the line (the start not counted, the
    // end counted), and nothing above the lower end on the floors between.
    bool isSightClear(const Position& from, const Position& to) const;

    // The loot marks the server's effect 252 puts on a tile's items.
    void addMagicEffectAt(const Position& position);
    void removeMagicEffectAt(const Position& position);
    void updateLootHighlightAt(const Position& position);

    // The best path on one floor under the Zmb::PathFindFlag flags, with its
    // result code.
    std::pair<std::vector<Zmb::Direction>, Zmb::PathFindResult> findPath(
        const Position& start, const Position& goal, int maxComplexity, uint32_t flags) const;
    // The local player's auto-walk search, on the thread pool; the callback
    // runs on the logic thread.
    void findPathAsync(const Position& start, const Position& goal, std::function<void(const PathFindResultPtr&)> callback) const;
    EveryPathResult findEveryPath(const Position& start, int maxDistance, const std::map<std::string, std::string>& options) const;

    uint8_t getMaxZ() const { return static_cast<uint8_t>(m_floors.empty() ? 0 : m_floors.size() - 1); }
    // Blocks of a floor, for tests and the store's own walks.
    size_t getBlockCount(uint8_t z) const;

private:
    struct MapFloor
    {
        std::vector<MissilePtr> missiles;
        TileBlockTable blocks;
    };

    static uint32_t blockKey(const Position& position);
    static size_t slotIndex(const Position& position);
    bool isStorable(const Position& position) const;
    TilePtr* findSlot(const Position& position) const;
    TilePtr* findOrCreateSlot(const Position& position);
    bool removeMissile(const MissilePtr& missile);
    void forcePlayerPositionUpdate();
    void dropUnawareTiles();
    void listenToShift();
    // Before tiles leave their slots without a notification of their own.
    void releaseViewTiles();

    std::vector<MapFloor> m_floors;
    std::vector<MapListener*> m_mapViews;
    boost::unordered_flat_map<uint32_t, ThingPtr> m_knownCreatures;
    AttachedWidgetRegistry m_attachedWidgets;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    Light m_light{0, 215};
    AwareArea m_aware;
    bool m_floatingEffect = true;
    bool m_shiftHeld = false;
    bool m_listeningToShift = false;
    MapTexts m_texts;
};

extern Map g_map;
