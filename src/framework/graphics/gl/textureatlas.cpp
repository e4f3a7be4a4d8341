/*
 * Takes a texture through three stages: addTexture finds it a region and queues it, flush renders
 * the queues into the layer frame buffers, and removeTexture parks the region for reuse.
 * m_regions, keyed by GL name, owns the regions in use, while textures and the layers' pending
 * lists hold bare pointers to them. Each filter has its own layers and free space, so a region
 * goes back to the group of its own filter, whatever the texture's smooth flag says by then.
 */
#include "textureatlas.h"

#include "atlasregion.h"
#include "framebuffer.h"
#include "glfunctions.h"
#include "graphics.h"
#include "painter.h"
#include "texture.h"
#include "texturematrixtable.h"

#include <framework/resources/configmanager.h>

#include <algorithm>
#include <fmt/format.h>

namespace {

// Half the padding, 4 / 2 = 2 pixels. placeRegion shifts a region into its cell by the same
// amount, so the two must agree.
constexpr int kFrameWidth = TextureAtlas::kLinearPadding / 2;

std::string_view filterName(AtlasFilter filter)
{
    return filter == AtlasFilter::Linear ? "linear" : "nearest";
}

}

// Layers are square: m_height copies the limited m_width, which must therefore stay declared
// before it.
TextureAtlas::TextureAtlas(AtlasType type, int size, LinearLayer linearLayer)
    : m_type(type), m_width(std::min<int>(size, g_configs.getMaxAtlasSize())), m_height(m_width)
{
    createNewLayer(AtlasFilter::Nearest);
    if (linearLayer == LinearLayer::AtOnce)
        createNewLayer(AtlasFilter::Linear);
}

// Defined here, where atlasregion.h is included, because destroying the owned regions needs their
// complete type.
TextureAtlas::~TextureAtlas() = default;

TextureAtlasPtr TextureAtlas::createMapAtlas(int size)
{
    return std::make_shared<TextureAtlas>(AtlasType::Map, size, LinearLayer::OnDemand);
}

TextureAtlasPtr TextureAtlas::createForegroundAtlas(int size)
{
    return std::make_shared<TextureAtlas>(AtlasType::Foreground, size, LinearLayer::AtOnce);
}

bool TextureAtlas::canAdd(const Texture& texture) const
{
    // Padding counts towards the limits: a smooth 4 x 4 texture measures 8 x 8 and meets the
    // minimum side, while an unsmoothed one of that size is refused.
    const int padding = texture.isSmooth() ? kLinearPadding : 0;
    const int width = texture.getWidth() + padding;
    const int height = texture.getHeight() + padding;
    if (width <= 0 || height <= 0 || width > m_width || height > m_height || width < kMinimumSide || height < kMinimumSide)
        return false;
    // In a 1024 x 1024 atlas the largest area is 367001 pixels, so a padded 600 x 600 fits and 610
    // x 610 does not. The product below is widened first so that it cannot overflow an int.
    const auto largestArea = static_cast<int64_t>(static_cast<float>(m_width) * static_cast<float>(m_height) * kMaximumAreaShare);
    return static_cast<int64_t>(width) * height <= largestArea;
}

void TextureAtlas::addTexture(Texture& texture)
{
    const uint32_t textureName = texture.getGlName();
    // Regions are found by GL name: a texture without one has nothing to copy.
    if (textureName == 0 || m_regions.contains(textureName) || !canAdd(texture))
        return;

    const AtlasFilter filter = texture.isSmooth() ? AtlasFilter::Linear : AtlasFilter::Nearest;
    Group& group = groupOf(filter);
    // Parked regions are matched by the texture's own size, without padding. A reused one keeps
    // its position, layer and filter, so only the name and matrix index are replaced.
    std::unique_ptr<AtlasRegion> region = group.space.reuseInactive(texture.getWidth(), texture.getHeight());
    if (region) {
        region->textureName = textureName;
        region->matrixIndex = texture.getMatrixIndex();
    } else {
        region = placeRegion(texture, filter);
    }

    // Taken before the map receives ownership. The region itself stays at the same address on the
    // heap, so this pointer survives the move and any rehash of the map.
    AtlasRegion* placed = region.get();
    // The texture can point at the region before it is drawn, because getAtlasRegion hides it
    // until flushLayer sets ready.
    texture.setAtlasRegion(m_type, placed);
    group.layers[static_cast<size_t>(placed->layer)].pending.push_back(placed);
    m_regions.emplace(textureName, std::move(region));
}

std::unique_ptr<AtlasRegion> TextureAtlas::placeRegion(const Texture& texture, AtlasFilter filter)
{
    Group& group = groupOf(filter);
    const int padding = paddingOf(filter);
    const int cellWidth = texture.getWidth() + padding;
    const int cellHeight = texture.getHeight() + padding;
    std::optional<FreeRect> cell = group.space.take(cellWidth, cellHeight);
    if (!cell) {
        // canAdd held the cell to the atlas size: a new layer always has room.
        createNewLayer(filter);
        cell = group.space.take(cellWidth, cellHeight);
    }

    auto region = std::make_unique<AtlasRegion>();
    region->textureName = texture.getGlName();
    // The region covers only the texture's own pixels, not the frame: a smooth 32 x 32 texture
    // takes a 36 x 36 cell, and with the cell at (0, 0) its region starts at (2, 2).
    region->x = cell->x + padding / 2;
    region->y = cell->y + padding / 2;
    region->layer = cell->layer;
    region->width = texture.getWidth();
    region->height = texture.getHeight();
    region->matrixIndex = texture.getMatrixIndex();
    region->filter = filter;
    FrameBuffer& layer = *group.layers[static_cast<size_t>(cell->layer)].frameBuffer;
    // A layer's storage is made for its first region: an 8192 x 8192 layer
    // costs the driver a second or more, and most sessions never fill one.
    layer.resize(Size(m_width, m_height));
    // Read after the resize, since the frame buffer has no texture before it. The pointer is a
    // borrowed one, and the layer keeps the texture alive.
    region->layerTexture = layer.getTexture().get();
    return region;
}

