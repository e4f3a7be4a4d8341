/*
 * Finds the place of a texture in the atlas and puts it there on first sight. resolve looks up the
 * texture id in m_chunksById and m_regionsById; for an unknown id it fetches pixels, then either
 * placeWhole adds them as one tile, shared between images of equal content, or makeChunks cuts up
 * an image as large as a layer. A failed placement is stored as an invalid region, so it is not
 * tried again until clear. The entries hold atlas positions, so clear has to run when the atlas is
 * reset.
 */
#include "vulkantexturecache.h"

#include "vulkanatlastarget.h"
#include "vulkanimagepixels.h"

#include <framework/core/logger.h>
#include <framework/graphics/gl/animatedtexture.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// Takes the running hash, so calls can be chained: contentHash feeds pixels, width and height one
// after the other.
uint64_t fnv1a(uint64_t hash, const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ bytes[i]) * kFnvPrime;
    return hash;
}

uint64_t fnv1aWord(uint64_t hash, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
        static_cast<uint8_t>(value >> 24)};
    return fnv1a(hash, bytes, sizeof(bytes));
}

bool samePixels(const Image& a, const Image& b)
{
    // Bytes per pixel are compared as well, because contentHash leaves them out.
    return a.getSize() == b.getSize() && a.getBpp() == b.getBpp() && a.getPixels() == b.getPixels();
}

}

uint64_t VulkanTextureCache::contentHash(const uint8_t* bytes, size_t length, uint32_t width, uint32_t height)
{
    return fnv1aWord(fnv1aWord(fnv1a(kFnvBasis, bytes, length), width), height);
}

uint32_t VulkanTextureCache::chunkSizeFor(uint32_t layerSize)
{
    // NOTE: a 1024 chunk with its gutter is 1025 high: it never fits a
    // 1024 layer.
    return std::min(kChunkSize, layerSize > 1 ? layerSize - 1 : 1);
}

// Rounds up, so a partial chunk at the right or bottom edge counts: 2500x600 with chunks of 1023
// gives 3522 / 1023 = 3 columns and 1622 / 1023 = 1 row. chunkSize must not be 0, which is why
// chunkSizeFor turns a layer size of 0 or 1 into 1.
BigTextureChunks VulkanTextureCache::chunkLayout(uint32_t width, uint32_t height, uint32_t chunkSize)
{
    BigTextureChunks chunks;
    chunks.width = width;
    chunks.height = height;
    chunks.chunkSize = chunkSize;
    chunks.columns = (width + chunkSize - 1) / chunkSize;
    chunks.rows = (height + chunkSize - 1) / chunkSize;
    return chunks;
}

// Pointers returned by resolve point into these maps and die here. m_unreadable and
// m_warnedTextures stay, so a failed reload is not retried and its warning not repeated.
void VulkanTextureCache::clear()
{
    m_regionsById.clear();
    m_chunksById.clear();
    m_regionsByContent.clear();
    m_whiteTexel = {};
}

void VulkanTextureCache::warnOnce(uint32_t id, const std::string& message)
{
    if (m_warnedTextures.insert(id).second)
        g_logger.warning(message);
}

const VulkanAtlasRegion* VulkanTextureCache::whiteTexel(VulkanAtlasTarget& atlas)
{
    // A failed add is not remembered, so the next call tries again.
    if (!m_whiteTexel.valid) {
        const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        m_whiteTexel = atlas.add(white, sizeof(white), 1, 1);
    }
    return m_whiteTexel.valid ? &m_whiteTexel : nullptr;
}

// An animation is drawn as the frame it shows.
const Texture* VulkanTextureCache::frameOf(const Texture& texture) const
{
    if (!texture.isAnimatedTexture())
        return &texture;
    const auto& animation = static_cast<const AnimatedTexture&>(texture);
    const uint32_t frame = animation.getCurrentFrame();
    if (frame >= animation.getFrameCount())
        return nullptr;
    return animation.getFrame(frame).get();
}

std::shared_ptr<const Image> VulkanTextureCache::pixelsOf(const Texture& texture)
{
    if (texture.getPendingImage())
        return texture.getPendingImage();
    const uint32_t id = texture.getUniqueId();
    // NOTE: a reload that failed once fails again: it is not retried with a
    // disk read and an error line every frame.
    if (texture.getSourcePath().empty() || m_unreadable.contains(id))
        return nullptr;
    ImagePtr image;
    try {
        image = Image::load(texture.getSourcePath());
    } catch (const std::exception& e) {
        g_logger.warning("[vulkan] feeder: cannot reload {}: {}", texture.getSourcePath(), e.what());
    }
    if (!image)
        m_unreadable.insert(id);
    return image;
}

