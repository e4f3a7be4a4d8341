/*
 * Opens the sprite file, in CWM or classic SPR form, and reads single sprites from it for several
 * threads at once. A load fills a LoadedFile with header values and read slots and publishes it
 * whole behind a shared pointer; readers take their own reference, so a reopen or unload can
 * replace it while they work. A slot serves one read at a time, and a caller that finds it taken
 * is told so through busy. With protobuf assets, sprite requests go to g_spriteAppearances
 * instead.
 */
#include "spritemanager.h"

#include "spriteappearances.h"
#include "thingtypemanager.h"

#include <client/version/gameversion.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/threadindex.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/image/image.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/filestream.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/resourcemanager.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <mutex>

namespace {

constexpr uint8_t kCwmVersion = 1;
// One index entry holds at least its offset, its size and a name's length.
constexpr uint32_t kSmallestCwmEntry = 10;
constexpr int kMaxScaleFactor = 4;

bool isAsyncMode()
{
    return g_app.isLoadingAsyncTexture();
}

uint32_t cwmSpriteId(const std::string& name)
{
    uint32_t id = 0;
    // The whole name has to be a number: "12" gives 12, while "12a" or an empty name throws, which
    // ends the load in loadCwmSpr.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error != std::errc() || end != name.data() + name.size() || name.empty())
        throw stdext::exception("sprite name '{}' is not a number", name);
    return id;
}

}

bool SpriteManager::loadSpr(const std::string& file)
{
    m_signature = 0;
    m_spritesCount = 0;
    m_loaded = false;
    // A CWM file is preferred when both kinds exist.
    const std::string cwmPath = g_resources.guessFilePath(file, "cwm");
    if (g_resources.fileExists(cwmPath))
        return loadCwmSpr(cwmPath);
    const std::string sprPath = g_resources.guessFilePath(file, "spr");
    if (!g_resources.fileExists(sprPath))
        return false;
    return loadClassicSpr(sprPath);
}

void SpriteManager::openSlots(LoadedFile& file, const std::vector<std::shared_ptr<Slot>>& previous)
{
    std::vector<std::shared_ptr<Slot>> slots(std::max(1u, g_threadPool.getThreadCount()));
    if (isAsyncMode()) {
        // Each slot gets its own stream, since threads sharing one would move its read position
        // under each other.
        for (std::shared_ptr<Slot>& slot : slots)
            slot = std::make_shared<Slot>(g_resources.openFile(file.path));
        file.bytes.reset();
    } else {
        // One slot serves every thread, from the file's bytes in memory;
        // the other slots are left as they were and are not read.
        for (size_t index = 1; index < slots.size() && index < previous.size(); ++index)
            slots[index] = previous[index];
        slots[0] = std::make_shared<Slot>(nullptr);
        file.bytes = std::make_shared<const std::string>(g_resources.readFileContents(file.path));
    }
    file.slots = std::move(slots);
    file.fileSize = file.bytes ? static_cast<uint32_t>(file.bytes->size()) : file.slots.front()->stream->size();
}

bool SpriteManager::loadClassicSpr(const std::string& path)
{
    try {
        const uint8_t scale = static_cast<uint8_t>(std::max(1, getScaleFactor()));
        g_gameConfig.setSpriteScale(scale);

        // Filled privately and published late, so readers do not see a half-read file and an error
        // in opening or reading leaves the published one in place.
        auto file = std::make_shared<LoadedFile>();
        file->path = path;
        file->spriteSize = g_gameConfig.getBaseSpriteSize();
        openSlots(*file, {});
        const FileStreamPtr stream = g_resources.openFile(path);
        const uint32_t signature = stream->getU32();
        file->spritesCount = g_gameVersion.getFeature(Zmb::GameWideSpriteIds) ? stream->getU32() : stream->getU16();
        // Just past the signature and the count: byte 6 with a 16-bit count, byte 8 with a 32-bit
        // one.
        file->dataOffset = stream->tell();

        m_signature = signature;
        m_spritesCount = file->spritesCount;
        publish(std::move(file));
        // Set before the Lua callback, so a handler sees the sprites as loaded.
        m_loaded = true;
        g_lua.callGlobalField("g_sprites", "onLoadSpr", path);
        return true;
    } catch (const std::exception& error) {
        g_logger.error("Failed to load sprites from '{}': {}", path, error.what());
        return false;
    }
}

