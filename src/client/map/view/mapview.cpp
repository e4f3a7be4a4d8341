/*
 * Keeps a map view's camera, geometry, visible floors and tile lists ready for drawing. Setters
 * and map hooks raise refresh flags, and updateVisibleTiles() acts on them once a frame. It places
 * the view first, then empties the lists, works out the floors and collects their tiles, in that
 * order, since the collection reads the floor range just computed. Frame-buffer and shader changes
 * are posted to the main thread with copied values or shared state. registerEvents() gives the
 * draw callbacks a snapshot in the same way, so they do not read the view itself.
 */
#include "mapview.h"

#include "ambientlight.h"
#include "attachedwidgetplacement.h"
#include "maplightview.h"
#include "mapshaderfade.h"

#include <client/map/minimap/mapmath.h>
#include <client/map/tile.h>
#include <client/things/creature.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/shaderprogram.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/resources/gameconfig.h>
#include <framework/window/platformwindow.h>

#include <cmath>

namespace {

DrawPool* mapPool()
{
    return g_drawPool.get(DrawPoolType::Map);
}

// Floors count from 0 to maxZ inclusive, so a maxZ of 15 needs 16 lists.
VisibleTiles::Slice<Tile*, TilePtr> floorSlice(uint8_t maxZ)
{
    VisibleTiles::Slice<Tile*, TilePtr> slice;
    slice.floors.resize(static_cast<size_t>(maxZ) + 1);
    return slice;
}

// The map's tiles as the collection reads them: by position, without a count.
class MapTiles
{
public:
    explicit MapTiles(const Map& map) : m_map(map) {}

    Tile* getTile(const Position& position) const { return m_map.getTile(position).get(); }

private:
    const Map& m_map;
};

// getFloorTiles() returns a reference, so the empty answer for a floor beyond the lists must
// outlive the call.
const MapView::FloorTiles kNoFloorTiles;

}

// m_slices is filled with copies of m_tiles, one per pool thread. Members are initialised in the
// order the class declares them, so m_tiles must stay declared before m_slices. The view registers
// with the map only after its dimension has been set.
MapView::MapView(Map& map, PlatformWindow& window, Mouse& mouse)
    : m_map(map), m_window(window), m_mouse(mouse), m_lightView(std::make_unique<MapLightView>(Size(-1, -1))),
      m_fading(g_gameConfig.getMaxZ()), m_tiles(floorSlice(g_gameConfig.getMaxZ())),
      m_slices(g_threadPool.getThreadCount(), m_tiles), m_shiftHeld(map.isShiftHeld()), m_shaderFade(std::make_shared<MapShaderFade>())
{
    setVisibleDimension(kDefaultVisibleDimension);
    m_map.addMapView(*this);
}

MapView::~MapView()
{
    // Unregistering comes first, so the map no longer lists this view while the rest of it is
    // taken down.
    m_map.removeMapView(*this);
    clearHighlightedTile();
    if (m_followingCreature)
        m_followingCreature->setCameraFollowing(false);
}

FloorSettings MapView::floorSettings() const
{
    return {g_gameConfig.getMaxZ(), g_gameConfig.getSeaFloor(), g_gameConfig.getUndergroundFloor(),
        g_gameConfig.getAwareUndergroundFloorRange()};
}

void MapView::setVisibleDimension(const Size& visibleDimension)
{
    if (visibleDimension == m_geometry.visibleDimension)
        return;
    reapplyVisibleDimension(visibleDimension);
}

void MapView::reapplyVisibleDimension(const Size& visibleDimension)
{
    // An odd size has a single middle tile: 15 columns leave 7 on either side. A negative odd size
    // is refused here too, since -3 % 2 is -1 in C++.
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
    // With range.left at 8 the widest view within the range is 16, so 15 passes and 17 does not. A
    // limited view then keeps its old geometry, while an unlimited one grows and ignores the view
    // range.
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
    // The event carries only the flag and looks the pool up again when it runs, so it does not
    // depend on this view still existing by then.
    g_mainThreadDispatcher.addEvent([smooth = mode != AntialiasingMode::NoSmoothing] {
        if (DrawPool* pool = mapPool(); pool && pool->getOwnFrameBuffer())
            pool->getOwnFrameBuffer()->setSmooth(smooth);
    });
    updateGeometry(m_geometry.visibleDimension);
}

