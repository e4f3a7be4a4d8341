#pragma once

#include "atlastype.h"

#include <atomic>
#include <cstdint>

class Texture;

// Where an atlas holds a copy of one texture: its own pixels start at (x, y)
// of a layer (inside a 2-pixel frame in the linear group). Owned by the
// atlas, which never frees a region while the atlas lives: a region given up
// waits for the next texture of the same size and filter.
//
// The main thread writes a region; other threads trust it only once ready
// is set, which happens after its pixels were drawn into the layer.
struct AtlasRegion
{
    bool isReady() const { return ready.load(std::memory_order_acquire) != 0; }

    // GL name of the texture copied here.
    uint32_t textureName = 0;
    int x = 0;
    int y = 0;
    // In the layer list of its group.
    int layer = 0;
    int width = 0;
    int height = 0;
    // The copied texture's, used to draw it into the layer.
    uint16_t matrixIndex = 0;
    AtlasFilter filter = AtlasFilter::Nearest;
    // The colour texture of the layer's frame buffer.
    Texture* layerTexture = nullptr;
    std::atomic<uint8_t> ready{0};
};
