#pragma once

#include "declarations.h"

#include <string>

template<typename T>
class TSize;
using Size = TSize<int>;

// What particles need of textures: the texture of an image file, its
// preparation for drawing, and the frames of an animated one. The texture
// manager's owner installs it (ParticleManager::setTextureSource); particles
// hold textures only as handles and ask this for everything else.
class ParticleTextureSource
{
public:
    virtual ~ParticleTextureSource() = default;

    // The cached texture of the file; null when the file gives none.
    virtual TexturePtr getTexture(const std::string& file) = 0;
    // The same texture as an animated one; null for a still texture.
    virtual AnimatedTexturePtr asAnimatedTexture(const TexturePtr& texture) = 0;
    // Main thread only: uploads the texture, makes it smooth and builds its
    // hardware mipmaps.
    virtual void prepareForDrawing(const TexturePtr& texture) = 0;
    // Moves the animation on to the frame due now.
    virtual void updateAnimation(const AnimatedTexturePtr& texture) = 0;
    // The frame the animation shows now; null when it has none.
    virtual TexturePtr getCurrentFrame(const AnimatedTexturePtr& texture) = 0;
    virtual Size getSize(const TexturePtr& texture) = 0;
};
