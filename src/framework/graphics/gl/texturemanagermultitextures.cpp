/*
 * Prepares a file's cached texture for shader use; the object is shared, so its other holders get
 * the smoothing and repeating too.
 */
#include "texturemanagermultitextures.h"

#include "texture.h"
#include "texturemanager.h"

TexturePtr loadMultiTextureFromTextureManager(const std::string& file)
{
    TexturePtr texture = g_textures.getTexture(file);
    if (!texture)
        return nullptr;
    texture->setSmooth(true);
    texture->setRepeat(true);
    texture->uploadPending();
    return texture;
}
