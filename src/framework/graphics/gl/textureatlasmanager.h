#pragma once

#include "atlastype.h"
#include "declarations.h"

#include <cstdint>
#include <string>

// The map atlas and the foreground atlas (g_atlas). The draw pools take
// their atlas from here: the map pool the map atlas, the creature-information,
// foreground-map and foreground-UI pools the foreground one; the light pool
// has none.
//
// Idle until init(), which runs on the main thread once the graphics context
// exists; the atlases live until terminate().
class TextureAtlasManager
{
public:
    TextureAtlasManager();
    ~TextureAtlasManager();
    TextureAtlasManager(const TextureAtlasManager&) = delete;
    TextureAtlasManager& operator=(const TextureAtlasManager&) = delete;

    // Sizes as "config.ini" gives them: 0 stands for the graphics context's
    // largest texture, and an atlas whose size comes out below 1 is not made.
    void init(int mapAtlasSize, int foregroundAtlasSize);
    void terminate();

    // Null when there is none.
    const TextureAtlasPtr& getAtlas(AtlasType type) const;
    const TextureAtlasPtr& getMapAtlas() const { return getAtlas(AtlasType::Map); }
    const TextureAtlasPtr& getForegroundAtlas() const { return getAtlas(AtlasType::Foreground); }

    // Main thread: the texture of that GL name gives up its regions in both atlases.
    void removeTexture(uint32_t textureName);

    // "map=" and the map atlas's statistics, then " | fg=" and the foreground
    // atlas's; "disabled" for an atlas that does not exist.
    std::string getStats() const;

private:
    TextureAtlasPtr m_mapAtlas;
    TextureAtlasPtr m_foregroundAtlas;
};

extern TextureAtlasManager g_atlas;
