// Container: an open container window's model.

#include "container.h"
#include "luabindings.h"

#include <framework/lua/luabinder.h>

void registerContainerBindings()
{
    g_lua.registerClass<Container>();
}
