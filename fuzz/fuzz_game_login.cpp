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

#include <client/game/game.h>
#include <client/luaapi/clientluaapi.h>
#include <client/protocol/protocolgame.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/net/crypt.h>
#include <framework/net/inputmessage.h>
#include <support/gameprofiles.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {

class FuzzedProtocolGame : public ProtocolGame
{
public:
    using ProtocolGame::onRecv;

    void receive(std::string_view bytes)
    {
        const auto message = std::make_shared<InputMessage>();
        message->setBuffer(bytes);
        message->setReadPos(static_cast<uint16_t>(message->getHeaderPos()));
        onRecv(message);
        // Nothing reads or skips past the message.
        if (message->getUnreadSize() < 0)
            __builtin_trap();
    }
};

std::string decimalOf(const EVP_PKEY* key, const char* name)
{
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1)
        throw std::runtime_error(name);
    char* text = BN_bn2dec(number);
    std::string decimal(text);
    OPENSSL_free(text);
    BN_free(number);
    return decimal;
}

// A key of this run, so that the logins of the profiles with feature 63
// are enciphered.
void setRunKey()
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(1024), &EVP_PKEY_free);
    g_crypt.rsaSetPublicKey(decimalOf(key.get(), OSSL_PKEY_PARAM_RSA_N), decimalOf(key.get(), OSSL_PKEY_PARAM_RSA_E));
}

GameProfile profileOf(uint8_t selector)
{
    const GameProfile& named = GameProfiles::all()[selector % GameProfiles::all().size()];
    GameProfile profile = named.with(Zmb::GameMessageSizeCheck, named.has(Zmb::GameMessageSizeCheck) != ((selector & 0x20) != 0));
    return profile.with(Zmb::GameChallengeOnLogin, named.has(Zmb::GameChallengeOnLogin) != ((selector & 0x40) != 0));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_logger.setLevel(Fw::LogFatal);
    g_lua.init();
    registerFrameworkLuaApi();
    registerClientLuaApi();
    // The login asks its script fields of the object as its class.
    g_lua.registerClass<FuzzedProtocolGame, ProtocolGame>();
    setRunKey();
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
        const auto protocol = std::make_shared<FuzzedProtocolGame>();
        protocol->setCredentials({.accountName = "123456", .accountPassword = "secret", .characterName = "Fuzz"});
        protocol->setLuaField("allowUnencryptedLogin", true);
        protocol->receive(rest.substr(0, firstSize));
        protocol->receive(rest.substr(firstSize));
    }
    // The login handed the protocol to scripts; what they hold of it goes now.
    g_lua.collectGarbage();
    return 0;
}
