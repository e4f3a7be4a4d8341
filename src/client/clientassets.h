#pragma once

#include "clientservices.h"

// The game assets as the client's start and stop hooks see them: g_things,
// g_sprites and g_spriteAppearances.
class ClientAssets : public GameAssets
{
public:
    void initThingTypes() override;
    void releaseThingTypes() override;
    void reserveSpriteSheets(size_t count) override;
    void clearSpriteSheets() override;
    bool hasSpriteFile() const override;
    void reopenSpriteFiles() override;
    void unloadSprites() override;
    void clearPaperdolls() override;
};
