// g_crypt: UUIDs, the sealed machine UUID, the sealing of short texts, the
// game protocol's RSA key and its login signature. The texts of scripts are
// sealed bound to the machine UUID.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/net/crypt.h>

void registerCryptBindings()
{
    constexpr std::string_view table = "g_crypt";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "genUUID", &Crypt::genUUID, &g_crypt);
    g_lua.bindSingletonFunction(table, "setMachineUUID", &Crypt::setMachineUUID, &g_crypt);
    g_lua.bindSingletonFunction(table, "getMachineUUID", &Crypt::getMachineUUID, &g_crypt);
    g_lua.bindSingletonFunction(
        table, "encrypt", [](const std::string& text) { return g_crypt.encrypt(text, Crypt::SealContext::MachineUuid); });
    g_lua.bindSingletonFunction(
        table, "decrypt", [](const std::string& sealed) { return g_crypt.decrypt(sealed, Crypt::SealContext::MachineUuid); });
    g_lua.bindSingletonFunction(table, "rsaSetPublicKey", &Crypt::rsaSetPublicKey, &g_crypt);
    g_lua.bindSingletonFunction(table, "rsaSetPrivateKey", &Crypt::rsaSetPrivateKey, &g_crypt);
    g_lua.bindSingletonFunction(table, "rsaGetSize", &Crypt::rsaGetSize, &g_crypt);
    g_lua.bindSingletonFunction(table, "generateDravelinSignature", &Crypt::generateDravelinSignature, &g_crypt);
}
