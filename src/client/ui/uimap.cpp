/*
 * Ties a map view to a widget's rectangle. The zoom and an aspect ratio give the number of tiles
 * asked of the view, and the widget's content area gives the rectangle its picture fills.
 * updateVisibleDimension and updateMapRect call each other under opposite states of
 * m_keepAspectRatio, which is what ends the chain. Mouse moves are turned into map positions and
 * passed on to scripts when the square changes. Camera, drawing switches, shaders and lookups are
 * handed straight to the view, which holds that state.
 */
#include "uimap.h"

#include <client/map/map.h>
#include <client/map/minimap/mapmath.h>
#include <client/map/view/maplightview.h>
#include <client/map/view/mapview.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/mouse.h>
#include <framework/window/platformwindow.h>


UIMap::UIMap() : UIMap(g_window, g_mouse) {}

// The view lists itself with the map for its life.
UIMap::UIMap(PlatformWindow& window, Mouse& mouse) : m_mapView(std::make_shared<MapView>(g_map, window, mouse))
{
    setDraggable(true);
    // Zoom and ratio start from the size the view already shows, so the widget and its view agree
    // before the first zoom or resize.
    const Size& visible = m_mapView->getVisibleDimension();
    m_aspectRatio = viewAspectRatio();
    m_zoom = static_cast<uint16_t>(visible.height);
    m_mapRect = Rect(0, 0, 1, 1);
}

UIMap::~UIMap() = default;

float UIMap::viewAspectRatio() const
{
    const Size& visible = m_mapView->getVisibleDimension();
    // The casts keep the fraction: 15 by 11 tiles give about 1.36, where integer division would
    // give 1. The view's height must not be 0.
    return static_cast<float>(visible.width) / static_cast<float>(visible.height);
}

// Clamps to the limits and then applies the zoom. The result is false in every case, so it says
// nothing about whether the zoom changed, and no "onZoomChange" is raised.
bool UIMap::setZoom(int zoom)
{
    if (zoom > m_maxZoomOut)
        m_zoom = m_maxZoomOut;
    else if (zoom < m_maxZoomIn)
        m_zoom = m_maxZoomIn;
    else
        m_zoom = static_cast<uint16_t>(zoom);
    updateVisibleDimension();
    return false;
}

bool UIMap::zoomIn()
{
    // Steps by 2, or by 1 when 2 would pass the limit. With a limit of 3, zoom 5 goes to 3, 4 goes
    // to 3, and 3 returns false with nothing changed.
    const int step = m_zoom - 2 >= m_maxZoomIn ? 2 : 1;
    if (m_zoom - step < m_maxZoomIn)
        return false;
    const uint16_t old = m_zoom;
    m_zoom = static_cast<uint16_t>(m_zoom - step);
    updateVisibleDimension();
    // Raised after the new size is applied, so a handler that asks for the visible dimension gets
    // the current one.
    callLuaField("onZoomChange", m_zoom, old);
    return true;
}

bool UIMap::zoomOut()
{
    // Mirrors zoomIn: with a limit of 513, zoom 511 goes to 513, 512 goes to 513, and 513 returns
    // false.
    const int step = m_zoom + 2 <= m_maxZoomOut ? 2 : 1;
    if (m_zoom + step > m_maxZoomOut)
        return false;
    const uint16_t old = m_zoom;
    m_zoom = static_cast<uint16_t>(m_zoom + step);
    updateVisibleDimension();
    callLuaField("onZoomChange", m_zoom, old);
    return true;
}

void UIMap::setVisibleDimension(const Size& visibleDimension)
{
    // m_zoom is not touched, so the next updateVisibleDimension derives the size from the zoom
    // again and replaces this one.
    m_mapView->setVisibleDimension(visibleDimension);
    // NOTE: the ratio of a refused size (even, a side of 2 or less, beyond
    // the aware range) would stretch the map rectangle to a picture the view
    // does not show; a zero height would make it infinite.
    if (m_mapView->getVisibleDimension() == visibleDimension)
        m_aspectRatio = viewAspectRatio();
    if (m_keepAspectRatio)
        updateMapRect();
}

const Size& UIMap::getVisibleDimension() const
{
    return m_mapView->getVisibleDimension();
}

