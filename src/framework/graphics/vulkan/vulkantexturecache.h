#pragma once

#include "vulkanatlaspacker.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Image;
class Texture;
class VulkanAtlasTarget;

// A texture too big for an atlas layer, cut into square chunks, row by row.
struct BigTextureChunks
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t chunkSize = 0;
    uint32_t columns = 0;
    uint32_t rows = 0;
    std::vector<VulkanAtlasRegion> regions;
};

// What a draw's texture is in the atlas: one region, chunks, or neither.
struct ResolvedTexture
{
    const VulkanAtlasRegion* region = nullptr;
    const BigTextureChunks* chunks = nullptr;
};

// The feeder's memory of which textures are where in the atlas: each one
// put in once, by id, shared with others of the same pixels, cut into
// chunks when big. The pixels stay with the texture (a rebuild of the atlas,
// or the fall-back to OpenGL ES, needs them again).
//
// A texture that cannot be had (no pixels, no readable file, no room) is
// reported once and not tried again. Main thread only.
class VulkanTextureCache
{
public:
    static constexpr uint32_t kChunkSize = 1024;

    ResolvedTexture resolve(VulkanAtlasTarget& atlas, const Texture& texture);
    // One opaque white pixel in the atlas, for untextured draws; null when it
    // does not fit.
    const VulkanAtlasRegion* whiteTexel(VulkanAtlasTarget& atlas);
    // Forgets everything: the atlas it pointed into was emptied.
    void clear();

    // 64-bit FNV-1a over the pixels, then the width and the height as four
    // little-endian bytes each.
    static uint64_t contentHash(const uint8_t* bytes, size_t length, uint32_t width, uint32_t height);
    // A chunk and its gutter must fit a layer.
    static uint32_t chunkSizeFor(uint32_t layerSize);
    // Chunks of an image of that size.
    static BigTextureChunks chunkLayout(uint32_t width, uint32_t height, uint32_t chunkSize);

private:
    struct ContentEntry
    {
        VulkanAtlasRegion region;
        // The pixels it was made of, to tell a collision from a match.
        std::weak_ptr<const Image> image;
    };

    const Texture* frameOf(const Texture& texture) const;
    std::shared_ptr<const Image> pixelsOf(const Texture& texture);
    const BigTextureChunks* makeChunks(VulkanAtlasTarget& atlas, uint32_t id, const Image& image);
    const VulkanAtlasRegion* placeWhole(VulkanAtlasTarget& atlas, uint32_t id, const std::shared_ptr<const Image>& image);
    void warnOnce(uint32_t id, const std::string& message);

    std::unordered_map<uint32_t, VulkanAtlasRegion> m_regionsById;
    std::unordered_map<uint32_t, BigTextureChunks> m_chunksById;
    std::unordered_map<uint64_t, ContentEntry> m_regionsByContent;
    std::unordered_set<uint32_t> m_unreadable;
    std::unordered_set<uint32_t> m_warnedTextures;
    VulkanAtlasRegion m_whiteTexel;
};
