#pragma once

// The map's views (client/map/view, above the store): MapView, which hears
// of the store's changes as its MapListener, with its geometry, the floors
// it shows and their fading, the tiles it collects per floor
// (visibletiles.h), its passes into the map pool (the floors), the light
// pool (lightpass.h, MapLightView and its light map) and the foreground pool
// (the map's texts, the tiles' timers and texts), the shader cross-fade, and
// the placement of the widgets attached to map objects over it.

#include "floorfading.h"
#include "maptexttiles.h"
#include "mapviewgeometry.h"
#include "visiblefloors.h"
#include "visibletiles.h"

#include <client/map/declarations.h>
#include <client/map/map.h>
#include <client/map/maplistener.h>
#include <client/things/declarations.h>
#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/graphics/gl/declarations.h>
#include <framework/ui/mouse.h>
#include <framework/window/platformwindow.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Creature;
class DrawPool;
class MapLightView;
class MapShaderFade;
class MapTexts;

// One map widget's view of the world: the camera (a followed creature or a
// fixed position), the visible dimension and the frame buffer geometry it
// gives, the visible floors and their fading, the tiles to draw per floor,
// the mapping between widget points and map positions, the highlighted tile
// and the mouse cursor over the map, and the ambient light of its light
// view. It registers itself with its map for its life. The widget gives it
// the rectangle it covers (setMapRect) and calls updateVisibleTiles() once a
// frame on the logic thread, before the draw pools are recorded.
//
// The tile lists hold the map's tiles without a count: the map owns every
// tile in them, and tells its views before a tile leaves its slot
// (onTileUpdate with a clean, releaseTiles), whereupon the lists are emptied
// until the next collection. The lists change only inside
// updateVisibleTiles and those calls, all on the logic thread, and never
// while the pools of a frame are recorded: the map pool's recording on the
// logic thread and the light and foreground tasks beside it only read them.
//
// Threads: the logic thread, but for the collection slices of large views,
// which run on the thread pool while the logic thread waits, and the events
// the view posts to the main thread (the map pool's frame-buffer size and
// smoothing, the shader).
class MapView : public MapListener
{
public:
    static constexpr Size kDefaultVisibleDimension{15, 11};
    static constexpr uint8_t kNoLockedFloor = 255;

    using FloorTiles = VisibleTiles::FloorLists<Tile*>;

    // The window gives the mouse position and the display density, the
    // mouse the cursor table.
    explicit MapView(Map& map = g_map, PlatformWindow& window = g_window, Mouse& mouse = g_mouse);
    ~MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // Geometry. An even or too small dimension, or a frame beyond the
    // graphics' texture limit, is logged and changes nothing.
    void setVisibleDimension(const Size& visibleDimension);
    // The same checks and geometry for the size shown now as well: what the
    // checks read (the viewport-edge switch) may have changed since.
    void reapplyVisibleDimension(const Size& visibleDimension);
    const Size& getVisibleDimension() const { return m_geometry.visibleDimension; }
    const MapViewGeometry& getGeometry() const { return m_geometry; }
    void setAntiAliasingMode(AntialiasingMode mode);
    AntialiasingMode getAntiAliasingMode() const { return m_antialiasingMode; }
    void setDrawViewportEdge(bool draw) { m_drawViewportEdge = draw; }
    bool isDrawingViewportEdge() const { return m_drawViewportEdge; }
    void setLimitVisibleDimension(bool limit) { m_limitVisibleDimension = limit; }
    bool isLimitedVisibleDimension() const { return m_limitVisibleDimension; }
    bool isIgnoringViewRange() const { return m_ignoreViewRange; }
    // The range of the followed creature's step, or of standing.
    const AwareRange& getViewRange() const { return m_viewRange; }

    // Camera.
    void followCreature(const CreaturePtr& creature);
    const CreaturePtr& getFollowingCreature() const { return m_followingCreature; }
    bool isFollowingCreature() const { return m_follow && m_followingCreature; }
    void setCameraPosition(const Position& position);
    Position getCameraPosition() const;
    // Moves the free camera by pixels; whole tiles move its position.
    void movePixels(int x, int y);

