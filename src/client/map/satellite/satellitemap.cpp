/*
 * Draws the satellite map around a camera position and answers whether a tile lies in a zone's
 * mask. loadFloors fills the chunk lists from the index; draw then derives one Geometry from
 * rectangle, camera and scale, and places chunks, masks, labels and markers with it, so the layers
 * line up. Images and textures are loaded on first use and cached, misses included. They are
 * looked up under the base path of that moment, so loadFloors has to come before the first draw or
 * mask test.
 */
#include "satellitemap.h"

#include <client/map/minimap/mapmath.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/resources/resourcemanager.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The lowest floor whose minimap looks down to the floors below it.
constexpr int kGroundFloor = 7;
// A mask pixel with less alpha lies outside its zone.
constexpr uint8_t kMaskAlpha = 41;
constexpr float kLabelScale = 0.4f;
constexpr float kMarkerScale = 0.3f;
// A marker reaches this far around its point, so one just outside the
// rectangle still shows its edge.
constexpr int kMarkerReach = 18;

} // namespace

// drawFloor takes only chunks of exactly this level, so one set of images is shown at a time: a
// scale of 0.2 gives level 1, and chunks of levels 0 and 2 are left out.
int SatelliteMap::detailLevelFor(float scale)
{
    if (scale >= 0.4f)
        return 2;
    return scale >= 0.15f ? 1 : 0;
}

// Does nothing when the same path is already loaded. After a failure m_loaded stays false, so
// another call with the same path reads the file again.
bool SatelliteMap::loadFloors(const std::string& basePath)
{
    if (m_loaded && basePath == m_basePath)
        return true;
    for (std::vector<SatelliteChunk>& floor : m_chunks)
        floor.clear();
    m_chunkTextures.clear();
    m_loaded = false;
    m_basePath = basePath;

    const std::string path = basePath + "/satellite/index.dat";
    std::string contents;
    try {
        contents = g_resources.readFileContents(path);
    } catch (const std::exception& error) {
        g_logger.error("SatelliteMap: failed to parse {}: {}", path, error.what());
        return false;
    }
    SatelliteIndex index(m_background);
    const SatelliteIndex::Result result = index.read(std::span(reinterpret_cast<const uint8_t*>(contents.data()), contents.size()));
    // Taken over before the result is judged: a broken index still hands on its background and the
    // chunks read before the break, which draw shows, while hasChunksForView answers false. With a
    // wrong magic the lists are empty and the background is the one passed in.
    m_background = index.background();
    m_chunks = std::move(index.floors());
    switch (result) {
    case SatelliteIndex::Result::WrongMagic:
        return false;
    case SatelliteIndex::Result::Broken:
        g_logger.error("SatelliteMap: failed to parse {}: {}", path, index.error());
        return false;
    case SatelliteIndex::Result::Read:
        break;
    }
    m_loaded = true;
    return true;
}

// Drops what came from files and forgets the base path, so the next loadFloors reads anew. Masks,
// labels, markers and the background colour stay.
void SatelliteMap::clear()
{
    for (std::vector<SatelliteChunk>& floor : m_chunks)
        floor.clear();
    m_chunkTextures.clear();
    m_zoneTextures.clear();
    m_zoneImages.clear();
    m_poiDone.reset();
    m_poiTodo.reset();
    m_loaded = false;
    m_basePath.clear();
}

// Looks at the same floors that draw would paint: for floor 5 these are 5, 6 and 7, for floor 9
// only 9. Chunks count at any detail level, even one the current scale does not show.
bool SatelliteMap::hasChunksForView(int floor) const
{
    if (!m_loaded || floor < 0 || floor >= kFloors)
        return false;
    if (floor > kGroundFloor)
        return !m_chunks[static_cast<size_t>(floor)].empty();
    for (int below = floor; below <= kGroundFloor; ++below) {
        if (!m_chunks[static_cast<size_t>(below)].empty())
            return true;
    }
    return false;
}

// A mask has one pixel per map tile, with the origin at its top left. For a mask 64 wide, the tile
// 30 right and 2 down is pixel 2 * 64 + 30 = 158, and its alpha is byte 158 * 4 + 3 = 635.
bool SatelliteMap::maskContains(int zoneId, int originX, int originY, int x, int y)
{
    const ImagePtr& image = zoneImage(zoneId);
    if (!image)
        return false;
    // Widened before subtracting, so coordinates far apart cannot overflow an int.
    const int64_t dx = static_cast<int64_t>(x) - originX;
    const int64_t dy = static_cast<int64_t>(y) - originY;
    if (dx < 0 || dy < 0 || dx >= image->getWidth() || dy >= image->getHeight())
        return false;
    const size_t pixel = static_cast<size_t>(dy) * static_cast<size_t>(image->getWidth()) + static_cast<size_t>(dx);
    return image->getPixelData()[pixel * 4 + 3] >= kMaskAlpha;
}

std::string SatelliteMap::imagePath(const std::string& relative) const
{
    return g_resources.guessFilePath(m_basePath + "/satellite/" + relative, "png");
}

