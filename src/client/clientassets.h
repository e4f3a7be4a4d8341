#pragma once

#include "clientservices.h"

// The game assets as the client's start and stop hooks see them: g_things,
// g_spriteAppearances and, as it lands, the sprite file.
class ClientAssets : public GameAssets
{
public:
    void initThingTypes() override;
    void releaseThingTypes() override;
    void reserveSpriteSheets(size_t count) override;
    void clearSpriteSheets() override;
};