void UIMap::setKeepAspectRatio(bool keep)
{
    m_keepAspectRatio = keep;
    // While the ratio was free the view's size could follow the rectangle and leave m_aspectRatio
    // behind, so it is read anew before the rectangle is fitted to it.
    if (keep)
        m_aspectRatio = viewAspectRatio();
    updateMapRect();
}

void UIMap::setLimitVisibleRange(bool limit)
{
    m_limitVisibleRange = limit;
    // The switch is read when the ratio is chosen, so the size has to be derived again for it to
    // take effect.
    updateVisibleDimension();
}

void UIMap::setLimitVisibleDimension(bool limit)
{
    m_mapView->setLimitVisibleDimension(limit);
    updateVisibleDimension();
}

bool UIMap::isLimitedVisibleDimension() const
{
    return m_mapView->isLimitedVisibleDimension();
}

void UIMap::setDrawViewportEdge(bool draw)
{
    m_mapView->setDrawViewportEdge(draw);
    // The size shown now goes through the view's checks again, which read
    // the switch.
    updateVisibleDimension(true);
}

void UIMap::setDrawLights(bool draw)
{
    m_mapView->setDrawLights(draw);
}

bool UIMap::isDrawingLights() const
{
    return m_mapView->isDrawingLights();
}

bool UIMap::isLightLit() const
{
    // Asks the light view for its own state, not the switch behind isDrawingLights.
    return m_mapView->getLightView().isEnabled();
}

void UIMap::updateVisibleDimension(bool reapply)
{
    float ratio = m_aspectRatio;
    // The rectangle's own shape is used only when neither switch holds the ratio. The validity
    // check keeps an empty rectangle from giving a meaningless ratio or a division by zero.
    if (!m_limitVisibleRange && !m_keepAspectRatio && m_mapRect.isValid())
        ratio = static_cast<float>(m_mapRect.width()) / static_cast<float>(m_mapRect.height());
    Size visible(truncToInt(static_cast<float>(m_zoom) * ratio), m_zoom);
    // The view refuses even sizes, so an even side grows by one: zoom 12 at ratio 1.5 gives 18 by
    // 12, which becomes 19 by 13.
    if (visible.width % 2 == 0)
        ++visible.width;
    if (visible.height % 2 == 0)
        ++visible.height;
    if (reapply)
        m_mapView->reapplyVisibleDimension(visible);
    else
        m_mapView->setVisibleDimension(visible);
    // With the ratio kept, updateMapRect does not call back here, so this is the last step.
    if (m_keepAspectRatio)
        updateMapRect();
}

void UIMap::updateMapRect()
{
    const Rect& rect = getRect();
    // The sums are made in 64 bits, so extreme coordinates and paddings cannot overflow before the
    // final cast.
    const int64_t left = static_cast<int64_t>(rect.x1) + getPaddingLeft();
    const int64_t top = static_cast<int64_t>(rect.y1) + getPaddingTop();
    const int64_t right = static_cast<int64_t>(rect.x2) - getPaddingRight();
    const int64_t bottom = static_cast<int64_t>(rect.y2) - getPaddingBottom();
    // One pixel in from every content edge, where drawSelf draws the frame.
    int64_t width = right - left - 1;
    // Both ends are inclusive, so the content is bottom - top + 1 high, and the frame takes one
    // pixel at each end. A content from 10 to 109 leaves 98 pixels, which the centring below
    // places at 11 to 108.
    int64_t height = bottom - top - 1;
    if (m_keepAspectRatio) {
        const int64_t tilesWide = truncToInt(static_cast<float>(m_zoom) * m_aspectRatio);
        // Either value at zero would divide by zero below; the picture then keeps the full area.
        if (tilesWide != 0 && m_zoom != 0) {
            // Fits the width to the height first, and the height to the width if that is too wide.
            // For 18 by 12 tiles, an area of 400 by 200 gives 300 by 200, while 270 by 200 gives
            // 270 by 180.
            const int64_t fitWidth = height * tilesWide / m_zoom;
            if (fitWidth > width)
                height = width * m_zoom / tilesWide;
            else
                width = fitWidth;
        }
    }
    // Divisions truncate towards zero, as the widget's centring does.
    const int64_t x1 = (left + right) / 2 - (width - 1) / 2;
    const int64_t y1 = (top + bottom) / 2 - (height - 1) / 2;
    m_mapRect = Rect(Point(static_cast<int>(x1), static_cast<int>(y1)),
        Point(static_cast<int>(x1 + width - 1), static_cast<int>(y1 + height - 1)));

    const float scale = m_mapView->getDisplayDensity();
    const int scaledX = truncToInt(static_cast<float>(x1) * scale);
    const int scaledY = truncToInt(static_cast<float>(y1) * scale);
    // The size is scaled by itself and not taken from a scaled far corner, so it does not vary
    // with the position. At density 1.5, a left edge of 11 and a width of 98 become 16 and 147,
    // ending at 162.
    m_scaledMapRect = Rect(Point(scaledX, scaledY), Point(scaledX + truncToInt(static_cast<float>(width) * scale) - 1,
                                                         scaledY + truncToInt(static_cast<float>(height) * scale) - 1));
    m_mapView->setMapRect(m_scaledMapRect);
    // With a free ratio the tile count follows the new rectangle. Dropping the condition would
    // make the two methods call each other without end.
    if (!m_keepAspectRatio)
        updateVisibleDimension();
}

