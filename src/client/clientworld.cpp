#include "clientworld.h"

#include <client/map/minimap.h>
#include <client/map/satellitemap.h>

void ClientWorld::clean()
{
    g_minimap.clean();
    g_satelliteMap.clear();
}
