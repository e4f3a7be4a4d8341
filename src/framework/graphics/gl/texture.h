#pragma once

#include "atlastype.h"
#include "declarations.h"

#include <framework/core/size.h>
#include <framework/core/timer.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// How an image's pixels reach the GPU: its own level alone, or with the
// chain of halved levels below it.
enum class MipmapChain : uint8_t {
    None,
    Build,
};

// One GL texture and what the program keeps about it: a process-unique id,
// its size and texture-matrix index, its filter and wrap flags, the image
// still waiting to be uploaded, and its regions in the two atlases.
//
// Textures are made on any thread, but their GL storage is created, filled
// and deleted on the main thread only: a texture made from an image keeps
// it pending until the main thread first binds it. Changes of smoothing or
// wrapping made elsewhere carry their GL part to the main thread as posted
// events, and so does the destructor's deletion of the GL name.
//
// NOTE: held by shared pointers: work posted from other threads keeps the
// texture alive through shared_from_this().
class Texture : public std::enable_shared_from_this<Texture>
{
public:
    // The id of the first texture of the process; each one after takes the next.
    static constexpr uint32_t kFirstId = 65535;

    Texture();
    // An empty texture of that size; with a GL context (on the thread that
    // owns it) its GL storage is made at once. Frame buffers and atlas
    // layers draw into such textures.
    explicit Texture(const Size& size);
    // Keeps the image pending; no GL work until the first bind.
    Texture(const ImagePtr& image, MipmapChain mipmaps);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Main thread: makes the GL texture from the pending image, if any.
    virtual void uploadPending();
    // Main thread: GL's own mipmaps, generated once.
    virtual void buildHardwareMipmaps();
    virtual void setSmooth(bool smooth);
    virtual void setRepeat(bool repeat);
    virtual bool isAnimatedTexture() const { return false; }
    // Lets the atlases hold the texture (the texture manager's cached ones).
    virtual void setInAtlas();

    // False, with the card's limit logged, when the size is beyond it; the
    // texture then keeps its size.
    bool setupSize(const Size& size);
    // Main thread, on a texture with a GL name: replaces its pixels with the
    // image's. With a chain, the image is halved in place level by level and
    // ends at 1 x 1.
    void uploadImage(Image& image, MipmapChain mipmaps);
    // Main thread: a new GL name in place of the old one, which is deleted.
    void createTexture();
    // Main thread: the flags' filters and wrap mode, sent to the GL texture.
    void setupFilters();
    void setupWrap();
    void setUpsideDown(bool upsideDown);

    // The region of the atlas of that type, once its pixels are in the
    // atlas; null before and after.
    AtlasRegion* getAtlasRegion(AtlasType type) const;
    // Main thread: the atlas of that type places or gives up the texture.
    void setAtlasRegion(AtlasType type, AtlasRegion* region);

    uint32_t getUniqueId() const { return m_uniqueId; }
    // 0 while the texture has no GL storage.
    uint32_t getGlName() const { return m_glName.load(std::memory_order_acquire); }
    // What draw states hash the texture by: its GL name, or its id before it has one.
    uint64_t getHash() const { return m_hash.load(std::memory_order_relaxed); }
    const Size& getSize() const { return m_size; }
    int getWidth() const { return m_size.width; }
    int getHeight() const { return m_size.height; }
    uint16_t getMatrixIndex() const { return m_matrixIndex; }
    const Matrix3* getTextureMatrix() const;
    bool hasPendingImage() const { return m_pendingImage != nullptr; }
    // Main thread: the image still waiting for the GPU, for renderers that
    // upload it themselves (the Vulkan path); null once uploaded.
    const ImagePtr& getPendingImage() const { return m_pendingImage; }
    // The image file the texture came from, empty when none; set before the
    // texture is shared.
    const std::string& getSourcePath() const { return m_sourcePath; }
    void setSourcePath(std::string path) { m_sourcePath = std::move(path); }

    bool hasHardwareMipmaps() const { return hasFlag(kHardwareMipmaps); }
    // Asked for at construction, and set once a chain was uploaded.
    bool hasMipmapChain() const { return hasFlag(kMipmapChain); }
    bool isSmooth() const { return hasFlag(kSmooth); }
    bool isRepeat() const { return hasFlag(kRepeat); }
    bool isUpsideDown() const { return hasFlag(kUpsideDown); }
    bool isAtlasEligible() const { return hasFlag(kAtlasEligible); }
    uint16_t getFlags() const { return m_flags.load(std::memory_order_relaxed); }

    // Seconds since the epoch of the last load of the texture's file.
    int64_t getLoadTime() const { return m_loadTime; }
    void setLoadTime(int64_t seconds) { m_loadTime = seconds; }
    Timer& getLastUse() { return m_lastUse; }

    static uint64_t hashOf(uint64_t key);

protected:
    static constexpr uint16_t kHardwareMipmaps = 0x01;
    static constexpr uint16_t kSmooth = 0x02;
    static constexpr uint16_t kUpsideDown = 0x04;
    static constexpr uint16_t kRepeat = 0x08;
    static constexpr uint16_t kMipmapChain = 0x20;
    static constexpr uint16_t kAtlasEligible = 0x40;

    bool hasFlag(uint16_t flag) const { return (getFlags() & flag) != 0; }
    void setFlag(uint16_t flag, bool on);
    // For a texture that shows the GL storage of others (the frames of an
    // animation): takes their name, and is hashed by it, without owning it.
    void mirrorGlName(uint32_t glName);

private:
    // Binds the texture for work on it, through the painter when there is
    // one, so that the painter's record of the bound texture stays true.
    void bind() const;
    void applySmoothing();
    void releaseAtlasRegions();
    void updateMatrixIndex();

    const uint32_t m_uniqueId;
    std::array<std::atomic<AtlasRegion*>, kAtlasTypeCount> m_atlasRegions{};
    std::atomic<uint32_t> m_glName{0};
    int64_t m_loadTime = 0;
    std::atomic<uint64_t> m_hash;
    Size m_size;
    Timer m_lastUse;
    uint16_t m_matrixIndex = 0;
    ImagePtr m_pendingImage;
    std::string m_sourcePath;
    std::atomic<uint16_t> m_flags{0};
};

// Main thread: deletes a GL texture name, which the painter then forgets.
void deleteGlTexture(uint32_t glName);
