// Between a map view's widget points and map positions: the part of the
// frame buffer the widget shows, the square under a point and the point of
// a square, the tile a click means, and the creatures in the view's range.

#include "mapview.h"

#include <client/map/minimap/mapmath.h>
#include <client/map/tile.h>
#include <client/things/creature.h>
#include <framework/resources/gameconfig.h>

#include <cmath>
#include <cstdlib>

namespace {

// Both coordinates stop at 65534, so a square at 65535 counts as off the map, and the floor must
// not exceed the configured maxZ.
bool isOnTheMap(const Position& position)
{
    return position.x >= 0 && position.x <= 65534 && position.y >= 0 && position.y <= 65534 && position.z <= g_gameConfig.getMaxZ();
}

}

// True only for squares on the camera's own floor. The margins are narrower than the aware range,
// by 1 to the left and top and by 2 to the right and bottom: with left 8, right 9 and the camera
// at x 100, x from 93 to 107 passes.
bool MapView::isInRange(const Position& position) const
{
    const Position camera = getCameraPosition();
    if (position.z != camera.z)
        return false;
    const AwareRange& range = m_geometry.awareRange;
    const auto left = static_cast<uint16_t>(range.left - 1);
    const auto right = static_cast<uint16_t>(range.right - 2);
    const auto top = static_cast<uint16_t>(range.top - 1);
    const auto bottom = static_cast<uint16_t>(range.bottom - 2);
    // Widened to 64 bits so that camera plus or minus margin cannot overflow or wrap near the
    // edges of the map.
    return static_cast<int64_t>(camera.x) - left <= position.x && position.x <= static_cast<int64_t>(camera.x) + right &&
        static_cast<int64_t>(camera.y) - top <= position.y && position.y <= static_cast<int64_t>(camera.y) + bottom;
}

ThingList MapView::getSpectators(bool multiFloor) const
{
    const AwareRange& range = m_geometry.awareRange;
    return m_map.getSpectatorsInRangeEx(getCameraPosition(), multiFloor, range.left, range.right, range.top, range.bottom);
}

// Takes the margins of isInRange instead of the whole aware range that getSpectators passes on,
// and with multiFloor it can ask for other floors too.
ThingList MapView::getSightSpectators(bool multiFloor) const
{
    const AwareRange& range = m_geometry.awareRange;
    return m_map.getSpectatorsInRangeEx(getCameraPosition(), multiFloor, range.left - 1, range.right - 2, range.top - 1, range.bottom - 2);
}

// Works in frame buffer pixels: starts at the margin around the visible tiles, adds the walk or
// camera shift, then crops the visible area around its middle to the destination's aspect ratio.
Rect MapView::calcFramebufferSource(const Size& destinationSize) const
{
    const int tileSize = m_geometry.tileSize;
    const Size& visible = m_geometry.visibleDimension;
    const Size& draw = m_geometry.drawDimension;
    // With a draw area 3 tiles wider than the visible one, (3 - 1) * 0.5 skips one whole tile.
    int x = truncToInt(static_cast<float>(draw.width - visible.width - 1) * 0.5f) * tileSize;
    int y = truncToInt(static_cast<float>(draw.height - visible.height - 1) * 0.5f) * tileSize;
    // The frame moves with the followed creature's step, or by the free
    // camera's pixels.
    const Point shift = isFollowingCreature() ? m_followingCreature->getWalkOffset() : m_moveOffset;
    if (shift.x != 0 || shift.y != 0) {
        // The shift is in unscaled pixels, so it takes the scale factor before it joins
        // coordinates that count in scaled tiles.
        x += truncToInt(static_cast<float>(shift.x) * m_geometry.scaleFactor);
        y += truncToInt(static_cast<float>(shift.y) * m_geometry.scaleFactor);
    }
    const int width = visible.width * tileSize;
    const int height = visible.height * tileSize;
    int sourceWidth = width;
    int sourceHeight = height;
    // An empty destination has no aspect ratio and would divide by zero; the whole visible area is
    // kept then.
    if (destinationSize.width != 0 && destinationSize.height != 0) {
        // The width that the full height would need. For 480x352 visible and a 1920x1080
        // destination that is 625, more than 480, so the width stays and the height drops to 270;
        // for a 960x960 destination it is 352, which fits.
        sourceWidth = static_cast<int>(static_cast<int64_t>(height) * destinationSize.width / destinationSize.height);
        if (width < sourceWidth) {
            sourceHeight = static_cast<int>(static_cast<int64_t>(width) * destinationSize.height / destinationSize.width);
            sourceWidth = width;
        } else {
            sourceHeight = height;
        }
    }
    // Half of what was cropped goes to each side: 480 cut to 352 moves x by 64.
    x += (width - sourceWidth) / 2;
    y += (height - sourceHeight) / 2;
    return Rect(x, y, sourceWidth, sourceHeight);
}

// Turns a widget point into a frame buffer pixel for getPosition and getPositionOffset. On false
// framePoint is left as it was, so callers must test the result first.
bool MapView::frameSourceAt(const Point& point, Point& framePoint) const
{
    const float density = m_window.getDisplayDensity();
    // m_rectDimension is compared in physical pixels, so the point takes the display density
    // before the test.
    const Point p(truncToInt(static_cast<float>(point.x) * density), truncToInt(static_cast<float>(point.y) * density));
    if (!m_rectDimension.contains(p) || !getCameraPosition().isValid())
        return false;
    const Rect source = calcFramebufferSource(m_rectDimension.size());
    const float scaleX = static_cast<float>(source.width()) / static_cast<float>(m_rectDimension.width());
    const float scaleY = static_cast<float>(source.height()) / static_cast<float>(m_rectDimension.height());
    framePoint.x = source.x1 + truncToInt(scaleX * static_cast<float>(p.x - m_rectDimension.x1));
    framePoint.y = source.y1 + truncToInt(scaleY * static_cast<float>(p.y - m_rectDimension.y1));
    return true;
}

