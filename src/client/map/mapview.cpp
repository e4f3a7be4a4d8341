/*
 * Turns a camera and a widget rectangle into the numbers a map frame is drawn with: frame
 * geometry, source rectangle, floor range, ambient light and shader uniforms. Many setters just
 * store a value and raise m_refreshVisibleTiles or m_refreshPlacement; updateVisibleTiles() later
 * spends these flags, placement before floors. The conversions between points and positions read
 * the same geometry in opposite directions. Work posted to the main thread captures copies or the
 * shared MapShaderFade instead of the view, so it can run after the view has changed or gone.
 */
#include "mapview.h"

#include "ambientlight.h"
#include "maplightview.h"
#include "mapmath.h"
#include "mapshaderfade.h"
#include "mapviewsource.h"

#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/shaderprogram.h>
#include <framework/resources/gameconfig.h>
#include <framework/window/platformwindow.h>

#include <cmath>

namespace {

// Looked up at each use instead of being stored; callers test the result for null.
DrawPool* mapPool()
{
    return g_drawPool.get(DrawPoolType::Map);
}

}

// The map is kept by reference and must outlive the view.
MapView::MapView(const MapViewSource& map)
    : m_map(map), m_lightView(std::make_unique<MapLightView>(Size(-1, -1))), m_fading(g_gameConfig.getMaxZ()),
      m_shaderFade(std::make_shared<MapShaderFade>())
{
    setVisibleDimension(kDefaultVisibleDimension);
}

// Defined here because the header just forward-declares MapLightView, and unique_ptr needs the
// complete type to delete it.
MapView::~MapView() = default;

FloorSettings MapView::floorSettings() const
{
    return {g_gameConfig.getMaxZ(), g_gameConfig.getSeaFloor(), g_gameConfig.getUndergroundFloor(),
        g_gameConfig.getAwareUndergroundFloorRange()};
}

void MapView::setVisibleDimension(const Size& visibleDimension)
{
    if (visibleDimension == m_geometry.visibleDimension)
        return;
    // An odd size leaves one middle tile for the camera: 15 columns are 7, 1 and 7. Comparing with
    // 1 also turns away negative odd numbers, whose remainder is -1.
    if (visibleDimension.width % 2 != 1 || visibleDimension.height % 2 != 1) {
        g_logger.traceError("visible dimension must be odd");
        return;
    }
    if (visibleDimension.width < 3 || visibleDimension.height < 3) {
        g_logger.traceError("reach max zoom in");
        return;
    }
    m_ignoreViewRange = m_drawViewportEdge;
    const AwareRange range = m_map.getAwareRange();
    // The limit is twice the left and top reach: with a left reach of 8, 15 columns fit within 16
    // and 17 do not. A limited view then keeps its old dimension without logging; an unlimited one
    // accepts it and ignores the view range.
    if (visibleDimension.width > 2 * range.left || visibleDimension.height > 2 * range.top) {
        if (m_limitVisibleDimension)
            return;
        m_ignoreViewRange = true;
    }
    updateGeometry(visibleDimension);
}

void MapView::setAntiAliasingMode(AntialiasingMode mode)
{
    m_antialiasingMode = mode;
    // Captures just the flag and looks the pool up again when the event runs, so nothing here
    // depends on the view still existing.
    g_mainThreadDispatcher.addEvent([smooth = mode != AntialiasingMode::NoSmoothing] {
        if (DrawPool* pool = mapPool(); pool && pool->getOwnFrameBuffer())
            pool->getOwnFrameBuffer()->setSmooth(smooth);
    });
    // Called directly because setVisibleDimension() returns early for an unchanged dimension,
    // while the geometry also depends on the mode.
    updateGeometry(m_geometry.visibleDimension);
}

