// Container: an open container window's model.

#include "container.h"
#include "item.h"
#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luageometrycasts.h>

// Gives Lua scripts the queries of an open container: its items, their slot positions and the
// attributes it was opened with. The class is registered before its member functions are bound to
// it. The handlers that add, replace or remove items are not bound here, so scripts learn of such
// changes through the container's callbacks. The slots passed to getItem and getSlotPosition are
// relative to the page, and getItem gives null outside it.
void registerContainerBindings()
{
    g_lua.registerClass<Container>();
    g_lua.bindClassMemberFunction<Container>("getItem", &Container::getItem);
    g_lua.bindClassMemberFunction<Container>("getItems", &Container::getItems);
    g_lua.bindClassMemberFunction<Container>("getItemsCount", &Container::getItemsCount);
    g_lua.bindClassMemberFunction<Container>("getSlotPosition", &Container::getSlotPosition);
    g_lua.bindClassMemberFunction<Container>("getName", &Container::getName);
    g_lua.bindClassMemberFunction<Container>("getId", &Container::getId);
    g_lua.bindClassMemberFunction<Container>("getCapacity", &Container::getCapacity);
    g_lua.bindClassMemberFunction<Container>("getContainerItem", &Container::getContainerItem);
    g_lua.bindClassMemberFunction<Container>("hasParent", &Container::hasParent);
    g_lua.bindClassMemberFunction<Container>("isClosed", &Container::isClosed);
    g_lua.bindClassMemberFunction<Container>("isUnlocked", &Container::isUnlocked);
    g_lua.bindClassMemberFunction<Container>("hasPages", &Container::hasPages);
    g_lua.bindClassMemberFunction<Container>("getSize", &Container::getSize);
    g_lua.bindClassMemberFunction<Container>("getFirstIndex", &Container::getFirstIndex);
}
