#pragma once

#include "particletexturesource.h"

// The textures of particles as the texture manager holds them: cached image
// files, animated ones advanced by the particles that show them.
class TextureManagerSource : public ParticleTextureSource
{
public:
    TexturePtr getTexture(const std::string& file) override;
    AnimatedTexturePtr asAnimatedTexture(const TexturePtr& texture) override;
    void prepareForDrawing(const TexturePtr& texture) override;
    void updateAnimation(const AnimatedTexturePtr& texture) override;
    TexturePtr getCurrentFrame(const AnimatedTexturePtr& texture) override;
    Size getSize(const TexturePtr& texture) override;
};