void TextureAtlas::createNewLayer(AtlasFilter filter)
{
    auto frameBuffer = std::make_shared<FrameBuffer>();
    frameBuffer->setResetPainterOnBind(true);
    // A layer is bound again for each later batch, and clearing it then would wipe the textures
    // already copied.
    frameBuffer->setClearOnBind(false);
    frameBuffer->setSmooth(filter == AtlasFilter::Linear);

    Group& group = groupOf(filter);
    // Taken before the push, so that the number equals the layer's index in the group. Regions use
    // it to find their layer again.
    const int layer = static_cast<int>(group.layers.size());
    group.layers.push_back({std::move(frameBuffer), {}});
    group.space.addLayer(layer, m_width, m_height);
}

void TextureAtlas::flush()
{
    // An early return keeps the queues, so the regions stay hidden and are copied by a later
    // flush.
    if (!g_painter || !g_graphics.hasGlContext())
        return;
    for (const AtlasFilter filter : {AtlasFilter::Nearest, AtlasFilter::Linear}) {
        for (Layer& layer : groupOf(filter).layers) {
            if (!layer.pending.empty())
                flushLayer(layer);
        }
    }
}

void TextureAtlas::flushLayer(Layer& layer)
{
    FrameBuffer& frameBuffer = *layer.frameBuffer;
    frameBuffer.bind();
    // Copies replace the cell's pixels, alpha included.
    g_gl.disable(GL_BLEND);
    for (AtlasRegion* region : layer.pending) {
        copyIntoLayer(*region);
        // Set only after the copy is issued, so that no draw samples the cell before its pixels
        // are there.
        region->ready.store(1, std::memory_order_release);
    }
    g_gl.enable(GL_BLEND);
    layer.pending.clear();
    // The cells' clip rects are the layer's: the target bound next must not inherit one.
    g_painter->setClipRect({});
    frameBuffer.release();
}

void TextureAtlas::copyIntoLayer(const AtlasRegion& region)
{
    const Rect own(region.x, region.y, region.width, region.height);
    const bool framed = region.filter == AtlasFilter::Linear;
    const Rect cell =
        framed ? Rect(own.x1 - kFrameWidth, own.y1 - kFrameWidth, region.width + kLinearPadding, region.height + kLinearPadding) : own;
    // The clip must come before the clear, which would otherwise reach the other textures of the
    // layer.
    g_painter->setClipRect(cell);
    g_gl.clearColor(0, 0, 0, 0);
    g_gl.clear(GL_COLOR_BUFFER_BIT);

    g_painter->setTexture(region.textureName, g_textureMatrices.get(region.matrixIndex));
    // Clamped to its edge, the texture stretched over the frame repeats its
    // border pixels there.
    if (framed)
        drawQuad(cell, Rect(-kFrameWidth, -kFrameWidth, region.width + kLinearPadding, region.height + kLinearPadding));
    // The texture's own area is drawn last, over the middle of the framed quad. For a smooth 32 x
    // 32 region at (10, 20), the framed quad covers 36 x 36 from (8, 18) and this one 32 x 32 from
    // (10, 20).
    drawQuad(own, Rect(0, 0, region.width, region.height));
}

void TextureAtlas::drawQuad(const Rect& dest, const Rect& src)
{
    // Without this, each copy would also draw the quads of the copies before it.
    m_coords.clear();
    m_coords.addRect(dest, src);
    g_painter->drawCoords(m_coords, Painter::DrawMode::TriangleStrip);
}

void TextureAtlas::removeTexture(uint32_t textureName)
{
    const auto entry = m_regions.find(textureName);
    if (entry == m_regions.end())
        return;
    // Ownership leaves the map before the erase, which would otherwise destroy the region.
    std::unique_ptr<AtlasRegion> region = std::move(entry->second);
    m_regions.erase(entry);
    // Hidden before it is parked, so a region taken over by another texture stays invisible until
    // its new pixels are copied.
    region->ready.exchange(0, std::memory_order_acq_rel);

    // The region returns to the group it was placed in, and a flush still to
    // come must not copy a texture that is going away.
    Group& group = groupOf(region->filter);
    std::erase(group.layers[static_cast<size_t>(region->layer)].pending, region.get());
    group.space.keepInactive(std::move(region));
}

const AtlasRegion* TextureAtlas::findRegion(uint32_t textureName) const
{
    const auto entry = m_regions.find(textureName);
    return entry == m_regions.end() ? nullptr : entry->second.get();
}

FrameBufferPtr TextureAtlas::getLayerFrameBuffer(AtlasFilter filter, size_t layer) const
{
    const Group& group = groupOf(filter);
    return layer < group.layers.size() ? group.layers[layer].frameBuffer : nullptr;
}

std::string TextureAtlas::getStats() const
{
    std::string stats = fmt::format("size={}x{} cached={}", m_width, m_height, m_regions.size());
    for (const AtlasFilter filter : {AtlasFilter::Nearest, AtlasFilter::Linear}) {
        const Group& group = groupOf(filter);
        // The "textures" figure counts regions waiting for a flush, whereas "cached" counts the
        // regions in use across both groups.
        size_t pending = 0;
        for (const Layer& layer : group.layers)
            pending += layer.pending.size();
        stats += fmt::format(" | {}:layers={} textures={} free={} inactive={}", filterName(filter), group.layers.size(), pending,
            group.space.getFreeCount(), group.space.getInactiveSizeCount());
    }
    return stats;
}
