/*
 * Fills the global resource, sprite, thing and draw pool managers from in-memory writers, and
 * empties them again in reverse order.
 */
#include "thingassets.h"

#include <client/assets/spritemanager.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/resourcemanager.h>

#include <support/datwriter.h>
#include <support/memorystream.h>
#include <support/sprwriter.h>

#include <cstdlib>
#include <fstream>
#include <string>

BenchThingAssets::BenchThingAssets(const SprWriter& sprites, const DatWriter& dat)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
    // Replaces the X's in place with a unique suffix, hence the mutable string.
    m_dir = mkdtemp(pattern.data());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // loadSpr reads it.
    std::ofstream(m_dir / "things.spr", std::ios::binary) << sprites.bytes();
    g_resources.init(nullptr);
    g_resources.addSearchPath(m_dir.string());
    g_game.setClientVersion(1100);
    g_sprites.loadSpr("/things");
    g_things.init();
    g_things.readDat(*memoryStream(dat.bytes()));
    g_drawPool.init();
}

BenchThingAssets::~BenchThingAssets()
{
    g_drawPool.terminate();
    g_things.terminate();
    g_sprites.unload();
    g_resources.terminate();
    std::filesystem::remove_all(m_dir);
}
