#pragma once

#include "declarations.h"

#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>
#include <framework/ui/widget/uiwidget.h>

#include <cstdint>

// The widget that shows what g_minimap remembers, or the satellite map when
// asked to and it has pictures for the floor, around a camera position of
// its own at a scale in pixels per tile, and converts between widget points
// and map positions. Its children (map marks) are placed on map positions by
// its UIMapAnchorLayout, made with the widget, and follow every zoom, scale
// and camera change at once.
//
// The tile grid: truncate(width / scale) columns and ceil(height / scale)
// rows of the content rectangle (the rectangle less the padding), the camera
// tile in the middle column and row (rounded down), the grid centred on the
// rectangle (Minimap::getTilePoint places tiles by the same grid). A tile's
// square, which marks are fitted to, is "sprite-size" times the scale wide.
//
// Threads: the logic thread, except drawSelf (the interface pool's task,
// while the logic thread waits for it), which also builds the pictures of
// the minimap's blocks.
class UIMinimap : public UIWidget
{
    // Made only through create(), which gives it its layout.
    struct CreateKey
    {
        explicit CreateKey() = default;
    };

public:
    static constexpr int8_t kDefaultMinZoom = -5;
    static constexpr int8_t kDefaultMaxZoom = 5;
    // setScale's smallest scale.
    static constexpr float kMinScale = 0.01f;

    // A widget with its map anchor layout.
    static UIMinimapPtr create();
    explicit UIMinimap(CreateKey);

    void drawSelf(DrawPoolType pool) override;

    // True at once for the current zoom, false outside [min zoom, max zoom];
    // else the scale becomes 2^zoom, the layout is updated and
    // "onZoomChange"(zoom, old zoom) raised.
    bool setZoom(int8_t zoom);
    // One step; false where it would leave the 8 bits of the zoom.
    bool zoomIn();
    bool zoomOut();
    int8_t getZoom() const { return m_zoom; }
    // The limits are stored as they are; the zoom is not revisited.
    void setMinZoom(int8_t zoom) { m_minZoom = zoom; }
    int8_t getMinZoom() const { return m_minZoom; }
    void setMaxZoom(int8_t zoom) { m_maxZoom = zoom; }
    int8_t getMaxZoom() const { return m_maxZoom; }
    // At least kMinScale (a NaN gives it); the zoom stays and nobody is told.
    void setScale(float scale);
    float getScale() const { return m_scale; }

    // A new position updates the layout and raises
    // "onCameraPositionChange"(position, old position).
    void setCameraPosition(const Position& position);
    const Position& getCameraPosition() const { return m_cameraPosition; }
    // One floor up (z - 1) or down (z + 1) within 0.."max-z"; false beyond.
    bool floorUp();
    bool floorDown();

    // Clamped to [0, 1]; a NaN gives 0.
    void setFloorSeparatorOpacity(float opacity);
    float getFloorSeparatorOpacity() const { return m_floorSeparatorOpacity; }
    void setSatelliteMode(bool satellite) { m_satelliteMode = satellite; }
    bool isSatelliteMode() const { return m_satelliteMode; }

    // The centre of a tile; (-1, -1) for another floor than the camera's or
    // an invalid content rectangle.
    Point getTilePoint(const Position& position) const;
    // The tile under a point, on the camera floor; the invalid position for
    // an invalid content rectangle.
    Position getTilePosition(const Point& point) const;
    // The tile's square; the invalid rectangle for another floor than the
    // camera's or an invalid content rectangle.
    Rect getTileRect(const Position& position) const;

    // Ties edges of a child to the square of a tile. Without a map anchor
    // layout (a style gave the widget another one) they do nothing.
    void anchorPosition(const UIWidgetPtr& widget, Fw::AnchorEdge anchoredEdge, const Position& position, Fw::AnchorEdge hookedEdge);
    // Left, right, top and bottom to the square's.
    void fillPosition(const UIWidgetPtr& widget, const Position& position);
    // The horizontal, then the vertical centre to the square's.
    void centerInPosition(const UIWidgetPtr& widget, const Position& position);

protected:
    // After the widget's keys: "zoom", "max-zoom" and "min-zoom", in their
    // order, each kept in 8 bits.
    void applyCustomStyle(const ZBMLNodePtr& styleNode) override;
    virtual void onZoomChange(int8_t zoom, int8_t oldZoom);
    virtual void onCameraPositionChange(const Position& position, const Position& oldPosition);

private:
    void updateAnchoredChildren();
    bool moveCameraToFloor(int floor);

    Position m_cameraPosition;
    float m_scale = 1.0f;
    int8_t m_zoom = 0;
    int8_t m_minZoom = kDefaultMinZoom;
    int8_t m_maxZoom = kDefaultMaxZoom;
    float m_floorSeparatorOpacity = 1.0f;
    bool m_satelliteMode = false;
};