void MapView::updateGeometry(const Size& visibleDimension)
{
    const std::optional<MapViewGeometry> geometry = MapViewGeometry::compute(
        visibleDimension, m_antialiasingMode, g_gameConfig.getSpriteSize(), g_graphics.getMaxTextureSize(), m_map.getAwareRange());
    if (!geometry) {
        g_logger.traceError("reached max zoom out");
        return;
    }
    // Replaced as a whole and after the check, so a refused dimension leaves the earlier geometry
    // consistent.
    m_geometry = *geometry;
    if (DrawPool* pool = mapPool())
        pool->setScaleFactor(m_geometry.scaleFactor);
    if (DrawPool* light = g_drawPool.get(DrawPoolType::Light); light && light->isEnabled())
        m_lightView->resize(m_geometry.lightMapSize, m_geometry.tileSize);
    g_mainThreadDispatcher.addEvent([size = m_geometry.frameRect.size()] {
        if (DrawPool* pool = mapPool(); pool && pool->hasFrameBuffer())
            pool->resizeFrameBuffer(size);
    });
    m_viewRange = m_geometry.viewRanges[MapViewGeometry::kStandingRange];
    m_refreshVisibleTiles = true;
    m_refreshPlacement = true;
}

void MapView::setCameraPosition(const Position& position)
{
    // The placement flag is not needed here: updateVisibleTiles() compares the camera with
    // m_currentCamera and raises it on a difference.
    m_camera = position;
    m_refreshVisibleTiles = true;
}

Position MapView::getCameraPosition() const
{
    // FIXME: a followed creature's position once creatures exist.
    return m_camera;
}

void MapView::movePixels(int x, int y)
{
    // Keeps the divisions below from dividing by zero when no sprite size is configured.
    const int spriteSize = std::max<int>(g_gameConfig.getSpriteSize(), 1);
    m_moveOffset.x += x;
    m_moveOffset.y += y;
    // Whole tiles go to the camera and the rest stays in the offset. With 32-pixel sprites, an
    // offset of 20 moved by 50 is 70: two tiles and 6 pixels left. Division and remainder both
    // truncate toward zero, so -70 gives -2 and -6 and the sum is kept in either direction.
    if (const int tiles = m_moveOffset.x / spriteSize; tiles != 0) {
        m_camera.x += tiles;
        m_moveOffset.x %= spriteSize;
        m_refreshVisibleTiles = true;
    }
    if (const int tiles = m_moveOffset.y / spriteSize; tiles != 0) {
        m_camera.y += tiles;
        m_moveOffset.y %= spriteSize;
        m_refreshVisibleTiles = true;
    }
    m_refreshPlacement = true;
}

void MapView::lockVisibleFloor(uint8_t z)
{
    m_lockedFirstVisibleFloor = z;
    m_refreshVisibleTiles = true;
}

void MapView::unlockVisibleFloor()
{
    m_lockedFirstVisibleFloor = kNoLockedFloor;
    m_refreshVisibleTiles = true;
}

void MapView::setFloorViewMode(FloorViewMode mode)
{
    // Makes refreshFloors() see a changed camera, so the cached floors are worked out again under
    // the new mode even if the camera stands still.
    m_lastCamera = Position();
    m_floorViewMode = mode;
    m_refreshVisibleTiles = true;
}

uint8_t MapView::calcFirstVisibleFloor(bool checkLimits) const
{
    return VisibleFloors::first(getCameraPosition(), m_lockedFirstVisibleFloor, checkLimits, floorSettings(),
        [this](const Position& position) { return m_map.getFloorLimitTile(position); });
}

uint8_t MapView::calcLastVisibleFloor() const
{
    // Builds on m_cachedFirstVisibleFloor, so the first floor must be stored before this is
    // called.
    return VisibleFloors::last(getCameraPosition(), m_lockedFirstVisibleFloor, m_cachedFirstVisibleFloor, floorSettings());
}

float MapView::getFadeLevel(uint8_t z) const
{
    if (m_floorViewMode != FloorViewMode::Fading)
        return 1.0f;
    return m_fading.level(z, m_cachedFirstVisibleFloor, g_clock.millis());
}

void MapView::setDrawLights(bool draw)
{
    m_drawLights = draw;
    if (draw) {
        // The geometry may have changed while the light pool was disabled, when updateGeometry()
        // leaves the light view at its old size.
        m_lightView->resize(m_geometry.lightMapSize, m_geometry.tileSize);
        m_refreshVisibleTiles = true;
    }
    updateLight();
}

