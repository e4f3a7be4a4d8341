#pragma once

#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/core/spinlock.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/declarations.h>

#include <atomic>
#include <cstdint>
#include <vector>

// The main thread's half of a light view: the texture its light map is drawn
// from and the finished pixels waiting to be uploaded into it.
//
// Threads: handOver() runs on the thread that computes the light map and
// swaps buffers with the main thread under the spin lock; everything else is
// main thread, but isCreated(), which any thread may ask. Draw actions hold
// the object by a shared pointer, so a frame replayed after its view is gone
// still finds it.
class LightMapTexture
{
public:
    // Main thread: the texture, smoothed, of that size (1 x 1 for a size not
    // known yet).
    void create(const Size& size);
    bool isCreated() const { return m_created.load(std::memory_order_acquire); }
    const TexturePtr& getTexture() const { return m_texture; }

    // Swaps the pixels of a size x size map with the ones waiting, which the
    // next draw uploads. The caller's buffer then holds older pixels.
    void handOver(std::vector<uint8_t>& pixels, const Size& size);

    // Main thread: uploads waiting pixels, then draws the texture over dest
    // in multiply mode, its texels read from src / tileSize.
    void draw(const Rect& dest, const Rect& src, uint16_t tileSize);

private:
    void uploadWaitingPixels();
    void rebuildQuad(const Rect& dest, const Rect& src, uint16_t tileSize);

    SpinLock m_lock;
    std::vector<uint8_t> m_front;
    Size m_frontSize;
    bool m_pixelsReady = false;

    std::atomic<bool> m_created{false};
    TexturePtr m_texture;
    Rect m_dest;
    Rect m_src;
    uint16_t m_quadTileSize = 0;
    CoordsBuffer m_quad;
};