void MapView::updateGeometry(const Size& visibleDimension)
{
    // Nothing is assigned until the whole geometry has been computed, so a dimension that fails
    // leaves the view with its previous, consistent one.
    const std::optional<MapViewGeometry> geometry = MapViewGeometry::compute(
        visibleDimension, m_antialiasingMode, g_gameConfig.getSpriteSize(), g_graphics.getMaxTextureSize(), m_map.getAwareRange());
    if (!geometry) {
        g_logger.traceError("reached max zoom out");
        return;
    }
    m_geometry = *geometry;
    if (DrawPool* pool = mapPool())
        pool->setScaleFactor(m_geometry.scaleFactor);
    if (DrawPool* light = g_drawPool.get(DrawPoolType::Light); light && light->isEnabled())
        m_lightView->resize(m_geometry.lightMapSize, m_geometry.tileSize);
    g_mainThreadDispatcher.addEvent([size = m_geometry.frameRect.size()] {
        if (DrawPool* pool = mapPool(); pool && pool->hasFrameBuffer())
            pool->resizeFrameBuffer(size);
    });
    // The standing range holds until updateViewRange() next picks the range of the followed
    // creature's step.
    m_viewRange = m_geometry.viewRanges[MapViewGeometry::kStandingRange];
    m_refreshVisibleTiles = true;
    m_refreshPlacement = true;
}

void MapView::followCreature(const CreaturePtr& creature)
{
    if (creature == m_followingCreature)
        return;
    if (!creature) {
        // The camera position is read while the creature is still held, because
        // setCameraPosition() drops it. The view thus stays where the creature stood, or goes to
        // the map's central position when none was followed.
        setCameraPosition(m_followingCreature ? m_followingCreature->getPosition() : m_map.getCentralPosition());
        return;
    }
    if (m_followingCreature)
        m_followingCreature->setCameraFollowing(false);
    m_followingCreature = creature;
    m_followingCreature->setCameraFollowing(true);
    // An unset last camera makes the next refreshFloors() see a change and work out the visible
    // floors anew, even if the new creature stands where the camera already was.
    m_lastCamera = Position();
    m_follow = true;
    m_refreshVisibleTiles = true;
}

void MapView::setCameraPosition(const Position& position)
{
    if (m_followingCreature)
        m_followingCreature->setCameraFollowing(false);
    m_follow = false;
    m_camera = position;
    m_followingCreature.reset();
    m_refreshVisibleTiles = true;
}

Position MapView::getCameraPosition() const
{
    return isFollowingCreature() ? m_followingCreature->getPosition() : m_camera;
}

void MapView::updateViewRange()
{
    if (!isFollowingCreature())
        return;
    const Zmb::Direction direction = m_followingCreature->getLastStepDirection();
    // The direction serves as an index into the view ranges, so InvalidDirection and values above
    // it must fall back to the standing range.
    const bool stepping = m_followingCreature->isWalking() && direction < Zmb::InvalidDirection;
    m_viewRange = m_geometry.viewRanges[stepping ? static_cast<size_t>(direction) : MapViewGeometry::kStandingRange];
}

void MapView::onViewsRepaint()
{
    m_refreshPlacement = true;
    updateViewRange();
}

void MapView::movePixels(int x, int y)
{
    // At least 1, because the size divides below.
    const int spriteSize = std::max<int>(g_gameConfig.getSpriteSize(), 1);
    m_moveOffset.x += x;
    m_moveOffset.y += y;
    // Whole tiles go to the camera and the rest waits for later moves. With 32-pixel sprites, an
    // offset of 40 moves one tile and leaves 8; -40 moves one tile back and leaves -8, since
    // division and remainder both truncate toward zero.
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
    updateViewRange();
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
    m_lastCamera = Position();
    m_floorViewMode = mode;
    m_refreshVisibleTiles = true;
}

