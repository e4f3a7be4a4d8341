#pragma once

#include "declarations.h"

#include <framework/events/declarations.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

template<typename T>
class TSize;
using Size = TSize<int>;
class AnimatedTexture;
using AnimatedTexturePtr = std::shared_ptr<AnimatedTexture>;

// The textures of image files (g_textures): decoded once (PNG and APNG by
// the own codec, JPEG and GIF by stb_image) and cached by their resolved
// path, with the animated ones also in a list that the main loop advances.
// Cached files can be watched and uploaded again when they change on disk,
// and textures nobody used for 25 minutes are dropped.
//
// Textures are asked for on the logic thread; their GL work stays on the
// main thread (see Texture). One reader-writer lock guards the cache and the
// animated list; decoding never holds it, so two threads may decode the
// same file at once, and the later one's texture stays cached.
class TextureManager
{
public:
    // A cached texture whose last use is longer ago than this, and that only
    // the cache holds, is dropped by removeUnused.
    static constexpr int64_t kUnusedTextureTimeout = 1500000;
    static constexpr int kLiveReloadInterval = 1000;

    // Nothing else depends on it: the manager is usable before, without GL.
    void init();
    // Stops the live reload, drops every texture, and empties the texture
    // matrix table.
    void terminate();

    // The texture of an image file ("name" or "name.png": two entries of the
    // cache); null, with the reason logged, when the file cannot be read.
    // Files under "/downloads/" are decoded anew on each call and never cached.
    TexturePtr getTexture(const std::string& fileName, bool smooth = false);
    // Null for bytes that are no image (a PNG that does not decode is logged
    // by the decoder).
    TexturePtr loadTexture(std::istream& in);
    void preload(const std::string& fileName, bool smooth);
    void clearCache();
    // Main thread, once a second from now on: cached files changed on disk
    // are uploaded again (their first image only).
    void liveReload();
    void removeUnused();

    // Main thread: advances every animated texture.
    void updateAnimatedTextures();

    size_t getCachedCount() const;
    size_t getAnimatedCount() const;

private:
    struct PathHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view path) const;
    };

    TexturePtr findCached(const std::string& resolved) const;
    TexturePtr loadDownload(const std::string& resolved);
    TexturePtr loadFile(const std::string& fileName, const std::string& resolved);
    TexturePtr decodeTexture(const std::string& contents, std::string_view sourceName);
    TexturePtr decodeNonPng(std::span<const uint8_t> bytes, std::string_view sourceName);
    TexturePtr makeAnimated(const Size& size, const std::vector<ImagePtr>& images, const std::vector<uint16_t>& delays, uint32_t loopCount);
    void reloadChangedFiles();

    mutable std::shared_mutex m_lock;
    boost::unordered_flat_map<std::string, TexturePtr, PathHash, std::equal_to<>> m_cache;
    std::vector<AnimatedTexturePtr> m_animatedTextures;
    ScheduledEventPtr m_liveReloadEvent;
};

extern TextureManager g_textures;
