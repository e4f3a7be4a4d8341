// Server: a TCP listener for scripts, which hands each connection it
// accepts to "onAccept".

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/net/server.h>

void registerServerBindings()
{
    g_lua.registerClass<Server>();
    // An address may follow the port; without one the server listens on 127.0.0.1.
    g_lua.bindClassStaticFunction<Server>("create", &Server::create);
    g_lua.bindClassMemberFunction<Server>("close", &Server::close);
    g_lua.bindClassMemberFunction<Server>("isOpen", &Server::isOpen);
    // Port 0 lets the system choose a free one; getPort tells which.
    g_lua.bindClassMemberFunction<Server>("getPort", &Server::getPort);
    g_lua.bindClassMemberFunction<Server>("acceptNext", &Server::acceptNext);
}
