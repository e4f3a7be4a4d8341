/*
 * Turns image files, downloads and streams into textures and keeps those read from files in a
 * cache keyed by resolved path. A request looks in the cache, then among the downloads if the path
 * has their prefix, and reads the file last. All sources meet in decodeTexture, which tries PNG
 * first and leaves other bytes to the JPEG and GIF readers. Animated results also enter a second
 * list, which updateAnimatedTextures walks. Both containers share m_lock, which is not recursive:
 * makeAnimated takes it itself, so nothing may decode while holding it.
 */
#include "texturemanager.h"

#include "animatedtexture.h"
#include "texture.h"
#include "texturematrixtable.h"
#include <framework/graphics/image/apngdecoder.h>
#include <framework/graphics/image/image.h>

#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/resources/resourcemanager.h>

#include <algorithm>
#include <chrono>
#include <istream>
#include <iterator>
#include <mutex>
#include <span>

namespace {

// What the file system's names of cached files begin with when they are
// downloads; the rest is the name the HTTP client keeps them by.
constexpr std::string_view kDownloadsPrefix = "/downloads/";

// File times count 100-nanosecond ticks from 1601.
constexpr int64_t kFileTimeTicksPerSecond = 10000000;
constexpr int64_t kFileTimeEpochSeconds = 11644473600;

// Wall-clock time, because load times are compared with the times of files on disk.
int64_t secondsSinceEpoch()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int64_t fileTimeToSeconds(int64_t fileTime)
{
    // The division drops fractions of a second: 116444736010000000 ticks give 11644473601 seconds,
    // and so 1 second after 1970 began.
    return fileTime / kFileTimeTicksPerSecond - kFileTimeEpochSeconds;
}

std::string readWhole(std::istream& in)
{
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool hasImageSignature(std::string_view contents)
{
    // Each literal becomes a view that ends at its first zero byte, so a signature containing one
    // would be cut short here.
    constexpr std::string_view signatures[] = {"\x89PNG\r\n\x1a\n", "\xff\xd8\xff", "GIF87a", "GIF89a"};
    return std::ranges::any_of(signatures, [&](std::string_view signature) { return contents.starts_with(signature); });
}

// Takes the frame's pixels over from the decoder.
ImagePtr frameImage(ApngData& decoded, size_t frame)
{
    // The move leaves the decoder's frame empty, so each frame can be taken only once.
    return std::make_shared<Image>(
        Size(static_cast<int>(decoded.width), static_cast<int>(decoded.height)), std::move(decoded.frames[frame]));
}

}

// FNV-1a: each byte is mixed in by XOR before the multiplication. Taking a string_view lets
// lookups with other string types hash alike without building a std::string.
size_t TextureManager::PathHash::operator()(std::string_view path) const
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char byte : path) {
        // Without the cast, bytes above 0x7F would be sign-extended where char is signed and
        // change the upper bits too.
        hash ^= static_cast<uint8_t>(byte);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

void TextureManager::init() {}

void TextureManager::terminate()
{
    // The event goes first, so that no further reload is started on a cache being emptied;
    // resetting it also lets liveReload start again later.
    if (m_liveReloadEvent) {
        m_liveReloadEvent->cancel();
        m_liveReloadEvent.reset();
    }
    {
        const std::unique_lock lock(m_lock);
        m_cache.clear();
        m_animatedTextures.clear();
    }
    // Last, because textures refer to their matrices by index into this table.
    g_textureMatrices.clear();
}

TexturePtr TextureManager::getTexture(const std::string& fileName, bool smooth)
{
    const std::string resolved = g_resources.resolvePath(fileName);
    TexturePtr texture = findCached(resolved);
    if (resolved.starts_with(kDownloadsPrefix)) {
        // A download that decodes takes precedence over a cached texture of the same path; if
        // there is none, the cached one or the file serves.
        if (TexturePtr downloaded = loadDownload(resolved))
            texture = std::move(downloaded);
    }
    if (!texture)
        texture = loadFile(fileName, resolved);
    if (!texture)
        return nullptr;

    // removeUnused measures idleness from here, so cache hits must restart the clock as well.
    texture->getLastUse().restart();
    // The texture is shared, so the filter asked for last applies to everyone who holds it.
    if (texture->isSmooth() != smooth)
        texture->setSmooth(smooth);
    return texture;
}

TexturePtr TextureManager::findCached(const std::string& resolved) const
{
    const std::shared_lock lock(m_lock);
    const auto entry = m_cache.find(resolved);
    return entry != m_cache.end() ? entry->second : nullptr;
}

TexturePtr TextureManager::loadDownload(const std::string& resolved)
{
    // The caller has checked the prefix: "/downloads/a.png" is looked up as "a.png".
    const auto download = g_resources.findDownload(std::string_view(resolved).substr(kDownloadsPrefix.size()));
    if (!download)
        return nullptr;
    // The result skips the cache, but an animated one still joins the animated list through
    // makeAnimated.
    return decodeTexture(*download, resolved);
}

TexturePtr TextureManager::loadFile(const std::string& fileName, const std::string& resolved)
{
    const std::string path = g_resources.guessFilePath(resolved, "png");
    std::string contents;
    try {
        contents = g_resources.readFileContents(path);
    } catch (const std::exception& error) {
        g_logger.error("Unable to load texture '{}': {}", fileName, error.what());
        return nullptr;
    }
    // The lock is not held yet: decoding is slow, and makeAnimated would try to lock again.
    TexturePtr texture = decodeTexture(contents, path);
    if (!texture) {
        // The decoders name the file when they fail; bytes that none of them
        // recognises would otherwise fail without a word.
        if (!hasImageSignature(contents))
            g_logger.error("Unable to load texture '{}': not a PNG, JPEG or GIF image", fileName);
        return nullptr;
    }

    // Everything is set before the texture enters the cache, where other threads can find it.
    texture->setLoadTime(secondsSinceEpoch());
    texture->setSourcePath(path);
    texture->setInAtlas();
    const std::unique_lock lock(m_lock);
    // The key is the resolved path, not the guessed one, since that is what findCached looks up.
    // If another thread stored the same file meanwhile, its entry is replaced, and its holders
    // keep their own texture.
    m_cache.insert_or_assign(resolved, texture);
    return texture;
}

// Reads the stream to its end. The texture is not cached, and log messages call it "stream".
TexturePtr TextureManager::loadTexture(std::istream& in)
{
    return decodeTexture(readWhole(in), "stream");
}

TexturePtr TextureManager::decodeTexture(const std::string& contents, std::string_view sourceName)
{
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
    ApngData decoded;
    switch (loadApng(bytes, decoded, sourceName)) {
    case ApngStatus::NotPng: return decodeNonPng(bytes, sourceName);
    // loadApng has already logged the reason.
    case ApngStatus::Broken: return nullptr;
    case ApngStatus::Decoded: break;
    }
    if (decoded.frames.empty())
        return nullptr;

    // lastFrame is exclusive, and a file may announce more frames than it has: frames 0 to 3 with
    // 5 announced give 3. A still image has an empty range and gives 0.
    const uint32_t animationFrames =
        std::min(decoded.lastFrame > decoded.firstFrame ? decoded.lastFrame - decoded.firstFrame : 0, decoded.frameCount);
    // The decoder's tables are checked here too: a frame beyond them would
    // otherwise be read out of bounds.
    const size_t animationEnd = static_cast<size_t>(decoded.firstFrame) + animationFrames;
    // A single frame needs no animation and is handled as a still image below.
    if (animationFrames > 1 && animationEnd <= decoded.frames.size() && animationEnd <= decoded.delays.size()) {
        std::vector<ImagePtr> images;
        std::vector<uint16_t> delays;
        for (uint32_t frame = decoded.firstFrame; frame < animationEnd; ++frame) {
            images.push_back(frameImage(decoded, frame));
            delays.push_back(decoded.delays[frame]);
        }
        return makeAnimated(images.front()->getSize(), images, delays, decoded.playCount);
    }
    // With an empty range, as in a PNG without frame controls, the image is frame 0.
    const size_t stillFrame = decoded.firstFrame < decoded.lastFrame && decoded.firstFrame < decoded.frames.size() ? decoded.firstFrame : 0;
    return std::make_shared<Texture>(frameImage(decoded, stillFrame), MipmapChain::None);
}

TexturePtr TextureManager::decodeNonPng(std::span<const uint8_t> bytes, std::string_view sourceName)
{
    // Neither reader is told the format; a null from the JPEG reader means that GIF is tried next.
    ImagePtr image = Image::loadJpeg(bytes.data(), bytes.size(), sourceName);
    if (!image)
        image = Image::loadGif(bytes.data(), bytes.size(), sourceName);
    if (!image)
        return nullptr;
    if (!image->isAnimated())
        return std::make_shared<Texture>(image, MipmapChain::None);

    std::vector<ImagePtr> images;
    std::vector<uint16_t> delays;
    for (const Image::Frame& frame : image->getFrames()) {
        images.push_back(frame.image);
        delays.push_back(frame.delay);
    }
    return makeAnimated(image->getSize(), images, delays, image->getLoopCount());
}

// Builds the texture before locking, so that m_lock is held only for the insertion. The list
// shares ownership with the caller.
TexturePtr TextureManager::makeAnimated(
    const Size& size, const std::vector<ImagePtr>& images, const std::vector<uint16_t>& delays, uint32_t loopCount)
{
    auto animated = std::make_shared<AnimatedTexture>(size, images, delays, loopCount);
    const std::unique_lock lock(m_lock);
    m_animatedTextures.push_back(animated);
    return animated;
}

void TextureManager::preload(const std::string& fileName, bool smooth)
{
    // The returned pointer is dropped; a texture loaded from a file stays alive through the cache.
    getTexture(fileName, smooth);
}

void TextureManager::clearCache()
{
    // Textures in use elsewhere survive through their other owners, but animated ones are no
    // longer advanced from here.
    const std::unique_lock lock(m_lock);
    m_animatedTextures.clear();
    m_cache.clear();
}

void TextureManager::liveReload()
{
    // A second call must not start a second cycle beside the first.
    if (m_liveReloadEvent)
        return;
    m_liveReloadEvent = g_mainThreadDispatcher.cycleEvent([this] { reloadChangedFiles(); }, kLiveReloadInterval);
}

// Replaces the pixels inside the existing texture objects, so everyone holding one sees the new
// image without asking again. The map itself does not change, which is why a shared lock suffices
// for walking it.
void TextureManager::reloadChangedFiles()
{
    const std::shared_lock lock(m_lock);
    for (const auto& [path, texture] : m_cache) {
        const std::string file = g_resources.guessFilePath(path, "png");
        // Both times are in whole seconds. A GL name of 0 means that nothing has been uploaded
        // yet, so there is nothing to replace.
        if (fileTimeToSeconds(g_resources.getFileTime(file)) <= texture->getLoadTime() || texture->getGlName() == 0)
            continue;
        // On failure the load time stays as it was, so a file caught half written is tried again
        // in the next round.
        const ImagePtr image = Image::load(file);
        if (!image)
            continue;
        texture->uploadImage(*image, texture->hasHardwareMipmaps() ? MipmapChain::Build : MipmapChain::None);
        texture->setLoadTime(secondsSinceEpoch());
    }
}

void TextureManager::removeUnused()
{
    const auto unused = [](const auto& texture) {
        // A count of 1 means that the container being searched is the sole owner. The timeout of
        // 1500000 ticks is 25 minutes in milliseconds.
        return texture.use_count() == 1 && texture->getLastUse().ticksElapsed() > kUnusedTextureTimeout;
    };
    // Exclusive, so that no other thread can copy a pointer out of the containers between the
    // check and the removal.
    const std::unique_lock lock(m_lock);
    boost::unordered::erase_if(m_cache, [&](const auto& entry) { return unused(entry.second); });
    std::erase_if(m_animatedTextures, unused);
}

void TextureManager::updateAnimatedTextures()
{
    // Held during every update, so update() must not load or drop textures through this manager.
    const std::shared_lock lock(m_lock);
    for (const AnimatedTexturePtr& texture : m_animatedTextures)
        texture->update();
}

size_t TextureManager::getCachedCount() const
{
    const std::shared_lock lock(m_lock);
    return m_cache.size();
}

size_t TextureManager::getAnimatedCount() const
{
    const std::shared_lock lock(m_lock);
    return m_animatedTextures.size();
}
