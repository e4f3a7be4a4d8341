#include "clientassets.h"

#include <client/assets/thingtypemanager.h>

void ClientAssets::initThingTypes()
{
    g_things.init();
}

void ClientAssets::releaseThingTypes()
{
    g_things.terminate();
}