bool MapView::isDrawingLights() const
{
    // Can be false while the setting is on, since updateLight() enables the light view from the
    // ambient light alone.
    return m_drawLights && m_lightView->isEnabled();
}

void MapView::setMinimumAmbientLight(float intensity)
{
    m_minimumAmbientLight = intensity;
    updateLight();
}

void MapView::setShadowFloorIntensity(float intensity)
{
    m_shadowFloorIntensity = intensity;
    updateLight();
}

void MapView::updateLight()
{
    // The result depends on the camera's floor as well as on the world light and the minimum,
    // which is why refreshFloors() calls this again on a floor change.
    const AmbientLight ambient =
        AmbientLight::at(m_map.getLight(), getCameraPosition().z, g_gameConfig.getSeaFloor(), m_minimumAmbientLight);
    m_lightView->setEnabled(ambient.enabled);
    m_lightView->setGlobalLight(ambient.color);
    if (DrawPool* pool = g_drawPool.get(DrawPoolType::Light))
        pool->setEnabled(m_drawLights && ambient.enabled);
}

void MapView::updateVisibleTiles()
{
    const Position camera = getCameraPosition();
    if (camera != m_currentCamera) {
        m_currentCamera = camera;
        m_refreshVisibleTiles = true;
        m_refreshPlacement = true;
    }
    if (m_mapRect != m_rectDimension || m_refreshPlacement)
        updatePlacement();
    // Without a valid camera the flag stays raised, so the refresh waits for the first valid
    // position instead of being lost.
    if (m_refreshVisibleTiles && m_currentCamera.isValid()) {
        refreshFloors(m_currentCamera);
        m_refreshVisibleTiles = false;
        m_resetCoveredCache = false;
    }
    // Raised after the flag was cleared above, so the extra refresh falls on the next update.
    // Marking the floor as faded in stops this branch from asking again on each later frame.
    if (m_floorViewMode == FloorViewMode::Fading && m_fading.getFadeTime() != 0 && !m_fading.isFirstFloorFadedIn() &&
        getFadeLevel(m_cachedFirstVisibleFloor) == 1.0f) {
        // Once the floors above are in, the covered tiles are culled again.
        m_refreshVisibleTiles = true;
        m_fading.setFirstFloorFadedIn(true);
    }
}

void MapView::updatePlacement()
{
    m_refreshPlacement = false;
    m_rectDimension = m_mapRect;
    m_sourceRect = calcFramebufferSource(m_rectDimension.size());
    m_drawOffset = m_sourceRect.topLeft();
    // Widget pixels per frame-buffer pixel: a 960-pixel-wide widget over a 480-pixel source gives
    // 2. getTilePoint() and getTileRect() multiply by these.
    m_horizontalScale = static_cast<float>(m_rectDimension.width()) / static_cast<float>(m_sourceRect.width());
    m_verticalScale = static_cast<float>(m_rectDimension.height()) / static_cast<float>(m_sourceRect.height());

    Point mouse = g_window.getMousePosition();
    if (const float density = g_window.getDisplayDensity(); density != 1.0f) {
        mouse.x = truncToInt(static_cast<float>(truncToInt(static_cast<float>(mouse.x) / density)) * density);
        mouse.y = truncToInt(static_cast<float>(truncToInt(static_cast<float>(mouse.y) / density)) * density);
    }
    // FIXME: the highlight and the cursor follow the mouse once tiles exist.
    m_mousePosition = getPosition(mouse);
}

