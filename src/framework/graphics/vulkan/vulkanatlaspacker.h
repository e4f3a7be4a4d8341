#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Where the atlas's shelf packer puts a tile, and what it answers: a region
// of one layer in normalised coordinates.
struct VulkanAtlasRegion
{
    float uMin = 0;
    float vMin = 0;
    float uMax = 0;
    float vMax = 0;
    uint32_t layer = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool valid = false;
};

// The shelf packer of the texture atlas, without the GPU: square layers of
// one size, each a stack of shelves filled from the left. Every tile keeps
// one free column and one free row beside it (the gutter), so that
// neighbours never bleed into each other.
class VulkanAtlasPacker
{
public:
    struct Placement
    {
        uint32_t x = 0;
        uint32_t y = 0;
        uint32_t layer = 0;
    };

    VulkanAtlasPacker(uint32_t layerSize, uint32_t maxLayers);

    // The first shelf that takes the tile, in layer and creation order, else
    // a new shelf below the last, else a new layer within the limit; nothing
    // when the tile cannot fit (a tile as high as a layer never does).
    std::optional<Placement> place(uint32_t width, uint32_t height);
    // The region of a placed tile, divisions in float32.
    VulkanAtlasRegion regionOf(const Placement& placement, uint32_t width, uint32_t height) const;

    uint32_t getLayerSize() const { return m_layerSize; }
    uint32_t getMaxLayers() const { return m_maxLayers; }
    // Layers the packer uses; the GPU image may still have fewer.
    uint32_t getLayerCount() const { return static_cast<uint32_t>(m_layers.size()); }
    // Whether a tile that fits an empty layer was refused for want of layers.
    bool isFull() const { return m_full; }

private:
    struct Shelf
    {
        uint32_t y = 0;
        uint32_t height = 0;
        uint32_t usedWidth = 0;
    };
    struct Layer
    {
        std::vector<Shelf> shelves;
        uint32_t nextY = 0;
    };

    std::optional<Placement> placeInLayer(uint32_t layerIndex, uint32_t paddedWidth, uint32_t paddedHeight);

    uint32_t m_layerSize;
    uint32_t m_maxLayers;
    std::vector<Layer> m_layers;
    bool m_full = false;
};