// This and the following methods up to resetCursor only pass their arguments to the view; the
// widget keeps no copy that could fall out of step.
void UIMap::movePixels(int x, int y)
{
    m_mapView->movePixels(x, y);
}

void UIMap::followCreature(const CreaturePtr& creature)
{
    m_mapView->followCreature(creature);
}

void UIMap::setCameraPosition(const Position& position)
{
    m_mapView->setCameraPosition(position);
}

Position UIMap::getCameraPosition() const
{
    return m_mapView->getCameraPosition();
}

CreaturePtr UIMap::getFollowingCreature() const
{
    return m_mapView->getFollowingCreature();
}

void UIMap::lockVisibleFloor(int floor)
{
    m_mapView->lockVisibleFloor(static_cast<uint8_t>(floor));
}

void UIMap::unlockVisibleFloor()
{
    m_mapView->unlockVisibleFloor();
}

void UIMap::setFloorViewMode(FloorViewMode mode)
{
    m_mapView->setFloorViewMode(mode);
}

FloorViewMode UIMap::getFloorViewMode() const
{
    return m_mapView->getFloorViewMode();
}

void UIMap::setFloorFading(uint16_t milliseconds)
{
    m_mapView->setFloorFading(milliseconds);
}

bool UIMap::isInRange(const Position& position) const
{
    return m_mapView->isInRange(position);
}

Position UIMap::getPosition(const Point& point) const
{
    return m_mapView->getPosition(point);
}

TilePtr UIMap::getTile(const Point& point) const
{
    return m_mapView->getTile(point);
}

Point UIMap::getPositionOffset(const Point& point) const
{
    return m_mapView->getPositionOffset(point);
}

Point UIMap::getTilePoint(const Position& position) const
{
    return m_mapView->getTilePoint(position);
}

Rect UIMap::getTileRect(const Position& position) const
{
    return m_mapView->getTileRect(position);
}

ThingList UIMap::getSpectators(bool multiFloor) const
{
    return m_mapView->getSpectators(multiFloor);
}

ThingList UIMap::getSightSpectators(bool multiFloor) const
{
    return m_mapView->getSightSpectators(multiFloor);
}

void UIMap::setDrawNames(bool draw)
{
    m_mapView->setDrawNames(draw);
}

bool UIMap::isDrawingNames() const
{
    return m_mapView->isDrawingNames();
}

void UIMap::setDrawHealthBars(bool draw)
{
    m_mapView->setDrawHealthBars(draw);
}

bool UIMap::isDrawingHealthBars() const
{
    return m_mapView->isDrawingHealthBars();
}

void UIMap::setDrawManaBar(bool draw)
{
    m_mapView->setDrawManaBar(draw);
}

bool UIMap::isDrawingManaBar() const
{
    return m_mapView->isDrawingManaBar();
}

void UIMap::setDrawPartyManaBar(bool draw)
{
    m_mapView->setDrawPartyManaBar(draw);
}