ImagePtr SatelliteMap::loadImageIfPresent(const std::string& relative) const
{
    const std::string path = imagePath(relative);
    if (!g_resources.fileExists(path))
        return nullptr;
    ImagePtr image = Image::load(path);
    // The masks read pixels as four bytes.
    return image && image->getBpp() == 4 ? image : nullptr;
}

// The entry is made before the load, so an image that is missing stays as a null texture and is
// not looked for again in every frame. Callers have to test for null.
const TexturePtr& SatelliteMap::chunkTexture(uint16_t imageId)
{
    const auto [entry, added] = m_chunkTextures.try_emplace(imageId);
    if (added) {
        if (const ImagePtr image = loadImageIfPresent(std::to_string(imageId))) {
            // Drawn far smaller than its pixels: filtered through its mipmaps.
            auto texture = std::make_shared<Texture>(image, MipmapChain::Build);
            texture->buildHardwareMipmaps();
            texture->setSmooth(false);
            entry->second = std::move(texture);
        }
    }
    return entry->second;
}

const ImagePtr& SatelliteMap::zoneImage(int zoneId)
{
    const auto [entry, added] = m_zoneImages.try_emplace(zoneId);
    if (added)
        entry->second = loadImageIfPresent("zones/" + std::to_string(zoneId));
    return entry->second;
}

const TexturePtr& SatelliteMap::zoneTexture(int zoneId)
{
    const auto [entry, added] = m_zoneTextures.try_emplace(zoneId);
    if (added) {
        // The texture keeps the image whole: the masks read it too.
        if (const ImagePtr& image = zoneImage(zoneId)) {
            auto texture = std::make_shared<Texture>(image, MipmapChain::None);
            texture->setSmooth(false);
            entry->second = std::move(texture);
        }
    }
    return entry->second;
}

// The optional tells whether the load was tried, the pointer inside whether it gave an image. A
// missing marker is thus tried once until clear resets the optional.
const TexturePtr& SatelliteMap::markerTexture(std::optional<TexturePtr>& cached, const char* name)
{
    if (!cached) {
        cached.emplace();
        if (const ImagePtr image = loadImageIfPresent(name)) {
            *cached = std::make_shared<Texture>(image, MipmapChain::None);
            (*cached)->setSmooth(true);
        }
    }
    return *cached;
}

// Finds the screen point of map coordinate 0, 0 that puts the camera in the middle of the
// rectangle. With x1 0, width 200, scale 0.5 and camera x 1000 there are 400 columns, the origin
// is 0 - 0 - trunc(0.5 * (1000 - 199)) = -400, and pointOf places the camera at -400 + 500 = 100.
SatelliteMap::Geometry SatelliteMap::geometryFor(const Rect& rect, const Position& camera, float scale)
{
    const int width = rect.width();
    const int height = rect.height();
    const int columns = truncToInt(static_cast<float>(width) / scale);
    const int rows = truncToInt(std::ceil(static_cast<float>(height) / scale));
    const auto origin = [scale](int first, int size, int count, int center) {
        return clampToInt(static_cast<int64_t>(first) - truncToInt(static_cast<float>(truncToInt(scale * static_cast<float>(count)) - size) * 0.5f)
            - truncToInt(scale * static_cast<float>(static_cast<int64_t>(center) - (count - 1) / 2)));
    };
    return {origin(rect.x1, width, columns, camera.x), origin(rect.y1, height, rows, camera.y), scale};
}

Point SatelliteMap::Geometry::pointOf(int x, int y) const
{
    return {clampToInt(static_cast<int64_t>(originX) + truncToInt(scale * static_cast<float>(x))),
        clampToInt(static_cast<int64_t>(originY) + truncToInt(scale * static_cast<float>(y)))};
}

// Rect corners are inclusive, hence the 1 taken off. Sizes round up so neighbouring chunks leave
// no gap: at scale 0.3 and origin 0, 32 tiles from x 0 cover pixels 0 to 9, and the next chunk
// starts at 9. Even a tiny area keeps one pixel.
Rect SatelliteMap::Geometry::areaRect(int x, int y, int width, int height) const
{
    const Point topLeft = pointOf(x, y);
    const auto extent = [this](int tiles) { return std::max(truncToInt(std::ceil(scale * static_cast<float>(tiles))), 1) - 1; };
    return Rect(topLeft, Point(clampToInt(static_cast<int64_t>(topLeft.x) + extent(width)), clampToInt(static_cast<int64_t>(topLeft.y) + extent(height))));
}

