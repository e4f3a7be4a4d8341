/*
 * Keeps a camera position and a scale for the minimap, and turns widget points into tiles and
 * tiles into points and squares from those two and the padding rectangle. The setters for zoom,
 * scale and camera store the new state first and then rerun the layout, so children tied to tiles
 * are placed by the new values. Zoom and camera changes raise their script hook last, when the
 * children have already been updated. Drawing reads the same camera and scale and shows either the
 * satellite map or the minimap's blocks.
 */
#include "uiminimap.h"

#include "minimapblocks.h"
#include "minimapgrid.h"
#include "uimapanchorlayout.h"

#include <client/map/minimap/mapmath.h>
#include <client/map/minimap/minimap.h>
#include <client/map/satellite/satellitemap.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/zbmlnode.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

UIMinimapPtr UIMinimap::create()
{
    // The shared pointer has to exist before the layout, which is made with its parent widget as a
    // pointer.
    auto minimap = std::make_shared<UIMinimap>(CreateKey());
    // Made with the widget, on the logic thread: anchors added before the
    // first frame hold, and drawing never changes the widget tree.
    minimap->setLayout(UIMapAnchorLayout::create(minimap));
    return minimap;
}

UIMinimap::UIMinimap(CreateKey) {}

bool UIMinimap::setZoom(int8_t zoom)
{
    // Tested before the limits, which may have moved since: at zoom 5 with the maximum lowered to
    // 3, setZoom(5) is still true while setZoom(4) is false.
    if (zoom == m_zoom)
        return true;
    if (zoom < m_minZoom || zoom > m_maxZoom)
        return false;
    const int8_t old = m_zoom;
    m_zoom = zoom;
    // Exactly 2^zoom: -128 must not become 1 / infinity.
    m_scale = std::ldexp(1.0f, zoom);
    updateAnchoredChildren();
    onZoomChange(zoom, old);
    return true;
}

bool UIMinimap::zoomIn()
{
    // NOTE: stepped as an int: 127 + 1 in 8 bits would be -128, which a
    // minimum of -128 would take.
    if (m_zoom == std::numeric_limits<int8_t>::max())
        return false;
    return setZoom(static_cast<int8_t>(m_zoom + 1));
}

// The mirror of zoomIn: -128 - 1 would wrap to 127 in 8 bits. The configured minimum is left to
// setZoom, so at the default of -5 a further step gives false.
bool UIMinimap::zoomOut()
{
    if (m_zoom == std::numeric_limits<int8_t>::min())
        return false;
    return setZoom(static_cast<int8_t>(m_zoom - 1));
}

void UIMinimap::setScale(float scale)
{
    // A NaN fails the comparison and so takes the minimum; std::max(scale, kMinScale) would let it
    // through.
    m_scale = scale > kMinScale ? scale : kMinScale;
    // The squares of the anchored children follow the scale, as they do the zoom.
    updateAnchoredChildren();
}

void UIMinimap::setCameraPosition(const Position& position)
{
    // An unchanged position ends here, so a script hook that sets the same position again doesn't
    // call itself without end.
    if (position == m_cameraPosition)
        return;
    const Position old = m_cameraPosition;
    m_cameraPosition = position;
    updateAnchoredChildren();
    onCameraPositionChange(position, old);
}

bool UIMinimap::floorUp()
{
    return moveCameraToFloor(m_cameraPosition.z - 1);
}

bool UIMinimap::floorDown()
{
    return moveCameraToFloor(m_cameraPosition.z + 1);
}

bool UIMinimap::moveCameraToFloor(int floor)
{
    // The floor arrives as an int, so going up from 0 gives -1 and is refused here instead of
    // becoming 255 in the cast below.
    if (floor < 0 || floor > g_gameConfig.getMaxZ())
        return false;
    setCameraPosition(Position(m_cameraPosition.x, m_cameraPosition.y, static_cast<uint8_t>(floor)));
    return true;
}

void UIMinimap::setFloorSeparatorOpacity(float opacity)
{
    m_floorSeparatorOpacity = opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f;
}

Point UIMinimap::getTilePoint(const Position& position) const
{
    return Minimap::getTilePoint(position, getPaddingRect(), m_cameraPosition, m_scale);
}

Position UIMinimap::getTilePosition(const Point& point) const
{
    const Rect content = getPaddingRect();
    if (!content.isValid())
        return {};
    return MinimapGrid(content, m_cameraPosition, m_scale).positionAt(point);
}