ResolvedTexture VulkanTextureCache::resolve(VulkanAtlasTarget& atlas, const Texture& drawn)
{
    const Texture* texture = frameOf(drawn);
    if (!texture)
        return {};
    // This is the id of the frame being shown, so each frame of an animation gets its own entry.
    const uint32_t id = texture->getUniqueId();
    if (const auto chunks = m_chunksById.find(id); chunks != m_chunksById.end())
        return {nullptr, &chunks->second};
    if (const auto known = m_regionsById.find(id); known != m_regionsById.end())
        return {known->second.valid ? &known->second : nullptr, nullptr};

    const std::shared_ptr<const Image> image = pixelsOf(*texture);
    // Nothing is stored for the id here, so pixels that arrive later are still picked up.
    if (!image) {
        warnOnce(id, fmt::format("[vulkan] feeder: texture {} ({}x{}) has no pixels and no source - skipping", id, texture->getWidth(),
            texture->getHeight()));
        return {};
    }
    const uint32_t layerSize = atlas.getLayerSize();
    // Equality counts as too large, since the gutter needs room: a 2048 wide image in a 2048 layer
    // is cut up.
    if (static_cast<uint32_t>(image->getWidth()) >= layerSize || static_cast<uint32_t>(image->getHeight()) >= layerSize)
        return {nullptr, makeChunks(atlas, id, *image)};
    return {placeWhole(atlas, id, image), nullptr};
}

const VulkanAtlasRegion* VulkanTextureCache::placeWhole(VulkanAtlasTarget& atlas, uint32_t id, const std::shared_ptr<const Image>& image)
{
    const uint32_t width = static_cast<uint32_t>(std::max(image->getWidth(), 0));
    const uint32_t height = static_cast<uint32_t>(std::max(image->getHeight(), 0));
    const uint64_t hash = contentHash(image->getPixelData(), image->getPixels().size(), width, height);
    // NOTE: a hash alone would share one region between two images whose
    // hashes collide: the sizes and bytes must match as well.
    if (const auto found = m_regionsByContent.find(hash); found != m_regionsByContent.end()) {
        // The entry does not keep the image alive. Once it is gone there is nothing to compare
        // against, and the pixels are added again.
        const std::shared_ptr<const Image> earlier = found->second.image.lock();
        if (earlier && samePixels(*earlier, *image)) {
            const VulkanAtlasRegion& stored = m_regionsById.emplace(id, found->second.region).first->second;
            return stored.valid ? &stored : nullptr;
        }
    }

    VulkanAtlasRegion region;
    if (width >= 1 && height >= 1) {
        if (const std::optional<std::vector<uint8_t>> rgba = rgbaPixelsOf(*image))
            region = atlas.add(rgba->data(), rgba->size(), width, height);
        else
            g_logger.warning("[vulkan] atlas: image has {} bytes per pixel - skipping", image->getBpp());
    }
    const VulkanAtlasRegion& stored = m_regionsById.emplace(id, region).first->second;
    if (!region.valid) {
        warnOnce(id, fmt::format("[vulkan] feeder: texture {} ({}x{}) did not fit the atlas", id, width, height));
        return nullptr;
    }
    m_regionsByContent.emplace(hash, ContentEntry{region, image});
    return &stored;
}

const BigTextureChunks* VulkanTextureCache::makeChunks(VulkanAtlasTarget& atlas, uint32_t id, const Image& image)
{
    const uint32_t width = static_cast<uint32_t>(image.getWidth());
    const uint32_t height = static_cast<uint32_t>(image.getHeight());
    BigTextureChunks chunks = chunkLayout(width, height, chunkSizeFor(atlas.getLayerSize()));
    const std::optional<std::vector<uint8_t>> rgba = rgbaPixelsOf(image);
    if (!rgba) {
        g_logger.warning("[vulkan] atlas: image has {} bytes per pixel - skipping", image.getBpp());
        m_regionsById.emplace(id, VulkanAtlasRegion{});
        return nullptr;
    }
    std::vector<uint8_t> scratch;
    for (uint32_t row = 0; row < chunks.rows; ++row) {
        for (uint32_t column = 0; column < chunks.columns; ++column) {
            const uint32_t left = column * chunks.chunkSize;
            const uint32_t top = row * chunks.chunkSize;
            // The last column and row get what is left: with width 2500 and chunks of 1023, column
            // 2 starts at 2046 and is 454 wide.
            const uint32_t chunkWidth = std::min(chunks.chunkSize, width - left);
            const uint32_t chunkHeight = std::min(chunks.chunkSize, height - top);
            scratch.resize(size_t{chunkWidth} * chunkHeight * 4);
            // Gathers the chunk's rows, which lie a full image width apart, into a tight block.
            // For width 2500, chunks of 1023, column 1, row 0 and y = 2 the source offset is (2 *
            // 2500 + 1023) * 4 = 24092 and the target 2 * 1023 * 4 = 8184.
            for (uint32_t y = 0; y < chunkHeight; ++y)
                std::memcpy(&scratch[size_t{y} * chunkWidth * 4], &(*rgba)[(size_t{top + y} * width + left) * 4], size_t{chunkWidth} * 4);
            const VulkanAtlasRegion region = atlas.add(scratch.data(), scratch.size(), chunkWidth, chunkHeight);
            if (!region.valid) {
                warnOnce(id, fmt::format("[vulkan] feeder: chunk {}x{} of big texture {} did not fit the atlas", chunkWidth, chunkHeight, id));
                // NOTE: remembered, so that the chunks are not added again every frame.
                m_regionsById.emplace(id, VulkanAtlasRegion{});
                return nullptr;
            }
            // Appended row by row, so the region of a chunk is found at row * columns + column.
            chunks.regions.push_back(region);
        }
    }
    // Reached only with a valid region for each chunk, so a stored layout has no gaps.
    return &m_chunksById.emplace(id, std::move(chunks)).first->second;
}