    // Floors.
    void lockVisibleFloor(uint8_t z);
    void unlockVisibleFloor();
    void setFloorViewMode(FloorViewMode mode);
    FloorViewMode getFloorViewMode() const { return m_floorViewMode; }
    void setFloorFading(uint16_t milliseconds) { m_fading.setFadeTime(milliseconds); }
    uint8_t getCachedFirstVisibleFloor() const { return m_cachedFirstVisibleFloor; }
    uint8_t getCachedLastVisibleFloor() const { return m_cachedLastVisibleFloor; }
    uint8_t calcFirstVisibleFloor(bool checkLimits) const;
    uint8_t calcLastVisibleFloor() const;
    float getFadeLevel(uint8_t z) const;
    const FloorFading& getFading() const { return m_fading; }

    // Light.
    void setDrawLights(bool draw);
    bool isDrawingLights() const;
    void setMinimumAmbientLight(float intensity);
    float getMinimumAmbientLight() const { return m_minimumAmbientLight; }
    void setShadowFloorIntensity(float intensity);
    float getShadowFloorIntensity() const { return m_shadowFloorIntensity; }
    void updateLight();
    MapLightView& getLightView() { return *m_lightView; }

    // What the drawing shows over the creatures, and how the mouse is shown.
    void setDrawNames(bool draw) { m_drawNames = draw; }
    bool isDrawingNames() const { return m_drawNames; }
    void setDrawHealthBars(bool draw) { m_drawHealthBars = draw; }
    bool isDrawingHealthBars() const { return m_drawHealthBars; }
    void setDrawManaBar(bool draw) { m_drawManaBar = draw; }
    bool isDrawingManaBar() const { return m_drawManaBar; }
    void setDrawPartyManaBar(bool draw) { m_drawPartyManaBar = draw; }
    bool isDrawingPartyManaBar() const { return m_drawPartyManaBar; }
    void setDrawPlayerBars(bool draw) { m_drawPlayerBars = draw; }
    bool isDrawingPlayerBars() const { return m_drawPlayerBars; }
    void setDrawPlayerNames(bool draw) { m_drawPlayerNames = draw; }
    bool isDrawingPlayerNames() const { return m_drawPlayerNames; }
    void setDrawHarmony(bool draw) { m_drawHarmony = draw; }
    bool isDrawingHarmony() const { return m_drawHarmony; }
    void setDrawOwnHarmonyBar(bool draw) { m_drawHarmony = draw; }
    bool isDrawingOwnHarmonyBar() const { return m_drawHarmony; }
    void setDrawHighlightTarget(bool draw) { m_drawHighlightTarget = draw; }
    bool isDrawingHighlightTarget() const { return m_drawHighlightTarget; }
    void setCursorAnimations(bool animate) { m_cursorAnimations = animate; }
    bool isCursorAnimated() const { return m_cursorAnimations; }
    // An empty path clears it.
    void setCrosshairTexture(const std::string& path);
    const TexturePtr& getCrosshairTexture() const { return m_crosshairTexture; }

    // The shader the frame buffer is drawn with; a change cross-fades
    // (fade times in seconds). An unknown name fades to no shader.
    void setShader(std::string_view name, float fadeIn, float fadeOut);
    PainterShaderProgramPtr getShader() const;
    PainterShaderProgramPtr getNextShader() const;
    bool isSwitchingShader() const;
    // The map pool's after-callback: installs, for the main thread, the
    // shader and its uniforms around the drawing of the frame buffer.
    void registerEvents();

    // The per-frame update.
    void setMapRect(const Rect& rect) { m_mapRect = rect; }
    void updateVisibleTiles();
    // The walk a collection around `camera` takes in the view's present
    // state (benchmarks and tests repeat it serially).
    VisibleTiles::Walk collectionWalk(const Position& camera) const;
    void requestVisibleTilesRefresh() { m_refreshVisibleTiles = true; }
    void requestPlacementRefresh() { m_refreshPlacement = true; }
    bool isVisibleTilesRefreshRequested() const { return m_refreshVisibleTiles; }
    bool isPlacementRefreshRequested() const { return m_refreshPlacement; }
    const Rect& getDestinationRect() const { return m_rectDimension; }
    const Rect& getSourceRect() const { return m_sourceRect; }
    const Point& getDrawOffset() const { return m_drawOffset; }
    float getHorizontalScale() const { return m_horizontalScale; }
    float getVerticalScale() const { return m_verticalScale; }
    const Position& getMousePosition() const { return m_mousePosition; }
    // The widget's record of where its mouse moves last landed.
    void setMousePosition(const Position& position) { m_mousePosition = position; }
    float getDisplayDensity() const { return m_window.getDisplayDensity(); }

