/*
 * Owns the two atlases, built by init and dropped by terminate, and forwards each removal to both
 * because either may hold the texture.
 */
#include "textureatlasmanager.h"

#include "graphics.h"
#include "textureatlas.h"

namespace {

int atlasSize(int configured)
{
    // Only 0 is replaced. A negative setting passes through and then fails the size check in init,
    // which leaves that atlas out.
    return configured == 0 ? g_graphics.getMaxTextureSize() : configured;
}

std::string statsOf(const TextureAtlasPtr& atlas)
{
    return atlas ? atlas->getStats() : "disabled";
}

}

TextureAtlasManager::TextureAtlasManager() = default;

TextureAtlasManager::~TextureAtlasManager() = default;

void TextureAtlasManager::init(int mapAtlasSize, int foregroundAtlasSize)
{
    // Old atlases go first, so a repeated init with a size below 1 ends with no atlas instead of
    // the earlier one.
    terminate();
    if (const int size = atlasSize(mapAtlasSize); size >= 1)
        m_mapAtlas = TextureAtlas::createMapAtlas(size);
    if (const int size = atlasSize(foregroundAtlasSize); size >= 1)
        m_foregroundAtlas = TextureAtlas::createForegroundAtlas(size);
}

void TextureAtlasManager::terminate()
{
    m_mapAtlas.reset();
    m_foregroundAtlas.reset();
}

const TextureAtlasPtr& TextureAtlasManager::getAtlas(AtlasType type) const
{
    return type == AtlasType::Map ? m_mapAtlas : m_foregroundAtlas;
}

void TextureAtlasManager::removeTexture(uint32_t textureName)
{
    for (const TextureAtlasPtr* atlas : {&m_mapAtlas, &m_foregroundAtlas}) {
        if (*atlas)
            (*atlas)->removeTexture(textureName);
    }
}

std::string TextureAtlasManager::getStats() const
{
    return "map=" + statsOf(m_mapAtlas) + " | fg=" + statsOf(m_foregroundAtlas);
}