bool UIMap::isDrawingPartyManaBar() const
{
    return m_mapView->isDrawingPartyManaBar();
}

void UIMap::setDrawPlayerBars(bool draw)
{
    m_mapView->setDrawPlayerBars(draw);
}

bool UIMap::isDrawingPlayerBars() const
{
    return m_mapView->isDrawingPlayerBars();
}

void UIMap::setDrawPlayerNames(bool draw)
{
    m_mapView->setDrawPlayerNames(draw);
}

bool UIMap::isDrawingPlayerNames() const
{
    return m_mapView->isDrawingPlayerNames();
}

void UIMap::setDrawHarmony(bool draw)
{
    m_mapView->setDrawHarmony(draw);
}

bool UIMap::isDrawingHarmony() const
{
    return m_mapView->isDrawingHarmony();
}

void UIMap::setDrawHighlightTarget(bool draw)
{
    m_mapView->setDrawHighlightTarget(draw);
}

void UIMap::setCursorAnimations(bool animate)
{
    m_mapView->setCursorAnimations(animate);
}

// Goes to the view, unlike the overload with a name alone, which sets the widget's shader.
void UIMap::setShader(std::string_view name, float fadeIn, float fadeOut)
{
    m_mapView->setShader(name, fadeIn, fadeOut);
}

PainterShaderProgramPtr UIMap::getShader() const
{
    return m_mapView->getShader();
}

PainterShaderProgramPtr UIMap::getNextShader() const
{
    return m_mapView->getNextShader();
}

bool UIMap::isSwitchingShader() const
{
    return m_mapView->isSwitchingShader();
}

void UIMap::setMinimumAmbientLight(float intensity)
{
    m_mapView->setMinimumAmbientLight(intensity);
}

float UIMap::getMinimumAmbientLight() const
{
    return m_mapView->getMinimumAmbientLight();
}

void UIMap::setShadowFloorIntensity(float intensity)
{
    m_mapView->setShadowFloorIntensity(intensity);
}

void UIMap::setCrosshairTexture(const std::string& path)
{
    m_mapView->setCrosshairTexture(path);
}

void UIMap::setAntiAliasingMode(AntialiasingMode mode)
{
    m_mapView->setAntiAliasingMode(mode);
}

void UIMap::clearTiles()
{
    m_mapView->getTextTiles().clear();
}

void UIMap::resetCursor()
{
    m_mapView->resetCursor();
}

void UIMap::applyCustomStyle(const ZBMLNodePtr& styleNode)
{
    // Only "draw-lights" is handled here; null nodes are skipped before their tag is read.
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (!node->isNull() && node->tag() == "draw-lights")
            setDrawLights(node->value<bool>());
    }
}

void UIMap::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    UIWidget::onGeometryChange(oldRect, newRect);
    // Runs after the base class and reads getRect and the paddings itself, not the rectangle
    // passed in.
    updateMapRect();
}

void UIMap::onHoverChange(bool hovered)
{
    UIWidget::onHoverChange(hovered);
    // Once the pointer has left, no further hovered move would reset the cursor.
    if (!hovered)
        resetCursor();
}

// Scripts hear of a move only when it reaches another square of the map.
bool UIMap::onMouseMove(const Point& mousePos, const Point& mouseMoved)
{
    const Position position = m_mapView->getPosition(mousePos);
    // Compared with the position the view last remembered, so moves within one square end early
    // with false and do not reach the base class.
    const bool changed = position != m_mapView->getMousePosition();
    if (!position.isValid()) {
        // Done before the check for a change, so the cursor is reset on each hovered move outside
        // the map.
        if (isHovered())
            resetCursor();
        if (!changed)
            return false;
        // Remembering the invalid position makes a return to the same square count as a change.
        m_mapView->setMousePosition(position);
        return UIWidget::onMouseMove(mousePos, mouseMoved);
    }
    if (!changed)
        return false;
    // Without hover the position is not remembered, so the same square still counts as new once
    // the pointer hovers over the map.
    if (isHovered()) {
        // Called before the new position is stored, so the view can still compare it with the old
        // one.
        m_mapView->onMouseMove(position);
        m_mapView->setMousePosition(position);
    }
    return UIWidget::onMouseMove(mousePos, mouseMoved);
}
