// ProtocolGame: the session's game connection. Scripts hang their login
// fields on it ("getLoginExtendedData", "allowUnencryptedLogin"), so its
// class must be known before a login asks them.

#include "luabindings.h"
#include "protocolgame.h"

#include <framework/lua/luabinder.h>

void registerProtocolGameBindings()
{
    g_lua.registerClass<ProtocolGame, Protocol>();
}