Rect UIMinimap::getTileRect(const Position& position) const
{
    const Rect content = getPaddingRect();
    // The floor is tested here because getTilePoint answers (-1, -1) for another floor, which
    // would pass for a real centre below.
    if (!content.isValid() || position.z != m_cameraPosition.z)
        return {};
    const int size = truncToInt(static_cast<float>(g_gameConfig.getSpriteSize()) * m_scale);
    const Point center = getTilePoint(position);
    // A size of 16 gives a reach of 7: the square starts 7 pixels before the centre and ends 8
    // after it. A size of 15 is even on both sides. In 64 bits the subtraction can't overflow
    // before the clamp.
    const int64_t reach = (static_cast<int64_t>(size) - 1) / 2;
    return Rect(Point(clampToInt(center.x - reach), clampToInt(center.y - reach)), Size(size, size));
}

void UIMinimap::anchorPosition(const UIWidgetPtr& widget, Fw::AnchorEdge anchoredEdge, const Position& position, Fw::AnchorEdge hookedEdge)
{
    if (const auto layout = std::dynamic_pointer_cast<UIMapAnchorLayout>(getLayout()))
        layout->addPositionAnchor(widget, anchoredEdge, position, hookedEdge);
}

void UIMinimap::fillPosition(const UIWidgetPtr& widget, const Position& position)
{
    // Each edge is a separate call that reruns the layout, so the widget is laid out four times,
    // the first three with only part of its new anchors.
    for (const Fw::AnchorEdge edge : {Fw::AnchorLeft, Fw::AnchorRight, Fw::AnchorTop, Fw::AnchorBottom})
        anchorPosition(widget, edge, position, edge);
}

void UIMinimap::centerInPosition(const UIWidgetPtr& widget, const Position& position)
{
    // Anchors are replaced edge by edge, so a widget that fillPosition tied before keeps its four
    // side anchors beside these two.
    for (const Fw::AnchorEdge edge : {Fw::AnchorHorizontalCenter, Fw::AnchorVerticalCenter})
        anchorPosition(widget, edge, position, edge);
}

void UIMinimap::updateAnchoredChildren()
{
    if (const UILayoutPtr& layout = getLayout())
        layout->update();
}

void UIMinimap::onZoomChange(int8_t zoom, int8_t oldZoom)
{
    callLuaField("onZoomChange", zoom, oldZoom);
}

void UIMinimap::onCameraPositionChange(const Position& position, const Position& oldPosition)
{
    callLuaField("onCameraPositionChange", position, oldPosition);
}

void UIMinimap::drawSelf(DrawPoolType pool)
{
    // A script's call outside that pool's recording has nothing to draw into.
    if (pool != DrawPoolType::ForegroundUI || g_drawPool.getCurrentType() != pool)
        return;
    UIWidget::drawSelf(pool);
    const Rect content = getPaddingRect();
    if (m_satelliteMode && g_satelliteMap.hasChunksForView(m_cameraPosition.z)) {
        g_satelliteMap.draw(content, m_cameraPosition, m_scale, m_floorSeparatorOpacity);
        return;
    }
    if (!content.isValid())
        return;
    DrawPool& current = *g_drawPool.getCurrentPool();
    const Rect savedClip = current.getClipRect();
    // Within a clipping parent's clip too; an invalid clip clips nothing.
    const Rect clip = savedClip.isValid() ? savedClip.intersection(content) : content;
    // Leaves before the clip is set: an empty overlap set as the clip would clip nothing and let
    // the map draw outside its parent.
    if (!clip.isValid())
        return;
    current.setClipRect(clip);
    g_drawPool.addFilledRect(content, getColor());
    if (m_cameraPosition.isValid())
        drawMinimapBlocks(content, m_cameraPosition, m_scale);
    // Put back for whatever the pool records next.
    current.setClipRect(savedClip);
}

void UIMinimap::applyCustomStyle(const ZBMLNodePtr& styleNode)
{
    // Order matters: "zoom: 7" before "max-zoom: 8" is refused against the default limit of 5, and
    // the later key doesn't retry it.
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        if (tag == "zoom")
            setZoom(static_cast<int8_t>(node->value<int>()));
        else if (tag == "max-zoom")
            m_maxZoom = static_cast<int8_t>(node->value<int>());
        else if (tag == "min-zoom")
            m_minZoom = static_cast<int8_t>(node->value<int>());
    }
}
