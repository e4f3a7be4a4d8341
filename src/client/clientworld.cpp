#include "clientworld.h"

#include <client/map/map.h>
#include <client/map/minimap/minimap.h>
#include <client/map/satellite/satellitemap.h>

void ClientWorld::init()
{
    g_map.init();
}

void ClientWorld::clean()
{
    g_map.clean();
    g_minimap.clean();
    g_satelliteMap.clear();
}
