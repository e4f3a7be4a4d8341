#include "clientworld.h"

#include <client/map/minimap.h>

void ClientWorld::clean()
{
    g_minimap.clean();
}
