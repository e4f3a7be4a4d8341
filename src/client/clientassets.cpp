/*
 * Forwards each asset hook straight to one of four global managers and keeps no state of its own.
 */
#include "clientassets.h"

#include <client/assets/spriteappearances.h>
#include <client/assets/spritemanager.h>
#include <client/assets/thingtypemanager.h>
#include <client/things/paperdollmanager.h>

void ClientAssets::initThingTypes()
{
    g_things.init();
}

void ClientAssets::releaseThingTypes()
{
    g_things.terminate();
}

void ClientAssets::reserveSpriteSheets(size_t count)
{
    // Unloads first, so that the room is reserved in an emptied list and sheets of an earlier load
    // do not linger.
    g_spriteAppearances.unload();
    g_spriteAppearances.reserveSheets(count);
}

void ClientAssets::clearSpriteSheets()
{
    g_spriteAppearances.unload();
}

bool ClientAssets::hasSpriteFile() const
{
    return g_sprites.isLoaded();
}

void ClientAssets::reopenSpriteFiles()
{
    g_sprites.openSpriteFiles();
}

void ClientAssets::unloadSprites()
{
    g_sprites.unload();
}

void ClientAssets::clearPaperdolls()
{
    g_paperdolls.clear();
}
