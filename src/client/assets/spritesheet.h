#pragma once

#include <framework/core/size.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// One sprite-sheet file of the appearances catalog: a 384 x 384 image that
// holds the sprites of ids first to last, all of one size (its sprite type),
// row by row. Its pixels are decoded on first use by one thread and then only
// read.
//
// Threads: the load state admits one loader (exchange to Loading); the
// pixels are complete before the state turns Loaded (release), so a thread
// that reads Loaded (acquire) sees all of them.
class SpriteSheet
{
public:
    static constexpr int kSize = 384;
    static constexpr size_t kPixelBytes = size_t{kSize} * kSize * 4;

    enum LoadState : int32_t {
        NotLoaded = 0,
        Loading = 1,
        Loaded = 2,
        // The file is missing: asked again only after the next catalog load.
        Failed = 3,
    };

    SpriteSheet(int firstId, int lastId, int spriteType, std::string file);

    // The sprite size of a type; a type outside 0..35 counts as 32 x 32.
    static Size spriteSizeOf(int spriteType);
    Size getSpriteSize() const { return spriteSizeOf(m_spriteType); }
    // How many sprites of its type the sheet holds.
    int getCapacity() const;

    int getFirstId() const { return m_firstId; }
    int getLastId() const { return m_lastId; }
    void setLastId(int lastId) { m_lastId = lastId; }
    int getSpriteType() const { return m_spriteType; }
    const std::string& getFile() const { return m_file; }
    bool holds(int id) const { return id >= m_firstId && id <= m_lastId; }

    LoadState getLoadState() const { return static_cast<LoadState>(m_loadState.load(std::memory_order_acquire)); }
    // Whether the calling thread may load the sheet: false when another
    // thread loads it now, or when it is loaded or failed already.
    bool beginLoading();
    // Hands the decoded pixels over and marks the sheet loaded.
    void finishLoading(std::unique_ptr<uint8_t[]> pixels);
    // Back to NotLoaded (the next request tries again) or on to Failed.
    void abortLoading(LoadState state);
    // Rows of 1536 bytes, RGBA, top row first; null until loaded.
    const uint8_t* getPixels() const { return getLoadState() == Loaded ? m_pixels.get() : nullptr; }

private:
    int m_firstId;
    int m_lastId;
    int m_spriteType;
    std::atomic<int32_t> m_loadState{NotLoaded};
    std::unique_ptr<uint8_t[]> m_pixels;
    std::string m_file;
};

using SpriteSheetPtr = std::shared_ptr<SpriteSheet>;