// Finds the square on the camera's floor; getTopTile is what looks through the floors above it.
Position MapView::getPosition(const Point& point) const
{
    Point frame;
    if (!frameSourceAt(point, frame) || m_geometry.tileSize == 0)
        return {};
    const auto tileSize = static_cast<float>(m_geometry.tileSize);
    const int tx = truncToInt(static_cast<float>(frame.x) / tileSize);
    const int ty = truncToInt(static_cast<float>(frame.y) / tileSize);
    const Position camera = getCameraPosition();
    // Column tx counts from the left of the draw area. With a draw width of 18 and a virtual
    // centre of 8, column 8 gives camera.x + 8 + 8 - 18 + 2, the camera's own square.
    const Position position(camera.x + tx + m_geometry.virtualCenter.x - m_geometry.drawDimension.width + 2,
        camera.y + ty + m_geometry.virtualCenter.y - m_geometry.drawDimension.height + 2, camera.z);
    if ((position.x < 0 && position.y < 0) || position == Position())
        return {};
    return position;
}

Point MapView::getPositionOffset(const Point& point) const
{
    Point frame;
    const int spriteSize = g_gameConfig.getSpriteSize();
    if (!frameSourceAt(point, frame) || spriteSize == 0 || m_geometry.scaleFactor == 0.0f)
        return {};
    // Dividing by the scale returns to sprite pixels, and the remainder is the place inside the
    // square: frame x 40 at scale 0.5 is 80, which is 16 into a 32 pixel sprite.
    return Point(truncToInt(static_cast<float>(frame.x) / m_geometry.scaleFactor) % spriteSize,
        truncToInt(static_cast<float>(frame.y) / m_geometry.scaleFactor) % spriteSize);
}

// The reverse of the shift used when tiles are collected: a square one floor above the camera with
// the same x and y lands one tile up-left. It checks no range, so the result may lie outside the
// frame.
Point MapView::getFramePoint(const Position& position) const
{
    const Position& camera = m_currentCamera;
    const int floorShift = static_cast<int>(position.z) - camera.z;
    const int tileSize = m_geometry.tileSize;
    return Point((m_geometry.virtualCenter.x + floorShift + position.x - camera.x) * tileSize - m_drawOffset.x,
        (m_geometry.virtualCenter.y + floorShift + position.y - camera.y) * tileSize - m_drawOffset.y);
}

// Goes from frame pixels to the physical pixels of m_mapRect and last to widget points, hence the
// division by the density that frameSourceAt multiplies by.
Point MapView::getTilePoint(const Position& position) const
{
    if (!isOnTheMap(position) || !isInRange(position))
        return {};
    const Point frame = getFramePoint(position);
    const float density = m_window.getDisplayDensity();
    const int x = truncToInt(static_cast<float>(frame.x) * m_horizontalScale) + m_mapRect.x1;
    const int y = truncToInt(static_cast<float>(frame.y) * m_verticalScale) + m_mapRect.y1;
    return Point(truncToInt(static_cast<float>(x) / density), truncToInt(static_cast<float>(y) / density));
}

Rect MapView::getTileRect(const Position& position) const
{
    // Tested here too, since getTilePoint answers an unseen square with a default Point that would
    // pass for a real corner.
    if (!isOnTheMap(position) || !isInRange(position))
        return {};
    const Point point = getTilePoint(position);
    const float density = m_window.getDisplayDensity();
    const auto tileSize = static_cast<float>(m_geometry.tileSize);
    const int width = static_cast<int>(std::lround(tileSize * m_horizontalScale / density));
    const int height = static_cast<int>(std::lround(tileSize * m_verticalScale / density));
    // Strong downscaling can round a side to 0; a visible tile keeps at least one point.
    return Rect(point.x, point.y, std::max(width, 1), std::max(height, 1));
}

TilePtr MapView::getTopTile(const Position& position) const
{
    if (!position.isValid())
        return nullptr;
    if (m_floorViewMode == FloorViewMode::AllFloorsTransparent && position.z == m_lastCamera.z) {
        // Translucent floors above do not hide what is near the camera.
        const int range = g_gameConfig.getTransparentFloorViewRange();
        if (std::abs(position.x - m_lastCamera.x) <= range && std::abs(position.y - m_lastCamera.y) <= range)
            return m_map.getTile(position);
    }
    const uint8_t maxZ = g_gameConfig.getMaxZ();
    // Starts on the first visible floor, at the square drawn over the position. For (100, 100, 7)
    // and first floor 5 that is (102, 102, 5), then (101, 101, 6), then the position itself.
    Position at = VisibleFloors::movedUp(position, position.z - m_cachedFirstVisibleFloor, maxZ).value_or(position);
    for (int z = m_cachedFirstVisibleFloor; z <= m_floorMax; ++z) {
        const TilePtr& tile = m_map.getTile(at);
        // A tile on the camera's floor ends the search even when it is not clickable; on other
        // floors tiles that are not clickable are looked through.
        if (tile && (tile->getPosition().z == m_lastCamera.z || tile->isClickable()))
            return tile;
        at = VisibleFloors::movedDown(at, 1, maxZ).value_or(at);
    }
    return nullptr;
}