    // The tiles to draw this frame, per floor in draw order, and the floors
    // that received any (lowest above highest when none did).
    const FloorTiles& getFloorTiles(uint8_t z) const;
    uint8_t getFloorMin() const { return m_floorMin; }
    uint8_t getFloorMax() const { return m_floorMax; }

    // The map's hooks (MapListener). A tile changed: removing an opaque
    // thing makes the next collection ask the covering tests anew, a
    // cleaned tile is collected again; the highlight and cursor under the
    // mouse follow.
    void onTileUpdate(const Position& position, bool opaqueThing, Map::TileUpdate operation) override;
    bool isResettingCoveredCache() const { return m_resetCoveredCache; }
    // Tiles are about to leave the map: the lists let them go.
    void releaseTiles();
    void onTilesReleased() override { releaseTiles(); }
    void onCentralPositionChange() override { requestVisibleTilesRefresh(); }
    // A walk or a jump moved what the view places: the frame is placed
    // again, with the followed creature's step range.
    void onViewsRepaint() override;
    // The camera stays where the followed creature stood.
    void onCreaturesCleared() override { followCreature(nullptr); }
    void setShiftHeld(bool held);
    bool isShiftHeld() const { return m_shiftHeld; }
    void onShiftChange(bool held) override { setShiftHeld(held); }
    void onWorldLightChange() override { updateLight(); }
    // Over the view's last placement (AttachedWidgetPlacement).
    void placeAttachedWidgets(const AttachedWidgetRegistry& widgets) const override;

    // The map pool's pass (mapviewdraw.cpp), on the logic thread: the
    // floors from the lowest drawn up, each faded, translucent over the
    // camera in that mode and flushed on its own, with its missiles and the
    // shadow under the camera floor; then the crosshair under the mouse, or,
    // with the mouse off the map, no highlight.
    void drawFloor();
    // The light pool's pass, beside the map pool's: the lights of the same
    // floors, which it reads only, and the light map built from them.
    void drawLights();
    // The creature-information pool's pass, on the foreground-map task:
    // names and bars over the creatures of the camera floor; a change of a
    // creature's covered state is posted to the logic thread.
    void drawCreatureInformation();
    // The parts of the information block the creature gets: 1, the health
    // bar and name by the view's switches (for the local player by its own),
    // the local player's harmony and mana bars, a party member's mana bar.
    int getInformationFlags(const Creature& creature) const;

    // The foreground-map pool's pass: the map's speech bubbles and rising
    // numbers and the text tiles' timers and texts, over the widget
    // (mapviewforeground.cpp). On the foreground-map task, after it drained
    // the texts' dispatcher.
    void drawForeground(const MapTexts& texts) const;
    MapTextTiles& getTextTiles() { return m_textTiles; }

    // Between widget points and map positions, in the window's display density.
    bool isInRange(const Position& position) const;
    ThingList getSpectators(bool multiFloor) const;
    ThingList getSightSpectators(bool multiFloor) const;
    Rect calcFramebufferSource(const Size& destinationSize) const;
    Position getPosition(const Point& point) const;
    Point getPositionOffset(const Point& point) const;
    Point getTilePoint(const Position& position) const;
    Rect getTileRect(const Position& position) const;
    // The top-left pixel of the position's square in the visible frame,
    // before the widget's scale.
    Point getFramePoint(const Position& position) const;
    // The tile a click at the position means: the first clickable one from
    // the first visible floor down.
    TilePtr getTopTile(const Position& position) const;
    TilePtr getTile(const Point& point) const { return getTopTile(getPosition(point)); }

    // The mouse over the map: the highlighted tile (selected, with Shift the
    // top tile under it) and the cursor.
    void onMouseMove(const Position& position);
    void highlightTile(const Position& position);
    void clearHighlightedTile();
    const TilePtr& getHighlightedTile() const { return m_highlightedTile; }
    // The cursor id for the position, none when even "default" is missing.
    std::optional<int> getCursorAt(const Position& position) const;
    void updateCursor(const Position& position);
    // The mouse left the map: the cursor the view set goes back to
    // "default" (the window's own without one), once, and only when cursor
    // animations are on and nobody pushed a cursor of their own.
    void resetCursor();

private:
    // A floor's drawing: the translucency centre, in the translucent mode
    // above the first visible floor.
    struct FloorFrame
    {
        std::optional<Position> translucencyCentre;
    };
    struct DrawnTile
    {
        Tile* tile = nullptr;
        uint32_t flags = 0;
    };