uint8_t MapView::calcFirstVisibleFloor(bool checkLimits) const
{
    return VisibleFloors::first(getCameraPosition(), m_lockedFirstVisibleFloor, checkLimits, floorSettings(),
        [this](const Position& position) -> std::optional<FloorLimitTile> {
            const TilePtr& tile = m_map.getTile(position);
            if (!tile)
                return std::nullopt;
            return FloorLimitTile{.blocksProjectile = tile->hasFlag(Tile::BlockProjectile),
                .hidesUpperFloors = tile->hidesUpperFloors(false),
                .hidesUpperFloorsByAnyOnBottom = tile->hidesUpperFloors(true)};
        });
}

uint8_t MapView::calcLastVisibleFloor() const
{
    // The result depends on the cached first floor, so that one must be updated before this is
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
        // updateGeometry() skips the light view while the light pool is disabled, so its size may
        // belong to an earlier geometry.
        m_lightView->resize(m_geometry.lightMapSize, m_geometry.tileSize);
        m_refreshVisibleTiles = true;
    }
    updateLight();
}

bool MapView::isDrawingLights() const
{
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
    const AmbientLight ambient =
        AmbientLight::at(m_map.getLight(), getCameraPosition().z, g_gameConfig.getSeaFloor(), m_minimumAmbientLight);
    m_lightView->setEnabled(ambient.enabled);
    m_lightView->setGlobalLight(ambient.color);
    // The light view follows the ambient light alone, but the pool also needs the view's own
    // switch. With lights switched off the pool stays disabled however dark it is.
    if (DrawPool* pool = g_drawPool.get(DrawPoolType::Light))
        pool->setEnabled(m_drawLights && ambient.enabled);
}

void MapView::setCrosshairTexture(const std::string& path)
{
    m_crosshairTexture = path.empty() ? nullptr : g_textures.getTexture(path);
}

void MapView::updateVisibleTiles()
{
    const Position camera = getCameraPosition();
    // Comparing positions here catches a followed creature's movement, which reaches the view
    // without a call to setCameraPosition().
    if (camera != m_currentCamera) {
        m_currentCamera = camera;
        m_refreshVisibleTiles = true;
        m_refreshPlacement = true;
    }
    if (m_mapRect != m_rectDimension || m_refreshPlacement)
        updatePlacement();
    // Without a valid camera the request stays pending, and the tiles are collected in the first
    // frame that has one.
    if (m_refreshVisibleTiles && m_currentCamera.isValid())
        refreshVisibleTiles(m_currentCamera);
    expireEffects();
    if (m_floorViewMode == FloorViewMode::Fading && m_fading.getFadeTime() != 0 && !m_fading.isFirstFloorFadedIn() &&
        getFadeLevel(m_cachedFirstVisibleFloor) == 1.0f) {
        // Once the floors above are in, the covered tiles are culled again.
        m_refreshVisibleTiles = true;
        // Without this mark the condition above would hold again in the next frame, and the tiles
        // would be collected every frame.
        m_fading.setFirstFloorFadedIn(true);
    }
}

void MapView::updatePlacement()
{
    m_refreshPlacement = false;
    m_rectDimension = m_mapRect;
    m_sourceRect = calcFramebufferSource(m_rectDimension.size());
    m_drawOffset = m_sourceRect.topLeft();
    // Widget pixels per frame-buffer pixel: a 960-pixel widget showing 480 source pixels has a
    // scale of 2.
    m_horizontalScale = static_cast<float>(m_rectDimension.width()) / static_cast<float>(m_sourceRect.width());
    m_verticalScale = static_cast<float>(m_rectDimension.height()) / static_cast<float>(m_sourceRect.height());

    Point mouse = m_window.getMousePosition();
    if (const float density = m_window.getDisplayDensity(); density != 1.0f) {
        // The mouse snaps to a multiple of the density before it is truncated again: at density
        // 1.5, 101 gives 67 after the division, then 100.5, and ends as 100.
        mouse.x = truncToInt(static_cast<float>(truncToInt(static_cast<float>(mouse.x) / density)) * density);
        mouse.y = truncToInt(static_cast<float>(truncToInt(static_cast<float>(mouse.y) / density)) * density);
    }
    // The tile under a resting mouse changes when the camera moves, so the position is looked up
    // at each placement. Only a different tile counts as a mouse move.
    if (const Position position = getPosition(mouse); position != m_mousePosition) {
        m_mousePosition = position;
        onMouseMove(position);
    }
}

