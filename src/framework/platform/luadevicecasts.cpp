/*
 * Turns a device record into a Lua table left on the stack.
 */
#include "luadevicecasts.h"

#include <framework/lua/luainterface.h>

int luavalue_push(const Device& device)
{
    g_lua.newTable();
    g_lua.pushInteger(device.type);
    g_lua.setField("type");
    g_lua.pushInteger(device.os);
    g_lua.setField("os");
    return 1;
}