void MapView::refreshFloors(const Position& camera)
{
    m_floorMin = static_cast<uint8_t>(m_floorMax + 1);
    m_lockedFirstVisibleFloor = m_floorViewMode == FloorViewMode::Locked ? camera.z : kNoLockedFloor;
    // Saved before it is overwritten, because the fading compares the old first floor with the new
    // one.
    const uint8_t oldFirst = m_cachedFirstVisibleFloor;
    if (m_lastCamera != camera) {
        if (m_lastCamera.z != camera.z)
            updateLight();
        // The order matters: the last floor is computed from the first one just cached. AllFloors
        // turns the limit check off, so covering tiles do not cut the range.
        m_cachedFirstVisibleFloor = calcFirstVisibleFloor(m_floorViewMode != FloorViewMode::AllFloors);
        m_cachedLastVisibleFloor = calcLastVisibleFloor();
        m_floorMin = m_floorMax = camera.z;
    }
    uint8_t scanFloor = m_cachedFirstVisibleFloor;
    // These modes also deal with floors that the limit check hides, so the scan starts from the
    // first floor found without it.
    if (m_floorViewMode == FloorViewMode::AllFloorsTransparent ||
        (m_floorViewMode == FloorViewMode::Fading && m_fading.getFadeTime() != 0))
        scanFloor = calcFirstVisibleFloor(false);
    // Needs the previous camera, so m_lastCamera is renewed after this call.
    m_fading.update(m_lastCamera, camera, oldFirst, m_cachedFirstVisibleFloor, scanFloor, m_cachedLastVisibleFloor, g_clock.millis());
    m_lastCamera = camera;
    // FIXME: the tiles of each floor are collected here once the map holds tiles.
}

void MapView::onTileUpdate(const Position& position, bool opaqueThing, TileOperation operation)
{
    (void)position;
    // Does not request a refresh by itself: the flag waits until a refresh happens for another
    // reason, and updateVisibleTiles() clears it afterwards.
    if (opaqueThing && operation == TileOperation::Remove)
        m_resetCoveredCache = true;
    else if (operation == TileOperation::Clean)
        m_refreshVisibleTiles = true;
    // FIXME: the highlighted tile at the position is dropped, and the
    // highlight and cursor under the mouse renewed, once tiles exist.
}

void MapView::setShader(std::string_view name, float fadeIn, float fadeOut)
{
    // Compared with the current shader on the main thread, its only writer.
    g_mainThreadDispatcher.addEvent([fade = m_shaderFade, program = g_shaders.getShader(name), fadeIn, fadeOut, camera = getCameraPosition()] {
        // The clock is read when the event runs, so time spent in the queue does not shorten the
        // fade; the camera is the one at the time of the call.
        fade->request(program, fadeIn, fadeOut, g_clock.millis(), camera);
    });
}

PainterShaderProgramPtr MapView::getShader() const
{
    return m_shaderFade->getCurrent();
}

PainterShaderProgramPtr MapView::getNextShader() const
{
    return m_shaderFade->getNext();
}

bool MapView::isSwitchingShader() const
{
    return m_shaderFade->isSwitching();
}

void MapView::registerEvents()
{
    DrawPool* pool = mapPool();
    if (!pool)
        return;
    const Size frameSize = m_geometry.frameRect.size();
    // Copies this frame's values on the logic thread, so the draw callback does not read fields
    // that may be changing meanwhile. The start position is passed in later because it belongs to
    // the fade, which changes on the main thread.
    const auto uniformsOf = [source = m_sourceRect, frameSize, tileSize = m_geometry.tileSize, camera = m_currentCamera,
                                drawDimension = m_geometry.drawDimension, virtualCenter = m_geometry.virtualCenter,
                                zoom = m_geometry.scaleFactor](const Position& start) {
        return MapShaderUniforms::of(source, frameSize, tileSize, camera, start, drawDimension, virtualCenter, zoom);
    };
    pool->addAction([pool, fade = m_shaderFade, uniformsOf] {
        pool->setBeforeDraw([fade, uniformsOf] {
            // Comes before the painter check, so the fade is told of the draw even when nothing
            // can be painted, and before getCurrent(), so program and opacity are taken from the
            // same state.
            const float alpha = fade->beginDraw(g_clock.millis());
            if (!g_painter)
                return;
            if (const PainterShaderProgramPtr program = fade->getCurrent()) {
                // Links on first use. Binding comes before the uniforms, which go to the bound
                // program. If either step fails, the frame is drawn without this shader but still
                // with the fade's opacity.
                if ((program->isLinked() || program->link()) && program->bind()) {
                    const MapShaderUniforms uniforms = uniformsOf(fade->getStartPosition());
                    program->setUniformValue(ShaderUniform::MapCenterCoord, uniforms.mapCenterCoord.x, uniforms.mapCenterCoord.y);
                    program->setUniformValue(ShaderUniform::MapGlobalCoord, uniforms.mapGlobalCoord.x, uniforms.mapGlobalCoord.y);
                    program->setUniformValue(ShaderUniform::MapZoom, uniforms.mapZoom);
                    program->setUniformValue(ShaderUniform::WalkOffset, uniforms.walkOffset.x, uniforms.walkOffset.y);
                    g_painter->setShaderProgram(program.get());
                }
            }
            g_painter->setOpacity(alpha);
        });
        pool->setAfterDraw([] {
            if (!g_painter)
                return;
            // The painter is shared, so without this reset the shader and opacity would carry over
            // into later drawing.
            g_painter->setShaderProgram(nullptr);
            g_painter->setOpacity(1.0f);
        });
    });
}