void MapView::refreshVisibleTiles(const Position& camera)
{
    emptyTileLists();
    refreshFloors(camera);
    collectVisibleTiles(camera);
    m_refreshVisibleTiles = false;
    m_resetCoveredCache = false;
    // refreshFloors() cleared the highlight, so it is set again here, once the new tiles are in
    // place.
    highlightTile(m_mousePosition);
}

void MapView::emptyTileLists()
{
    for (FloorTiles& floor : m_tiles.floors)
        floor.clear();
    // NOTE: the drawn range starts out empty. Counting floorMin on past
    // floorMax at every refresh would let it run past the floors (and wrap
    // round) over refreshes that collect nothing.
    m_floorMin = static_cast<uint8_t>(m_floorMax + 1);
}

void MapView::refreshFloors(const Position& camera)
{
    m_lockedFirstVisibleFloor = m_floorViewMode == FloorViewMode::Locked ? camera.z : kNoLockedFloor;
    // Kept from before the update, because the fading needs both the old and the new first floor
    // to tell what changed.
    const uint8_t oldFirst = m_cachedFirstVisibleFloor;
    if (m_lastCamera != camera) {
        if (m_lastCamera.z != camera.z)
            updateLight();
        // The first floor comes before the last, which is computed from it. The limits are checked
        // in every mode but AllFloors.
        m_cachedFirstVisibleFloor = calcFirstVisibleFloor(m_floorViewMode != FloorViewMode::AllFloors);
        m_cachedLastVisibleFloor = calcLastVisibleFloor();
        m_floorMin = m_floorMax = camera.z;
    }
    // Normally the scan starts at the first visible floor. In the transparent mode, or during a
    // fade, it starts at the first floor found without the limit checks, so that floors otherwise
    // hidden are collected as well.
    uint8_t scanFloor = m_cachedFirstVisibleFloor;
    if (m_floorViewMode == FloorViewMode::AllFloorsTransparent || isFading())
        scanFloor = calcFirstVisibleFloor(false);
    // This must run before m_lastCamera is overwritten below, or the fading would see the same
    // camera twice and miss the move.
    m_fading.update(m_lastCamera, camera, oldFirst, m_cachedFirstVisibleFloor, scanFloor, m_cachedLastVisibleFloor, g_clock.millis());
    m_scanFloor = scanFloor;
    m_lastCamera = camera;
    clearHighlightedTile();
}

VisibleTiles::Walk MapView::collectionWalk(const Position& camera) const
{
    VisibleTiles::Walk walk;
    walk.camera = camera;
    walk.virtualCenter = m_geometry.virtualCenter;
    walk.drawDimension = m_geometry.drawDimension;
    walk.lastVisibleFloor = m_cachedLastVisibleFloor;
    walk.scanFloor = m_scanFloor;
    walk.firstVisibleFloor = m_cachedFirstVisibleFloor;
    walk.maxZ = g_gameConfig.getMaxZ();
    // Covered tiles are culled only in large views, and not while the
    // floors above fade.
    walk.checkCovered = m_geometry.multithreaded && getFadeLevel(m_cachedFirstVisibleFloor) == 1.0f;
    walk.allFloorsTransparent = m_floorViewMode == FloorViewMode::AllFloorsTransparent;
    walk.resetCoveredCache = m_resetCoveredCache;
    walk.collectShading = isDrawingLights();
    return walk;
}

void MapView::collectVisibleTiles(const Position& camera)
{
    // The walk is a copy of the view's state taken once, so each slice of a parallel collection
    // works from the same camera, floors and flags.
    const VisibleTiles::Walk walk = collectionWalk(camera);
    const MapTiles tiles(m_map);
    if (m_geometry.multithreaded)
        VisibleTiles::collectParallel(g_threadPool, tiles, walk, m_slices, m_tiles);
    else
        VisibleTiles::collectSerial(tiles, walk, m_tiles);
    if (!m_tiles.range.isEmpty()) {
        // With an unmoved camera and m_floorMax at 7, emptyTileLists() left m_floorMin at 8, and a
        // collected range of 5 to 7 makes them 5 and 7. m_floorMax can only grow here;
        // refreshFloors() sets it back to the camera's floor when the camera changes.
        m_floorMin = std::min(m_floorMin, m_tiles.range.lowest);
        m_floorMax = std::max(m_floorMax, m_tiles.range.highest);
    }
}

