#pragma once

#include "clientservices.h"

// The game assets as the client's start and stop hooks see them: g_things,
// and, as they land, the sprite files and sheets.
class ClientAssets : public GameAssets
{
public:
    void initThingTypes() override;
    void releaseThingTypes() override;
};
