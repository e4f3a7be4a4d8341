#pragma once

#include "floorfading.h"
#include "maptexttiles.h"
#include "mapviewgeometry.h"
#include "visiblefloors.h"

#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/graphics/gl/declarations.h>

#include <cstdint>
#include <memory>
#include <string_view>

class MapLightView;
class MapShaderFade;
class MapTexts;
class MapViewSource;

// What happened to a tile's stack, as the map reports it to its views.
enum class TileOperation : int {
    Add = 0,
    Remove = 1,
    Clean = 2,
};

// One map widget's view of the world: the camera, the visible dimension and
// the frame buffer geometry it gives, the visible floors and their fading,
// the mapping between widget points and map positions, and the ambient
// light of its light view. The widget gives it the rectangle it covers
// (setMapRect) and calls updateVisibleTiles() once a frame on the logic
// thread, before the draw pools are recorded.
//
// Threads: the logic thread, but for the events it posts to the main thread
// (the map pool's frame-buffer size and smoothing).
class MapView
{
public:
    static constexpr Size kDefaultVisibleDimension{15, 11};
    static constexpr uint8_t kNoLockedFloor = 255;

    explicit MapView(const MapViewSource& map);
    ~MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // Geometry. An even or too small dimension, or a frame beyond the
    // graphics' texture limit, is logged and changes nothing.
    void setVisibleDimension(const Size& visibleDimension);
    const Size& getVisibleDimension() const { return m_geometry.visibleDimension; }
    const MapViewGeometry& getGeometry() const { return m_geometry; }
    void setAntiAliasingMode(AntialiasingMode mode);
    AntialiasingMode getAntiAliasingMode() const { return m_antialiasingMode; }
    void setDrawViewportEdge(bool draw) { m_drawViewportEdge = draw; }
    void setLimitVisibleDimension(bool limit) { m_limitVisibleDimension = limit; }
    bool isLimitedVisibleDimension() const { return m_limitVisibleDimension; }
    bool isIgnoringViewRange() const { return m_ignoreViewRange; }
    const AwareRange& getViewRange() const { return m_viewRange; }

    // Camera.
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
    void requestVisibleTilesRefresh() { m_refreshVisibleTiles = true; }
    void requestPlacementRefresh() { m_refreshPlacement = true; }
    bool isVisibleTilesRefreshRequested() const { return m_refreshVisibleTiles; }
    bool isPlacementRefreshRequested() const { return m_refreshPlacement; }
    const Rect& getDestinationRect() const { return m_rectDimension; }
    const Rect& getSourceRect() const { return m_sourceRect; }
    const Position& getMousePosition() const { return m_mousePosition; }

    // The map's hooks. A tile changed: removing an opaque thing makes the
    // next collection ask the covering tests anew, a cleaned tile is
    // collected again.
    void onTileUpdate(const Position& position, bool opaqueThing, TileOperation operation);
    bool isResettingCoveredCache() const { return m_resetCoveredCache; }
    // The map asks every view to place its frame again (walks, jumps).
    void onViewsRepaint() { m_refreshPlacement = true; }

    // The foreground-map pool's pass: the map's speech bubbles and rising
    // numbers and the text tiles' timers and texts, over the widget
    // (mapviewforeground.cpp). On the foreground-map task, after it drained
    // the texts' dispatcher.
    void drawForeground(const MapTexts& texts) const;
    MapTextTiles& getTextTiles() { return m_textTiles; }

    // Between widget points and map positions, in the window's display density.
    bool isInRange(const Position& position) const;
    Rect calcFramebufferSource(const Size& destinationSize) const;
    Position getPosition(const Point& point) const;
    Point getPositionOffset(const Point& point) const;
    Point getTilePoint(const Position& position) const;
    Rect getTileRect(const Position& position) const;

private:
    FloorSettings floorSettings() const;
    void updateGeometry(const Size& visibleDimension);
    void updatePlacement();
    void refreshFloors(const Position& camera);
    // A point of the frame buffer under a widget point; none outside the
    // destination rectangle or without a camera.
    bool frameSourceAt(const Point& point, Point& framePoint) const;

    const MapViewSource& m_map;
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

    uint8_t m_lockedFirstVisibleFloor = kNoLockedFloor;
    uint8_t m_cachedFirstVisibleFloor = 7;
    uint8_t m_cachedLastVisibleFloor = 7;
    uint8_t m_floorMin = 0;
    uint8_t m_floorMax = 0;
    FloorViewMode m_floorViewMode = FloorViewMode::Normal;
    FloorFading m_fading;

    bool m_drawLights = false;
    float m_minimumAmbientLight = 0.0f;
    float m_shadowFloorIntensity = 0.0f;

    Rect m_mapRect;
    Rect m_rectDimension;
    Rect m_sourceRect;
    Point m_drawOffset;
    float m_horizontalScale = 1.0f;
    float m_verticalScale = 1.0f;
    Position m_mousePosition;

    bool m_refreshVisibleTiles = true;
    bool m_refreshPlacement = true;
    bool m_resetCoveredCache = false;

    // Shared with the main thread's events and draw callbacks.
    std::shared_ptr<MapShaderFade> m_shaderFade;
    MapTextTiles m_textTiles;
};
