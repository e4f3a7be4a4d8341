#pragma once

#include <framework/core/spinlock.h>
#include <framework/graphics/image/declarations.h>
#include <framework/resources/declarations.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The sprite pixels of the loaded client version (g_sprites): a classic
// sprite file ("spr", a table of run-length encoded sprites) or a CWM file
// ("cwm", an index of encoded images), read one sprite at a time by id.
// When the game draws from sprite sheets, requests go to g_spriteAppearances.
//
// Threads: sprites are read by the drawing threads and the texture builders
// through stream slots, one per thread-pool worker in asynchronous mode, one
// cached stream otherwise; a thread that finds its slot in use gets none
// with `busy` set and asks again later. Loading, unloading and reopening run
// on the logic thread and publish the loaded file as a whole, behind a
// lock held only to copy its pointer, so that a read in flight keeps using
// the streams it started with until it ends.
class SpriteManager
{
public:
    // Loads "<file>.cwm" when it exists, else "<file>.spr"; raises
    // g_sprites.onLoadCWMSpr or onLoadSpr with the path. A failure is logged
    // and answered with false.
    bool loadSpr(const std::string& file);
    // Forgets the file: no streams, signature and count 0, not loaded.
    void unload();
    // The streams again, as the application's loading mode now says.
    void openSpriteFiles();

    bool isLoaded() const { return m_loaded; }
    uint32_t getSprSignature() const { return m_signature; }
    int getSpritesCount() const { return static_cast<int>(m_spritesCount); }
    // Clamped to 1..4; classic sprites read afterwards come out scaled.
    void setScaleFactor(int factor);
    int getScaleFactor() const { return m_scaleFactor.load(std::memory_order_relaxed); }

    ImagePtr getSpriteImage(uint32_t id, bool& busy) const;

private:
    struct Slot
    {
        explicit Slot(FileStreamPtr stream) : stream(std::move(stream)) {}

        // Null for the slot of the single-stream mode, which reads the
        // file's bytes in memory.
        FileStreamPtr stream;
        // 0 never used, 1 in use, 2 free again.
        std::atomic<int32_t> busy{0};
    };
    struct CwmEntry
    {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    using CwmIndex = std::unordered_map<uint32_t, CwmEntry>;
    // What reads need of the loaded file, replaced as a whole.
    struct LoadedFile
    {
        std::string path;
        bool cwm = false;
        uint8_t spriteSize = 32;
        uint32_t spritesCount = 0;
        uint32_t dataOffset = 0;
        uint32_t fileSize = 0;
        std::vector<std::shared_ptr<Slot>> slots;
        // The whole file, in single-stream mode.
        std::shared_ptr<const std::string> bytes;
        std::shared_ptr<const CwmIndex> cwmIndex;
    };

    bool loadClassicSpr(const std::string& path);
    bool loadCwmSpr(const std::string& path);
    // The file's slots and bytes for the loading mode.
    static void openSlots(LoadedFile& file, const std::vector<std::shared_ptr<Slot>>& previous);
    void publish(std::shared_ptr<const LoadedFile> file);
    std::shared_ptr<const LoadedFile> loadedFile() const;

    // `size` bytes of the file at `offset`, from memory or through the
    // slot's stream; throws as a file stream does when the file ends first.
    static const uint8_t* readBytes(const LoadedFile& file, FileStream* stream, uint32_t offset, uint32_t size);
    static ImagePtr readClassicSprite(const LoadedFile& file, uint32_t id, FileStream* stream);
    static ImagePtr readCwmSprite(const LoadedFile& file, uint32_t id, FileStream* stream);
    static ImagePtr upscaleSprite(ImagePtr image, int factor);

    // Guards the pointer alone: readers copy it and let go at once.
    mutable SpinLock m_fileLock;
    std::shared_ptr<const LoadedFile> m_file;
    bool m_loaded = false;
    uint32_t m_signature = 0;
    uint32_t m_spritesCount = 0;
    std::atomic<int> m_scaleFactor{1};
};

extern SpriteManager g_sprites;
