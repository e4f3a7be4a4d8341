// Protocol: the game framing over a connection, driven by scripts through
// its fields "onConnect", "onRecv" and "onError".

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/net/connection.h>
#include <framework/net/outputmessage.h>
#include <framework/net/protocol.h>

void registerProtocolBindings()
{
    g_lua.registerClass<Protocol>();
    // Scripts get a shared pointer, which the protocol depends on: it gives out strong and weak
    // references to itself when it connects.
    g_lua.bindClassStaticFunction<Protocol>("create", [] { return std::make_shared<Protocol>(); });
    g_lua.bindClassMemberFunction<Protocol>("connect", &Protocol::connect);
    g_lua.bindClassMemberFunction<Protocol>("disconnect", &Protocol::disconnect);
    g_lua.bindClassMemberFunction<Protocol>("isConnected", &Protocol::isConnected);
    g_lua.bindClassMemberFunction<Protocol>("isConnecting", &Protocol::isConnecting);
    g_lua.bindClassMemberFunction<Protocol>("getConnection", &Protocol::getConnection);
    g_lua.bindClassMemberFunction<Protocol>("setConnection", &Protocol::setConnection);
    // Virtual: a class derived from Protocol runs its own.
    g_lua.bindClassMemberFunction<Protocol>("send", &Protocol::send);
    // A direct connection stops reading after each frame until this is called again, so an onRecv
    // handler that wants the next frame has to call it.
    g_lua.bindClassMemberFunction<Protocol>("recv", &Protocol::recv);
    // Setting a key and turning encryption on are separate calls, which lets a script write the
    // words from getXteaKey into a first message and encrypt only what follows.
    g_lua.bindClassMemberFunction<Protocol>("setXteaKey", &Protocol::setXteaKey);
    g_lua.bindClassMemberFunction<Protocol>("getXteaKey", &Protocol::getXteaKey);
    g_lua.bindClassMemberFunction<Protocol>("generateXteaKey", &Protocol::generateXteaKey);
    g_lua.bindClassMemberFunction<Protocol>("enableXteaEncryption", &Protocol::enableXteaEncryption);
    g_lua.bindClassMemberFunction<Protocol>("enabledSequencedPackets", &Protocol::enabledSequencedPackets);
    g_lua.bindClassMemberFunction<Protocol>("enableChecksum", &Protocol::enableChecksum);
}