bool SpriteManager::loadCwmSpr(const std::string& path)
{
    try {
        if (g_gameConfig.getSpriteSize() <= 32) {
            g_logger.error("Change your sprite size to 64x64 or larger for CWM support '{}'", path);
            return false;
        }
        auto file = std::make_shared<LoadedFile>();
        file->path = path;
        file->cwm = true;
        file->spriteSize = g_gameConfig.getBaseSpriteSize();
        openSlots(*file, {});
        const FileStreamPtr indexStream = g_resources.openFile(path);
        indexStream->cache();
        FileStream& stream = *indexStream;
        if (const uint8_t version = stream.getU8(); version != kCwmVersion) {
            g_logger.error("Invalid CWM file version - {}", path);
            return false;
        }
        file->spritesCount = stream.getU16();
        // This count is checked before use: after the 7 header bytes, a file of 1000 bytes has
        // room for at most 993 / 10 = 99 entries.
        const uint32_t entries = stream.getU32();
        // Bounded by what the file can hold before anything is reserved.
        if (entries > (file->fileSize - stream.tell()) / kSmallestCwmEntry)
            throw stdext::exception("the index of {} entries does not fit the file", entries);
        auto index = std::make_shared<CwmIndex>();
        index->reserve(entries);
        for (uint32_t entry = 0; entry < entries; ++entry) {
            const uint32_t offset = stream.getU32();
            const uint32_t size = stream.getU32();
            // A later entry of the same id wins.
            (*index)[cwmSpriteId(stream.getString())] = CwmEntry{offset, size};
        }
        // Known once the whole index has been read, as the names in it vary in length.
        file->dataOffset = stream.tell();
        file->cwmIndex = std::move(index);

        if (file->spritesCount == 0) {
            g_logger.error("Failed to load sprites from '{}' - no sprites", path);
            return false;
        }
        m_spritesCount = file->spritesCount;
        publish(std::move(file));
        m_loaded = true;
        g_lua.callGlobalField("g_sprites", "onLoadCWMSpr", path);
        return true;
    } catch (const std::exception& error) {
        g_logger.error("Failed to load sprites from '{}': {}", path, error.what());
        return false;
    }
}

void SpriteManager::publish(std::shared_ptr<const LoadedFile> file)
{
    // The file replaced is released outside the lock.
    {
        const std::lock_guard lock(m_fileLock);
        m_file.swap(file);
    }
}

std::shared_ptr<const SpriteManager::LoadedFile> SpriteManager::loadedFile() const
{
    const std::lock_guard lock(m_fileLock);
    return m_file;
}

void SpriteManager::openSpriteFiles()
{
    const std::shared_ptr<const LoadedFile> current = loadedFile();
    if (!current)
        return;
    try {
        // A copy with new slots, since the published file is const and may be in use. Header
        // values and the CWM index carry over without being read again; if opening fails, the
        // current file stays.
        auto file = std::make_shared<LoadedFile>(*current);
        openSlots(*file, current->slots);
        publish(std::move(file));
    } catch (const std::exception& error) {
        g_logger.error("Failed to load sprites from '{}': {}", current->path, error.what());
    }
}

void SpriteManager::unload()
{
    m_signature = 0;
    m_spritesCount = 0;
    m_loaded = false;
    publish(nullptr);
}

void SpriteManager::setScaleFactor(int factor)
{
    factor = std::clamp(factor, 1, kMaxScaleFactor);
    // Both values are compared because loadClassicSpr and this method each write the game config's
    // scale; there is nothing to do when the two already agree with the factor.
    if (factor == getScaleFactor() && factor == g_gameConfig.getSpriteScale())
        return;
    m_scaleFactor.store(factor, std::memory_order_relaxed);
    g_gameConfig.setSpriteScale(static_cast<uint8_t>(factor));
    // The textures are rebuilt at the new size when next drawn; they belong
    // to the main thread.
    if (g_things.isDatLoaded())
        g_mainThreadDispatcher.addEventEx("Event", [] { g_things.releaseTextures(); });
}

ImagePtr SpriteManager::getSpriteImage(uint32_t id, bool& busy) const
{
    if (g_gameVersion.isUsingProtobuf())
        return g_spriteAppearances.getSpriteImage(static_cast<int>(id), busy);

    // Held for the read: a reopen meanwhile frees nothing this read uses.
    const std::shared_ptr<const LoadedFile> file = loadedFile();
    if (!file || file->slots.empty())
        return nullptr;
    // In async mode threads spread over the slots by index, and indices past the end wrap: index 9
    // of 8 slots uses slot 1. Otherwise every caller shares slot 0.
    const size_t index = isAsyncMode() ? static_cast<size_t>(stdext::getThreadIndex()) : 0;
    Slot* const slot = file->slots[index % file->slots.size()].get();
    // A slot without a stream is usable as long as the file's bytes are in memory.
    if (!slot || (!slot->stream && !file->bytes))
        return nullptr;
    // 1 marks a slot in use. The exchange tests and claims in one step, and its acquire pairs with
    // the release below, so the next reader sees the stream as the last one left it.
    if (slot->busy.exchange(1, std::memory_order_acquire) == 1) {
        busy = true;
        return nullptr;
    }
    FileStream* const stream = slot->stream.get();
    ImagePtr image = file->cwm ? readCwmSprite(*file, id, stream) : readClassicSprite(*file, id, stream);
    // Any value but 1 frees the slot. This must follow the read, as another thread may move the
    // stream from here on.
    slot->busy.store(2, std::memory_order_release);

    const int factor = getScaleFactor();
    // The upscaling works on this call's own image, so it runs after the slot is freed and does
    // not hold up other readers.
    if (!file->cwm && factor > 1)
        image = upscaleSprite(std::move(image), factor);
    return image;
}
