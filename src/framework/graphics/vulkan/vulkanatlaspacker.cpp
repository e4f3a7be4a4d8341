/*
 * Packs tiles into square layers, in rows called shelves. place tries the open layers in order and
 * opens another when none has room. Within a layer, placeInLayer uses the first shelf that fits or
 * starts a new one below the last. regionOf then turns a placement into texture coordinates.
 */
#include "vulkanatlaspacker.h"

VulkanAtlasPacker::VulkanAtlasPacker(uint32_t layerSize, uint32_t maxLayers) : m_layerSize(layerSize), m_maxLayers(maxLayers)
{
    if (m_maxLayers > 0)
        m_layers.emplace_back();
}

std::optional<VulkanAtlasPacker::Placement> VulkanAtlasPacker::place(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return std::nullopt;
    // 64 bits: a width near the 32-bit limit must not wrap past the check.
    const uint64_t paddedWidth = uint64_t{width} + 1;
    const uint64_t paddedHeight = uint64_t{height} + 1;
    // The height counts its gutter but the width does not: with layers of 1024, a tile may be 1024
    // wide but only 1023 high.
    if (width > m_layerSize || paddedHeight > m_layerSize)
        return std::nullopt;
    for (uint32_t layer = 0; layer < m_layers.size(); ++layer) {
        if (auto placed = placeInLayer(layer, static_cast<uint32_t>(paddedWidth), static_cast<uint32_t>(paddedHeight)))
            return placed;
    }
    if (m_layers.size() + 1 > m_maxLayers) {
        // Set here only for want of layers; a tile that is empty or too large leaves it alone.
        m_full = true;
        return std::nullopt;
    }
    m_layers.emplace_back();
    return placeInLayer(static_cast<uint32_t>(m_layers.size() - 1), static_cast<uint32_t>(paddedWidth), static_cast<uint32_t>(paddedHeight));
}

std::optional<VulkanAtlasPacker::Placement> VulkanAtlasPacker::placeInLayer(uint32_t layerIndex, uint32_t paddedWidth, uint32_t paddedHeight)
{
    Layer& layer = m_layers[layerIndex];
    for (Shelf& shelf : layer.shelves) {
        // Takes the first shelf that fits, not the tightest. A 31-pixel tile uses 32 columns, so
        // the next one on a shelf it began starts at x = 32.
        if (shelf.height >= paddedHeight && uint64_t{shelf.usedWidth} + paddedWidth <= m_layerSize) {
            const Placement placement{shelf.usedWidth, shelf.y, layerIndex};
            shelf.usedWidth += paddedWidth;
            return placement;
        }
    }
    if (uint64_t{layer.nextY} + paddedHeight > m_layerSize)
        return std::nullopt;
    // A tile as wide as the layer fills its new shelf: its gutter column
    // falls outside, which nothing reads.
    layer.shelves.push_back({layer.nextY, paddedHeight, paddedWidth});
    const Placement placement{0, layer.nextY, layerIndex};
    layer.nextY += paddedHeight;
    return placement;
}

VulkanAtlasRegion VulkanAtlasPacker::regionOf(const Placement& placement, uint32_t width, uint32_t height) const
{
    const float size = static_cast<float>(m_layerSize);
    VulkanAtlasRegion region;
    region.uMin = static_cast<float>(placement.x) / size;
    region.vMin = static_cast<float>(placement.y) / size;
    // The gutter is left out: at x = 256, a tile 128 wide in a layer of 1024 ends at 384 / 1024 =
    // 0.375.
    region.uMax = static_cast<float>(placement.x + width) / size;
    region.vMax = static_cast<float>(placement.y + height) / size;
    region.layer = placement.layer;
    region.width = width;
    region.height = height;
    region.valid = true;
    return region;
}
