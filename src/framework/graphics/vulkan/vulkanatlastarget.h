#pragma once

#include "vulkanatlaspacker.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What the draw-pool feeder needs of the texture atlas: a place for pixels
// and an upload of what is pending. The Vulkan atlas is one; the feeder's
// tests use one of their own on the same packer.
class VulkanAtlasTarget
{
public:
    virtual ~VulkanAtlasTarget() = default;

    // width x height RGBA pixels (byteCount bytes); invalid when they do not fit.
    virtual VulkanAtlasRegion add(const uint8_t* pixels, size_t byteCount, uint32_t width, uint32_t height) = 0;
    virtual bool flush() = 0;
    virtual uint32_t getLayerSize() const = 0;
    virtual const std::string& getLastError() const = 0;
    // A tile that fits an empty layer found no room: every layer is taken.
    virtual bool isFull() const = 0;
    // Empties the atlas (its regions become meaningless); false when it
    // cannot come up again.
    virtual bool reset() = 0;
};