bool MapView::isInRange(const Position& position) const
{
    const Position camera = getCameraPosition();
    if (position.z != camera.z)
        return false;
    const AwareRange& range = m_geometry.awareRange;
    // The outermost aware tiles are left out: one on the left and top, two on the right and
    // bottom. With left 8, right 9 and the camera at x 100, columns 93 to 107 pass, which is 15.
    const auto left = static_cast<uint16_t>(range.left - 1);
    const auto right = static_cast<uint16_t>(range.right - 2);
    const auto top = static_cast<uint16_t>(range.top - 1);
    const auto bottom = static_cast<uint16_t>(range.bottom - 2);
    // Widened before adding and subtracting, so coordinates near the integer limits cannot
    // overflow.
    return static_cast<int64_t>(camera.x) - left <= position.x && position.x <= static_cast<int64_t>(camera.x) + right &&
        static_cast<int64_t>(camera.y) - top <= position.y && position.y <= static_cast<int64_t>(camera.y) + bottom;
}

Rect MapView::calcFramebufferSource(const Size& destinationSize) const
{
    const int tileSize = m_geometry.tileSize;
    const Size& visible = m_geometry.visibleDimension;
    const Size& draw = m_geometry.drawDimension;
    // Skips the border tiles drawn around the visible area: 18 drawn and 15 visible columns give
    // (18 - 15 - 1) / 2 = 1 tile.
    int x = truncToInt(static_cast<float>(draw.width - visible.width - 1) * 0.5f) * tileSize;
    int y = truncToInt(static_cast<float>(draw.height - visible.height - 1) * 0.5f) * tileSize;
    // FIXME: a followed creature adds its walk offset instead.
    if (m_moveOffset.x != 0 || m_moveOffset.y != 0) {
        x += truncToInt(static_cast<float>(m_moveOffset.x) * m_geometry.scaleFactor);
        y += truncToInt(static_cast<float>(m_moveOffset.y) * m_geometry.scaleFactor);
    }
    const int width = visible.width * tileSize;
    const int height = visible.height * tileSize;
    int sourceWidth = width;
    int sourceHeight = height;
    // Crops the visible area to the widget's aspect ratio. From 480x352, a square widget takes
    // 352x352; one twice as wide as high would need 704 columns of pixels, so the width stays 480
    // and the height becomes 240. An empty destination has no ratio and gets the whole area.
    if (destinationSize.width != 0 && destinationSize.height != 0) {
        sourceWidth = static_cast<int>(static_cast<int64_t>(height) * destinationSize.width / destinationSize.height);
        if (width < sourceWidth) {
            sourceHeight = static_cast<int>(static_cast<int64_t>(width) * destinationSize.height / destinationSize.width);
            sourceWidth = width;
        } else {
            sourceHeight = height;
        }
    }
    // Centres the crop: 480 cut to 352 moves the left edge by 64.
    x += (width - sourceWidth) / 2;
    y += (height - sourceHeight) / 2;
    return Rect(x, y, sourceWidth, sourceHeight);
}

