#pragma once

#include "declarations.h"

#include <cstdint>

template<typename T>
class TRect;
using Rect = TRect<int>;
class Color;

// Where fonts, cached texts and animated textures draw: the calling thread's
// current draw pool. The draw pools' owner installs it (g_textureDrawTarget);
// while none is installed, text draws go nowhere and repaint requests are
// dropped.
class TextureDrawTarget
{
public:
    // The pools an animated texture asks to record again.
    enum class Pool : uint8_t {
        Map,
        ForegroundUI,
    };

    virtual ~TextureDrawTarget() = default;

    // One textured rectangle, with the pool's default draw settings.
    virtual void addTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color) = 0;
    // A prepared batch of textured quads, with the pool's default draw settings.
    // The buffer is read during the call and may be a borrowed one
    // (CoordsBuffer::borrow): a target that keeps it must not outlive its owner.
    virtual void addTexturedCoordsBuffer(const TexturePtr& texture, const CoordsBufferPtr& coords, const Color& color) = 0;
    // The texture's place in the atlas of the current pool; null when the
    // pool has no atlas or the atlas does not hold the texture.
    virtual const AtlasRegion* getAtlasRegion(const Texture& texture) const = 0;
    // The pool records its next frame even when nothing else changed.
    virtual void repaint(Pool pool) = 0;
};

// Set once at start-up, before any thread draws.
extern TextureDrawTarget* g_textureDrawTarget;
