#pragma once

#include "declarations.h"

#include <client/map/declarations.h>
#include <client/things/declarations.h>
#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/graphics/gl/declarations.h>
#include <framework/ui/widget/uiwidget.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class MapView;
class Mouse;
class PlatformWindow;
enum class FloorViewMode : int;
enum class AntialiasingMode : uint8_t;

// The widget that shows the game world through a map view of its own. It
// owns the view for its whole life (the view lists itself with g_map) and
// adds what belongs to the interface: the map rectangle inside its padding
// where the view's picture goes, kept to the view's aspect ratio when asked;
// the zoom, the number of tile rows asked for, from which the visible
// dimension follows; the mouse over the map; and the frame it draws around
// the picture in the interface pool. Scripts configure the view through it.
//
// The zoom and the two rectangles follow each other: a new zoom derives the
// visible dimension, and with the aspect ratio kept, the map rectangle; a
// new widget rectangle derives the map rectangle, and without the aspect
// ratio kept, the visible dimension. Each request ends after two steps.
//
// Threads: the logic thread, except drawSelf (the interface pool's task)
// and draw (the task of each pool, see draw()).
class UIMap : public UIWidget
{
public:
    static constexpr uint16_t kDefaultMaxZoomIn = 3;
    static constexpr uint16_t kDefaultMaxZoomOut = 513;

    // Over the program's window and mouse (g_window, g_mouse).
    UIMap();
    // The window gives the view the mouse and the HUD scale, the mouse the
    // cursor table.
    UIMap(PlatformWindow& window, Mouse& mouse);
    ~UIMap() override;

    // The frame around the map in the interface pool; the picture itself
    // comes from draw().
    void drawSelf(DrawPoolType pool) override;
    // The widget's share of a pool, each recorded from its own thread: the
    // map pool on the logic thread, the light pool on its task, the
    // creature-information and foreground-map pools on the foreground-map
    // task. Nothing for the interface pool.
    using UIWidget::draw;
    void draw(DrawPoolType pool);
    // Once a frame on the logic thread before the pools are recorded: the
    // view's camera, placement and tiles, and the creatures' shown bars.
    void updateVisibleTiles();
    // The widgets attached to map objects, moved over this view.
    void placeAttachedWidgets();

    // Zoom: the tile rows asked for, within [max zoom in, max zoom out].
    // setZoom clamps and tells nobody; zoomIn and zoomOut step by 2 (by 1
    // at the limits) and raise "onZoomChange"(zoom, old zoom).
    bool setZoom(int zoom);
    bool zoomIn();
    bool zoomOut();
    uint16_t getZoom() const { return m_zoom; }
    // The limits are stored as they are; nothing follows from them.
    void setMaxZoomIn(uint16_t zoom) { m_maxZoomIn = zoom; }
    uint16_t getMaxZoomIn() const { return m_maxZoomIn; }
    void setMaxZoomOut(uint16_t zoom) { m_maxZoomOut = zoom; }
    uint16_t getMaxZoomOut() const { return m_maxZoomOut; }

    // A size the view refuses leaves the aspect ratio as it was.
    void setVisibleDimension(const Size& visibleDimension);
    const Size& getVisibleDimension() const;
    void setKeepAspectRatio(bool keep);
    bool isKeepAspectRatioEnabled() const { return m_keepAspectRatio; }
    // Keeps the aspect ratio even when it is not kept for the rectangle.
    void setLimitVisibleRange(bool limit);
    bool isLimitVisibleRangeEnabled() const { return m_limitVisibleRange; }
    void setLimitVisibleDimension(bool limit);
    bool isLimitedVisibleDimension() const;
    void setDrawViewportEdge(bool draw);
    void setDrawLights(bool draw);
    bool isDrawingLights() const;
    // Whether the view's light view is lit at all (the ambient light).
    bool isLightLit() const;

    // UI coordinates, and the window pixels the HUD scale makes of them.
    const Rect& getMapRect() const { return m_mapRect; }
    const Rect& getScaledMapRect() const { return m_scaledMapRect; }
    float getAspectRatio() const { return m_aspectRatio; }

    // The camera.
    void movePixels(int x, int y);
    void followCreature(const CreaturePtr& creature);
    void setCameraPosition(const Position& position);
    Position getCameraPosition() const;
    CreaturePtr getFollowingCreature() const;
    void lockVisibleFloor(int floor);
    void unlockVisibleFloor();
    void setFloorViewMode(FloorViewMode mode);
    FloorViewMode getFloorViewMode() const;
    void setFloorFading(uint16_t milliseconds);

    // Between widget points and map positions; outside the map the neutral
    // answers: an invalid position, no tile, (0, 0), the invalid rectangle.
    bool isInRange(const Position& position) const;
    Position getPosition(const Point& point) const;
    TilePtr getTile(const Point& point) const;
    Point getPositionOffset(const Point& point) const;
    Point getTilePoint(const Position& position) const;
    Rect getTileRect(const Position& position) const;
    ThingList getSpectators(bool multiFloor) const;
    ThingList getSightSpectators(bool multiFloor) const;

    // What the view draws over the creatures, and how.
    void setDrawNames(bool draw);
    bool isDrawingNames() const;
    void setDrawHealthBars(bool draw);
    bool isDrawingHealthBars() const;
    void setDrawManaBar(bool draw);
    bool isDrawingManaBar() const;
    void setDrawPartyManaBar(bool draw);
    bool isDrawingPartyManaBar() const;
    void setDrawPlayerBars(bool draw);
    bool isDrawingPlayerBars() const;
    void setDrawPlayerNames(bool draw);
    bool isDrawingPlayerNames() const;
    // One switch for the harmony bar, under two names each in Lua.
    void setDrawHarmony(bool draw);
    bool isDrawingHarmony() const;
    void setDrawHighlightTarget(bool draw);
    void setCursorAnimations(bool animate);

    // The map's shader, faded over; the widget's own stays the interface's.
    using UIWidget::setShader;
    void setShader(std::string_view name, float fadeIn, float fadeOut);
    PainterShaderProgramPtr getShader() const;
    PainterShaderProgramPtr getNextShader() const;
    bool isSwitchingShader() const;
    void setMinimumAmbientLight(float intensity);
    float getMinimumAmbientLight() const;
    void setShadowFloorIntensity(float intensity);
    // An empty path removes the crosshair.
    void setCrosshairTexture(const std::string& path);
    void setAntiAliasingMode(AntialiasingMode mode);
    // Forgets the tiles that show a text or a timer.
    void clearTiles();

    // Outside the map while hovered, and when the hover ends.
    void resetCursor();

    MapView& getMapView() const { return *m_mapView; }

protected:
    void applyCustomStyle(const ZBMLNodePtr& styleNode) override;
    void onGeometryChange(const Rect& oldRect, const Rect& newRect) override;
    void onHoverChange(bool hovered) override;
    bool onMouseMove(const Point& mousePos, const Point& mouseMoved) override;

private:
    // The visible dimension from the zoom and the ratio; forced, it is
    // applied even when the view shows that size already.
    void updateVisibleDimension(bool reapply = false);
    void updateMapRect();
    float viewAspectRatio() const;

    const std::shared_ptr<MapView> m_mapView;
    Rect m_mapRect;
    Rect m_scaledMapRect;
    float m_aspectRatio = 1.0f;
    bool m_keepAspectRatio = true;
    bool m_limitVisibleRange = false;
    uint16_t m_maxZoomIn = kDefaultMaxZoomIn;
    uint16_t m_maxZoomOut = kDefaultMaxZoomOut;
    uint16_t m_zoom = 0;
};