    FloorSettings floorSettings() const;
    bool isFading() const;
    FloorFrame floorFrame(uint8_t z) const;
    Point pixelPoint(const Position& position) const;
    // Before the frame's pool tasks start: the effects and missiles whose
    // time is over leave their lists, which the light task reads.
    void expireEffects();
    void collectDrawableTiles(uint8_t z);
    float translucencyOf(const FloorFrame& frame, const Tile& tile) const;
    template<typename Draw>
    void drawTranslucent(const FloorFrame& frame, DrawPool& pool, const Tile& tile, Draw draw) const;
    void drawFloorInLayers(const FloorFrame& frame, DrawPool& pool);
    void drawFloorInBatches(const FloorFrame& frame, DrawPool& pool);
    // Whether the square's north-east neighbour may have creatures walking
    // over it (without looking it up when the floor's tiles tell it has not).
    bool mayHaveWalkersNorthEast(const Position& position) const;
    void drawCrosshair();
    uint8_t informationTestFloor(bool& nearCameraUncovered) const;
    void updateGeometry(const Size& visibleDimension);
    void updateViewRange();
    void updatePlacement();
    void refreshVisibleTiles(const Position& camera);
    void refreshFloors(const Position& camera);
    void collectVisibleTiles(const Position& camera);
    void emptyTileLists();
    // A point of the frame buffer under a widget point; none outside the
    // destination rectangle or without a camera.
    bool frameSourceAt(const Point& point, Point& framePoint) const;

    Map& m_map;
    PlatformWindow& m_window;
    Mouse& m_mouse;
    std::unique_ptr<MapLightView> m_lightView;
    MapViewGeometry m_geometry;
    AntialiasingMode m_antialiasingMode = AntialiasingMode::NoSmoothing;
    bool m_drawViewportEdge = false;
    bool m_limitVisibleDimension = true;
    bool m_ignoreViewRange = false;
    AwareRange m_viewRange;

    Position m_camera;
    Position m_currentCamera;
    Position m_lastCamera;
    Point m_moveOffset;
    CreaturePtr m_followingCreature;
    bool m_follow = true;

    uint8_t m_lockedFirstVisibleFloor = kNoLockedFloor;
    uint8_t m_cachedFirstVisibleFloor = 7;
    uint8_t m_cachedLastVisibleFloor = 7;
    uint8_t m_floorMin = 0;
    uint8_t m_floorMax = 0;
    uint8_t m_scanFloor = 7;
    FloorViewMode m_floorViewMode = FloorViewMode::Normal;
    FloorFading m_fading;

    // The lists of the frame, and one set per pool worker for large views.
    using TileSlice = VisibleTiles::Slice<Tile*, TilePtr>;
    TileSlice m_tiles;
    std::vector<TileSlice> m_slices;
    // The map pass's tiles of one floor, kept between frames.
    std::vector<DrawnTile> m_drawBatch;
    bool m_floorHasWalkers = false;

    bool m_drawLights = false;
    float m_minimumAmbientLight = 0.0f;
    float m_shadowFloorIntensity = 0.0f;

    bool m_drawNames = true;
    bool m_drawHealthBars = true;
    bool m_drawManaBar = true;
    bool m_drawPartyManaBar = true;
    bool m_drawPlayerBars = true;
    bool m_drawPlayerNames = true;
    bool m_drawHarmony = true;
    bool m_drawHighlightTarget = false;
    bool m_cursorAnimations = true;
    TexturePtr m_crosshairTexture;

    Rect m_mapRect;
    Rect m_rectDimension;
    Rect m_sourceRect;
    Point m_drawOffset;
    float m_horizontalScale = 1.0f;
    float m_verticalScale = 1.0f;
    Position m_mousePosition;
    TilePtr m_highlightedTile;
    bool m_shiftHeld = false;
    std::optional<int> m_lastCursor;
    bool m_cursorKnown = false;

    bool m_refreshVisibleTiles = true;
    bool m_refreshPlacement = true;
    bool m_resetCoveredCache = true;

    // Shared with the main thread's events and draw callbacks.
    std::shared_ptr<MapShaderFade> m_shaderFade;
    MapTextTiles m_textTiles;
};
