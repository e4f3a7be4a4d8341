/*
 * Answers the particles' texture requests by forwarding them to the global texture manager or to
 * the texture itself, keeping no state of its own.
 */
#include "texturemanagersource.h"

#include <framework/graphics/gl/animatedtexture.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturemanager.h>

TexturePtr TextureManagerSource::getTexture(const std::string& file)
{
    return g_textures.getTexture(file);
}

AnimatedTexturePtr TextureManagerSource::asAnimatedTexture(const TexturePtr& texture)
{
    // The static cast checks nothing itself, so the texture is asked for its kind first.
    return texture && texture->isAnimatedTexture() ? std::static_pointer_cast<AnimatedTexture>(texture) : nullptr;
}

void TextureManagerSource::prepareForDrawing(const TexturePtr& texture)
{
    // The upload comes first because mipmaps are derived from the uploaded image.
    texture->uploadPending();
    texture->setSmooth(true);
    texture->buildHardwareMipmaps();
}

void TextureManagerSource::updateAnimation(const AnimatedTexturePtr& texture)
{
    texture->update();
}

TexturePtr TextureManagerSource::getCurrentFrame(const AnimatedTexturePtr& texture)
{
    // With no frames, index 0 fails the comparison and the result is null.
    const size_t frame = texture->getCurrentFrame();
    return frame < texture->getFrameCount() ? texture->getFrame(frame) : nullptr;
}

Size TextureManagerSource::getSize(const TexturePtr& texture)
{
    return texture->getSize();
}