const MapView::FloorTiles& MapView::getFloorTiles(uint8_t z) const
{
    return z < m_tiles.floors.size() ? m_tiles.floors[z] : kNoFloorTiles;
}

void MapView::releaseTiles()
{
    // The lists hold plain pointers, so asking for a refresh is not enough: they must be empty
    // before the map lets a tile go, or they would point to a destroyed one.
    for (FloorTiles& floor : m_tiles.floors)
        floor.clear();
    m_refreshVisibleTiles = true;
}

void MapView::onTileUpdate(const Position& position, bool opaqueThing, Map::TileUpdate operation)
{
    if (opaqueThing && operation == Map::TileUpdate::Remove) {
        // The mark stays until the next collection has passed it on in its walk;
        // refreshVisibleTiles() then clears it.
        m_resetCoveredCache = true;
    } else if (operation == Map::TileUpdate::Clean) {
        if (m_highlightedTile && m_highlightedTile->getPosition() == position)
            clearHighlightedTile();
        // The tile may leave the map with the clean.
        releaseTiles();
    }
    if (m_mousePosition.isValid() && m_mousePosition == position) {
        if (m_drawHighlightTarget) {
            clearHighlightedTile();
            highlightTile(m_mousePosition);
        }
        m_cursorKnown = false;
        updateCursor(m_mousePosition);
    }
}

void MapView::placeAttachedWidgets(const AttachedWidgetRegistry& widgets) const
{
    AttachedWidgetPlacement(*this).place(widgets);
}

void MapView::setShiftHeld(bool held)
{
    if (held == m_shiftHeld)
        return;
    m_shiftHeld = held;
    // What is highlighted depends on Shift, so the unmoved mouse is handled again as if it had
    // just arrived.
    onMouseMove(m_mousePosition);
}

// The event shares ownership of the fade, so it can still run after the view is gone. The shader
// and camera are those of the call, but the clock is read when the event runs, so a delay in the
// queue does not shorten the fade.
void MapView::setShader(std::string_view name, float fadeIn, float fadeOut)
{
    // Compared with the current shader on the main thread, its only writer.
    g_mainThreadDispatcher.addEvent([fade = m_shaderFade, program = g_shaders.getShader(name), fadeIn, fadeOut, camera = getCameraPosition()] {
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
    // Everything is captured by value except the start position, which a shader request may change
    // before the frame is drawn and which is therefore passed in at drawing time.
    const auto uniformsOf = [source = m_sourceRect, frameSize, tileSize = m_geometry.tileSize, camera = m_currentCamera,
                                drawDimension = m_geometry.drawDimension, virtualCenter = m_geometry.virtualCenter,
                                zoom = m_geometry.scaleFactor](const Position& start) {
        return MapShaderUniforms::of(source, frameSize, tileSize, camera, start, drawDimension, virtualCenter, zoom);
    };
    pool->addAction([pool, fade = m_shaderFade, uniformsOf] {
        pool->setBeforeDraw([fade, uniformsOf] {
            // This comes before getCurrent() because it may put the next shader in place. It also
            // comes before the painter check, so a switch advances even without a painter.
            const float alpha = fade->beginDraw(g_clock.millis());
            if (!g_painter)
                return;
            if (const PainterShaderProgramPtr program = fade->getCurrent()) {
                // A program is linked on first use. If linking or binding fails, the frame is
                // drawn without this shader but still with the fade's opacity. The uniforms wait
                // until the program is bound.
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
            // Shader and opacity are painter state that would otherwise carry over into whatever
            // is drawn after the map.
            g_painter->setShaderProgram(nullptr);
            g_painter->setOpacity(1.0f);
        });
    });
}

