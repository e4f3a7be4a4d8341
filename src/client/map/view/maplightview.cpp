/*
 * Collects one frame's lights and tile marks, and rebuilds the light map only when their hash, the
 * ambient colour or the size changed. A frame runs clear(), then setShadingTile() and
 * addLightSource() floor by floor, then draw(). The order of those calls is data: a mark records
 * how many sources came before it. The drawing itself is an action in the light pool that shares
 * ownership of the texture object.
 */
#include "maplightview.h"

#include "lightmaptexture.h"

#include <client/assets/light.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawhash.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>

MapLightView::MapLightView(const Size& size) : m_size(size), m_texture(std::make_shared<LightMapTexture>())
{
    // The event holds the texture object and not this view, so it can still run after the view is
    // destroyed.
    g_mainThreadDispatcher.addEvent([texture = m_texture, size] { texture->create(size); });
}

MapLightView::~MapLightView() = default;

bool MapLightView::isTextureCreated() const
{
    return m_texture->isCreated();
}

DrawPool* MapLightView::lightPool()
{
    return g_drawPool.get(DrawPoolType::Light);
}

size_t MapLightView::tileCount() const
{
    if (m_size.width <= 0 || m_size.height <= 0)
        return 0;
    return static_cast<size_t>(m_size.width) * static_cast<size_t>(m_size.height);
}

void MapLightView::resize(const Size& size, uint16_t tileSize)
{
    // A size asked for before the texture exists is not remembered; the caller has to ask again.
    if (!isTextureCreated() || (size == m_size && tileSize == m_tileSize))
        return;
    m_size = size;
    m_tileSize = tileSize;
    if (DrawPool* pool = lightPool(); pool && g_gameConfig.getSpriteSize() != 0)
        pool->setScaleFactor(static_cast<float>(tileSize) / static_cast<float>(g_gameConfig.getSpriteSize()));
    m_startIndexes.resize(tileCount(), 0);
    m_sources.clear();
    m_pixels.resize(tileCount() * 4, 0);
    // The buffers now have another layout, so draw() must rebuild whatever the hash says.
    m_rebuildPending = true;
}

void MapLightView::clear()
{
    m_sources.clear();
    std::fill(m_startIndexes.begin(), m_startIndexes.end(), 0);
}

void MapLightView::setShadingTile(int64_t index)
{
    // The source count is also the index the next source will get: after two sources, 0 and 1, the
    // tile starts at 2. A later mark on the same tile overwrites the earlier one.
    if (index >= 0 && static_cast<uint64_t>(index) < m_startIndexes.size())
        m_startIndexes[static_cast<size_t>(index)] = m_sources.size();
}

void MapLightView::addLightSource(const Point& point, const Light& light)
{
    if (!m_enabled || light.intensity == 0)
        return;
    DrawPool* pool = lightPool();
    if (!m_sources.empty()) {
        LightSource& last = m_sources.back();
        // Only the newest source is compared, so equal lights with another one added between them
        // stay separate.
        if (last.x == point.x && last.y == point.y && last.color == light.color) {
            // The stronger light wins; it enters the frame's hash, or a frame
            // whose merged light only weakened would keep the stronger map.
            if (light.intensity > last.intensity) {
                // Changed in place, so the source count and the marks taken from it stay valid.
                last.intensity = light.intensity;
                if (pool)
                    pool->getFrameHash().add(DrawHash::combine(DrawHash::ofPoint(point.x, point.y), light.intensity));
            }
            return;
        }
    }
    if (pool) {
        uint64_t hash = DrawHash::ofPoint(point.x, point.y);
        // Intensity fills the high byte and colour the low one: 7 and 215 give 7 x 256 + 215 =
        // 2007, so no two pairs share a value.
        hash = DrawHash::combine(hash, DrawHash::fnv(static_cast<uint16_t>(light.intensity << 8 | light.color)));
        if (const float opacity = pool->getOpacity(); opacity < 1.0f)
            hash = DrawHash::combine(hash, DrawHash::ofFloat(opacity));
        // When the frame hash does not accept the value, the light is left out of the sources as
        // well.
        if (!pool->getFrameHash().add(hash))
            return;
    }
    m_sources.push_back({light.intensity, light.color, point.x, point.y});
}

void MapLightView::draw(const Rect& dest, const Rect& src)
{
    DrawPool* pool = lightPool();
    if (!pool)
        return;
    FrameHash& frameHash = pool->getFrameHash();
    // Added before the comparison below, so a change of ambient colour or of the source origin
    // also leads to a rebuild.
    frameHash.add(DrawHash::combine(DrawHash::ofPoint(src.x1, src.y1), DrawHash::fnv(m_globalLight.rgba())));
    if (m_rebuildPending || frameHash.getCurrent() != m_lastFrameHash) {
        m_lastFrameHash = frameHash.getCurrent();
        m_rebuildPending = false;
        rebuild();
    }
    // Recorded on every draw, rebuilt or not. The tile size is copied because the action runs
    // later, when the member may have changed.
    pool->addAction([texture = m_texture, dest, src, tileSize = m_tileSize] { texture->draw(dest, src, tileSize); });
}

void MapLightView::rebuild()
{
    const size_t tiles = tileCount();
    if (tiles == 0)
        return;
    // The buffer handed back by the main thread may be of an older size.
    m_pixels.resize(tiles * 4);
    m_startIndexes.resize(tiles, 0);
    // Points at the members without copying them, so it is valid only while they stay unchanged,
    // here for the one call.
    const LightMapInput input{m_size.width, m_size.height, m_tileSize, m_globalLight, &m_sources, &m_startIndexes};
    LightMap::compute(input, m_pixels);
    // Comes last because it swaps m_pixels away; the buffer received in return is fully
    // overwritten by the next compute().
    m_texture->handOver(m_pixels, m_size);
}