void SatelliteMap::draw(const Rect& rect, const Position& camera, float scale, float floorSeparatorOpacity)
{
    DrawPool* pool = g_drawPool.getCurrentPool();
    // Written as a negated comparison so that NaN is refused along with zero and negative scales;
    // geometryFor divides by the scale.
    if (!pool || !rect.isValid() || !(scale > 0) || camera.z >= kFloors)
        return;
    // The pool's clip is shared with whatever is drawn next, so it is put back at the end.
    const Rect savedClip = pool->getClipRect();
    pool->setClipRect(rect);
    g_drawPool.addFilledRect(rect, m_background);

    const Geometry geometry = geometryFor(rect, camera, scale);
    const int level = detailLevelFor(scale);
    // Painted from the deepest floor up, so that higher floors cover lower ones. With the camera
    // on floor 5, floors 7 and 6 get the separator's opacity and floor 5 is drawn in full. Below
    // ground only the camera's own floor is drawn.
    if (camera.z <= kGroundFloor) {
        Color seenThrough = Color::white;
        seenThrough.setAlphaF(std::clamp(floorSeparatorOpacity, 0.0f, 1.0f));
        for (int floor = kGroundFloor; floor >= camera.z; --floor)
            drawFloor(floor, geometry, level, rect, floor == camera.z ? Color::white : seenThrough);
    } else {
        drawFloor(camera.z, geometry, level, rect, Color::white);
    }
    drawHighlightMasks(geometry, rect);
    if (scale >= kLabelScale)
        drawCityLabels(geometry, rect);
    if (scale >= kMarkerScale)
        drawPoiMarkers(geometry, rect);

    pool->setClipRect(savedClip);
}

void SatelliteMap::drawFloor(int floor, const Geometry& geometry, int level, const Rect& clip, const Color& tint)
{
    for (const SatelliteChunk& chunk : m_chunks[static_cast<size_t>(floor)]) {
        if (chunk.detailLevel != level)
            continue;
        const Rect area = geometry.areaRect(chunk.x, chunk.y, chunk.width, chunk.height);
        // Tested before chunkTexture, so only images that come into view are loaded.
        if (!area.intersects(clip))
            continue;
        if (const TexturePtr& texture = chunkTexture(chunk.imageId))
            g_drawPool.addTexturedRect(area, texture, Rect(Point(0, 0), texture->getSize()), tint);
    }
}

void SatelliteMap::drawHighlightMasks(const Geometry& geometry, const Rect& clip)
{
    if (m_masks.empty())
        return;
    // 0.2 to 0.65 and back in one pulse.
    constexpr double kPulseStep = 2.0 * std::numbers::pi / kPulseMillis;
    // The remainder is taken on whole milliseconds, before the conversion to double. The cosine is
    // the same at both ends of a pulse, so the wrap causes no jump in brightness.
    const double phase = static_cast<double>(g_clock.millis() % kPulseMillis) * kPulseStep;
    Color color = m_highlightColor;
    color.setAlphaF(static_cast<float>(0.2 + 0.225 * (1.0 - std::cos(phase))));
    for (const HighlightMask& mask : m_masks) {
        // x2 and y2 belong to the mask, so 10 to 12 is three tiles wide. The sum is done in 64
        // bits and clamped, as the corners may lie far apart.
        const Rect area = geometry.areaRect(mask.x1, mask.y1, clampToInt(static_cast<int64_t>(mask.x2) - mask.x1 + 1),
            clampToInt(static_cast<int64_t>(mask.y2) - mask.y1 + 1));
        if (!area.intersects(clip))
            continue;
        if (const TexturePtr& texture = zoneTexture(mask.zoneId))
            g_drawPool.addTexturedRect(area, texture, Rect(Point(0, 0), texture->getSize()), color);
    }
}

void SatelliteMap::drawCityLabels(const Geometry& geometry, const Rect& clip) const
{
    const BitmapFontPtr& font = g_fonts.getDefaultFont();
    if (!font)
        return;
    for (const CityLabel& label : m_labels) {
        const Point at = geometry.pointOf(label.x, label.y);
        // The label's point decides: once it leaves the rectangle the whole name goes, even if
        // part of it would still fit.
        if (!clip.contains(at))
            continue;
        // A black shadow one pixel down and right of the white name.
        font->drawText(label.name, Rect(Point(at.x - 79, at.y - 7), Point(at.x + 80, at.y + 8)), Color::black, Fw::AlignCenter);
        // Drawn after the shadow so that it lies on top. The box is 160 by 16 pixels around the
        // point, whatever the scale.
        font->drawText(label.name, Rect(Point(at.x - 80, at.y - 8), Point(at.x + 79, at.y + 7)), Color::white, Fw::AlignCenter);
    }
}

void SatelliteMap::drawPoiMarkers(const Geometry& geometry, const Rect& clip)
{
    if (m_markers.empty())
        return;
    const TexturePtr& done = markerTexture(m_poiDone, "poi_done");
    const TexturePtr& todo = markerTexture(m_poiTodo, "poi_todo");
    const Rect reach = clip.expanded(kMarkerReach);
    for (const PoiMarker& marker : m_markers) {
        const Point at = geometry.pointOf(marker.x, marker.y);
        const TexturePtr& texture = marker.done ? done : todo;
        if (!texture || !reach.contains(at))
            continue;
        // Markers keep a size of 18 by 18 pixels at every scale, from 9 left of the point to 8
        // right of it.
        g_drawPool.addTexturedRect(Rect(Point(at.x - 9, at.y - 9), Point(at.x + 8, at.y + 8)), texture, Rect(Point(0, 0), texture->getSize()));
    }
}