bool MapView::frameSourceAt(const Point& point, Point& framePoint) const
{
    const float density = g_window.getDisplayDensity();
    // Widget points are scaled to window pixels, the unit of m_rectDimension: at density 2, x 100
    // becomes 200.
    const Point p(truncToInt(static_cast<float>(point.x) * density), truncToInt(static_cast<float>(point.y) * density));
    if (!m_rectDimension.contains(p) || !getCameraPosition().isValid())
        return false;
    // Computed afresh instead of using m_sourceRect, so pixel moves made since the last placement
    // already count.
    const Rect source = calcFramebufferSource(m_rectDimension.size());
    const float scaleX = static_cast<float>(source.width()) / static_cast<float>(m_rectDimension.width());
    const float scaleY = static_cast<float>(source.height()) / static_cast<float>(m_rectDimension.height());
    framePoint.x = source.x1 + truncToInt(scaleX * static_cast<float>(p.x - m_rectDimension.x1));
    framePoint.y = source.y1 + truncToInt(scaleY * static_cast<float>(p.y - m_rectDimension.y1));
    return true;
}

Position MapView::getPosition(const Point& point) const
{
    Point frame;
    if (!frameSourceAt(point, frame) || m_geometry.tileSize == 0)
        return {};
    const auto tileSize = static_cast<float>(m_geometry.tileSize);
    const int tx = truncToInt(static_cast<float>(frame.x) / tileSize);
    const int ty = truncToInt(static_cast<float>(frame.y) / tileSize);
    const Position camera = getCameraPosition();
    // Counts from the camera's tile in the frame. With 18 drawn columns and a virtual centre of 8,
    // frame column 8 gives 100 + 8 + 8 - 18 + 2 = 100, the camera's own column.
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
    // Goes back to unscaled sprite pixels before taking the remainder: at scale 2 with 32-pixel
    // sprites, frame x 150 is 75, which lies 11 pixels into its tile.
    return Point(truncToInt(static_cast<float>(frame.x) / m_geometry.scaleFactor) % spriteSize,
        truncToInt(static_cast<float>(frame.y) / m_geometry.scaleFactor) % spriteSize);
}

Point MapView::getTilePoint(const Position& position) const
{
    if (position.x < 0 || position.x > 65534 || position.y < 0 || position.y > 65534 || position.z > g_gameConfig.getMaxZ() ||
        !isInRange(position))
        return {};
    // The draw offset and scales date from the last update, so the camera of that update is used
    // with them instead of a newer one.
    const Position camera = m_currentCamera;
    const int floorShift = static_cast<int>(position.z) - camera.z;
    const int tileSize = m_geometry.tileSize;
    const float density = g_window.getDisplayDensity();
    // Example: virtual centre 8, camera 100, position 102, 32-pixel tiles and an offset of 32 give
    // 10 * 32 - 32 = 288. At scale 2 with the widget's left edge at 10 this is 586, and at density
    // 2 the returned x is 293.
    const int frameX = (m_geometry.virtualCenter.x + floorShift + position.x - camera.x) * tileSize - m_drawOffset.x;
    const int frameY = (m_geometry.virtualCenter.y + floorShift + position.y - camera.y) * tileSize - m_drawOffset.y;
    const int x = truncToInt(static_cast<float>(frameX) * m_horizontalScale) + m_mapRect.x1;
    const int y = truncToInt(static_cast<float>(frameY) * m_verticalScale) + m_mapRect.y1;
    return Point(truncToInt(static_cast<float>(x) / density), truncToInt(static_cast<float>(y) / density));
}

Rect MapView::getTileRect(const Position& position) const
{
    // Repeats getTilePoint()'s test because a refused position yields a default point there, which
    // could not be told from a real one and would get a tile-sized rectangle.
    if (position.x < 0 || position.x > 65534 || position.y < 0 || position.y > 65534 || position.z > g_gameConfig.getMaxZ() ||
        !isInRange(position))
        return {};
    const Point point = getTilePoint(position);
    const float density = g_window.getDisplayDensity();
    const auto tileSize = static_cast<float>(m_geometry.tileSize);
    const int width = static_cast<int>(std::lround(tileSize * m_horizontalScale / density));
    const int height = static_cast<int>(std::lround(tileSize * m_verticalScale / density));
    // At least one pixel each way, so a tile on a strongly shrunk map does not become an empty
    // rectangle.
    return Rect(point.x, point.y, std::max(width, 1), std::max(height, 1));
}
