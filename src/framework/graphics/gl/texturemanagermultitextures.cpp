#include "texturemanagermultitextures.h"

#include "texture.h"
#include "texturemanager.h"

MultiTexture loadMultiTextureFromTextureManager(const std::string& file)
{
    const TexturePtr texture = g_textures.getTexture(file);
    if (!texture)
        return {};
    texture->setSmooth(true);
    texture->setRepeat(true);
    texture->uploadPending();
    return {texture, texture->getGlName()};
}
