// Connection: one TCP connection, as a protocol or a script's server holds it.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/net/connection.h>

void registerConnectionBindings()
{
    g_lua.registerClass<Connection>();
    g_lua.bindClassMemberFunction<Connection>("getIp", &Connection::getIp);
}
