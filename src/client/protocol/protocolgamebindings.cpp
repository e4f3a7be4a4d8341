// ProtocolGame: the session's game connection. Scripts hang their login
// fields on it ("getLoginExtendedData", "allowUnencryptedLogin"), so its
// class must be known before a login asks them; they make one of their own
// with `create` and send their own messages through `sendExtendedOpcode`
// once the server has switched extended opcodes on.

#include "luabindings.h"
#include "protocolgame.h"

#include <framework/lua/luabinder.h>

void registerProtocolGameBindings()
{
    g_lua.registerClass<ProtocolGame, Protocol>();
    g_lua.bindClassStaticFunction<ProtocolGame>("create", [] { return ProtocolGame::create(); });
    g_lua.bindClassMemberFunction<ProtocolGame>("sendExtendedOpcode", &ProtocolGame::sendExtendedOpcode);
}
