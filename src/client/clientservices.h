#pragma once

#include <client/game/const.h>
#include <client/map/declarations.h>

#include <framework/graphics/drawpool/drawpooltype.h>

#include <cstdint>
#include <memory>
#include <string_view>

// The game client's neighbours that its start and stop hooks and its draw
// events use, as the client sees them. Each subsystem installs its own
// (Client::setSession, setWorld, setAssets) when it exists; until then these
// stand in: no game runs, there is no map and no asset is loaded, so every
// operation does nothing.

// The map widget of a running game (the game widgets' UIMap) with its map
// view (the map's MapView).
class MapWidget
{
public:
    virtual ~MapWidget() = default;

    virtual bool isDestroyed() const = 0;
    // MapView::updateVisibleTiles and what comes before it: the camera, the
    // frame-buffer rectangles and the visible tiles; the tile scan runs in
    // portions on the thread pool, waited for before this returns.
    virtual void updateVisibleTiles() = 0;
    // Moves every widget attached to a map position or a creature to the
    // screen position of its anchor; run with the map pool current.
    virtual void placeAttachedWidgets() = 0;
    // UIMap::draw: the widget's share of pools 0 to 3.
    virtual void draw(DrawPoolType type) = 0;
    // The map view's light-drawing flag and its light view's lit flag.
    virtual bool isDrawingLights() const = 0;
    virtual bool isLightLit() const = 0;
    // The map view's list of the tiles that show a text or a timer, each
    // once.
    virtual void addTextTile(const TilePtr& tile) { (void)tile; }
    virtual void removeTextTile(const TilePtr& tile) { (void)tile; }
};

using MapWidgetPtr = std::shared_ptr<MapWidget>;

// The game session controller (g_game).
class GameSession
{
public:
    virtual ~GameSession() = default;

    virtual bool isOnline() const { return false; }
    // The session's protocol version and feature set.
    virtual uint16_t getProtocolVersion() const;
    virtual bool getFeature(Zmb::GameFeature feature) const;
    // Back to the state of no game.
    virtual void resetGameStates() {}
    // Drops the session's reference to its protocol.
    virtual void releaseProtocol() {}
};

// The map (g_map, g_satelliteMap) and where its widget is found.
class GameWorld
{
public:
    virtual ~GameWorld() = default;

    // Map::init: registers its input listener with the window, sizes its
    // per-floor storage and lists to the highest floor + 1, takes the aware
    // range of the game configuration and drops what lies outside it.
    virtual void init() {}
    // Map::clean, the per-floor lists emptied, SatelliteMap::clear.
    virtual void clean() {}
    // The widget of that id under the interface's root widget, when it is a
    // map widget.
    virtual MapWidgetPtr findMapWidget(std::string_view id) const
    {
        (void)id;
        return nullptr;
    }
};

// The game assets (g_things, g_sprites, g_spriteAppearances) and the
// attached-effect registry (g_attachedEffects).
class GameAssets
{
public:
    virtual ~GameAssets() = default;

    // ThingTypeManager::init: the null type, and one null entry per category.
    virtual void initThingTypes() {}
    // Empties the four category lists and drops the null type.
    virtual void releaseThingTypes() {}
    // Reserves room in the sprite-sheet list and resets its counter.
    virtual void reserveSpriteSheets(size_t count) { (void)count; }
    // Empties the sprite-sheet list and zeroes its counter.
    virtual void clearSpriteSheets() {}
    virtual bool hasSpriteFile() const { return false; }
    // SpriteManager::openSpriteFiles: the streams again, one per loader
    // thread or one for all, as the application's loading mode now says.
    virtual void reopenSpriteFiles() {}
    // SpriteManager::unload: the streams closed, the sprite count 0.
    virtual void unloadSprites() {}
    // Empties g_paperdolls.
    virtual void clearPaperdolls() {}
};
