#pragma once

#include "atlasspace.h"
#include "atlastype.h"
#include "coordsbuffer.h"
#include "declarations.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Copies many small textures into a few large frame buffers, its layers, so
// that draws of different textures can share one texture binding. Textures
// drawn with nearest filtering and smooth ones go to separate groups of
// layers; a smooth one gets a 2-pixel frame of its own edge pixels, so that
// linear sampling at its border never reads a neighbour.
//
// The flow of one texture, all on the main thread: addTexture() reserves its
// region and queues it on its layer; flush() draws the queued textures into
// their layers and marks their regions ready; from then on the texture's
// region is found by Texture::getAtlasRegion (on any thread).
//
// NOTE: regions live as long as the atlas, and textures point at them: an
// atlas must outlive every draw that asks a texture for its region.
class TextureAtlas
{
public:
    enum class LinearLayer : uint8_t {
        // Made when the first smooth texture arrives.
        OnDemand,
        AtOnce,
    };

    // Around a smooth texture's own pixels: two on each side.
    static constexpr int kLinearPadding = 4;
    // A texture (with its padding) narrower or lower than this keeps its own GL texture.
    static constexpr int kMinimumSide = 8;
    // Of the atlas area, the most one texture (with its padding) may take.
    static constexpr float kMaximumAreaShare = 0.35f;

    // Both sides are the size, held to the "maxAtlasSize" setting.
    TextureAtlas(AtlasType type, int size, LinearLayer linearLayer);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    static TextureAtlasPtr createMapAtlas(int size);
    static TextureAtlasPtr createForegroundAtlas(int size);

    // Whether the texture is of a size the atlas places; any thread.
    bool canAdd(const Texture& texture) const;
    // Places a texture the atlas does not hold yet: a region given up by a
    // texture of the same size and filter, else the best-fitting free
    // rectangle, else the top left of a new layer.
    void addTexture(Texture& texture);
    void createNewLayer(AtlasFilter filter);
    // Draws the textures placed since the last flush into their layers.
    void flush();
    // The texture of that GL name gives its region up; the region waits for
    // a texture of the same size and filter.
    void removeTexture(uint32_t textureName);

    // "size=WxH cached=N | nearest:layers=L textures=P free=F inactive=I | linear:...".
    std::string getStats() const;

    AtlasType getType() const { return m_type; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    size_t getLayerCount(AtlasFilter filter) const { return groupOf(filter).layers.size(); }
    // Null for a layer the group does not have; the frame buffer has no
    // texture until the layer's first region is placed.
    FrameBufferPtr getLayerFrameBuffer(AtlasFilter filter, size_t layer) const;
    const AtlasSpace& getSpace(AtlasFilter filter) const { return groupOf(filter).space; }
    // The region the texture of that name holds, ready or not; null when none.
    const AtlasRegion* findRegion(uint32_t textureName) const;

private:
    struct Layer
    {
        FrameBufferPtr frameBuffer;
        // Placed since the last flush; owned by the regions map.
        std::vector<AtlasRegion*> pending;
    };

    struct Group
    {
        std::vector<Layer> layers;
        AtlasSpace space;
    };

    static int paddingOf(AtlasFilter filter) { return filter == AtlasFilter::Linear ? kLinearPadding : 0; }
    Group& groupOf(AtlasFilter filter) { return m_groups[static_cast<size_t>(filter)]; }
    const Group& groupOf(AtlasFilter filter) const { return m_groups[static_cast<size_t>(filter)]; }
    std::unique_ptr<AtlasRegion> placeRegion(const Texture& texture, AtlasFilter filter);
    void flushLayer(Layer& layer);
    void copyIntoLayer(const AtlasRegion& region);
    void drawQuad(const Rect& dest, const Rect& src);

    AtlasType m_type;
    int m_width;
    int m_height;
    std::array<Group, kAtlasFilterCount> m_groups;
    std::unordered_map<uint32_t, std::unique_ptr<AtlasRegion>> m_regions;
    // One buffer reused for every copy into a layer.
    CoordsBuffer m_coords;
};
