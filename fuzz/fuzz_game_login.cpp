// The game connection's first messages from arbitrary bytes, as its framing
// hands them on: the checks of the first message (the lead byte, the size
// word), the challenge and the login it answers with, and the dispatch of
// what follows. Nothing may crash or read outside a message.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo 5; bit 5 switches feature 61, bit 6 feature 3, against the
// profile), a 16-bit little-endian length of the first message, the first
// message, and the second message (the rest).
//
// Seeds: the login phase of each profile, written by the tests' server
// message writer (ProtocolGameLoginSeeds in tests/client/protocol).

#include "fuzzworkdirectory.h"

#include <client/client.h>
#include <client/game/game.h>
#include <client/protocol/protocolgame.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/net/crypt.h>
#include <support/gameprofiles.h>
#include <support/receivingprotocolgame.h>
#include <support/testrsakey.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

GameProfile profileOf(uint8_t selector)
{
    const GameProfile& named = GameProfiles::all()[selector % GameProfiles::all().size()];
    GameProfile profile = named.with(Zmb::GameMessageSizeCheck, named.has(Zmb::GameMessageSizeCheck) != ((selector & 0x20) != 0));
    return profile.with(Zmb::GameChallengeOnLogin, named.has(Zmb::GameChallengeOnLogin) != ((selector & 0x40) != 0));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A work directory: what follows the login may make creatures (an outfit
    // window's previews), which look for their icons in the resources.
    fuzzwork::open();
    g_lua.init();
    registerFrameworkLuaApi();
    Client::registerLuaFunctions();
    // The login asks its script fields of the object as its class.
    g_lua.registerClass<ReceivingProtocolGame, ProtocolGame>();
    // A key of this run, so that the logins of the profiles with feature 63
    // are enciphered.
    static const TestRsaKey key = generateTestRsaKey(1024);
    g_crypt.rsaSetPublicKey(key.modulus, key.publicExponent);
    std::atexit([] {
        g_crypt.rsaClearKey();
        g_lua.terminate();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const GameProfile profile = profileOf(data[0]);
    const ScopedGameProfile speaking(profile);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const size_t firstSize = std::min<size_t>(data[1] | size_t{data[2]} << 8, rest.size());

    {
        const auto protocol = std::make_shared<ReceivingProtocolGame>();
        protocol->setCredentials({.accountName = "123456", .accountPassword = "secret", .characterName = "Fuzz"});
        protocol->setLuaField("allowUnencryptedLogin", true);
        // Nothing reads or skips past a message.
        for (const std::string_view message : {rest.substr(0, firstSize), rest.substr(firstSize)})
            if (protocol->receive(message)->getUnreadSize() < 0)
                __builtin_trap();
    }
    // The login handed the protocol to scripts; what they hold of it goes now.
    g_lua.collectGarbage();
    return 0;
}
