#pragma once

// What every fuzz target of the game protocol shares: the client's Lua API
// with a protocol class whose sends go nowhere, a profile of the tests'
// table with features switched by the input's bits, and one buffer through
// the dispatcher, which must end either read to its end or in its one
// handler.

#include "fuzzworkdirectory.h"

#include <client/client.h>
#include <client/protocol/messagedispatcher.h>
#include <client/protocol/opcodetable.h>
#include <client/protocol/protocolgame.h>
#include <client/version/gamefeature.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/net/inputmessage.h>
#include <support/gameprofiles.h>
#include <support/receivingprotocolgame.h>
#include <support/syntheticgameworld.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace fuzzgame {

// The work directory (creatures look for their icons in the resources), the
// Lua state with the client's API; at exit `releaseFirst` lets go of what
// the target made, then the world's types, the dispatcher and Lua end.
inline void start(void (*releaseFirst)() = nullptr)
{
    fuzzwork::open();
    g_lua.init();
    registerFrameworkLuaApi();
    Client::registerLuaFunctions();
    // The dispatcher offers each message to the object's script field.
    g_lua.registerClass<ReceivingProtocolGame, ProtocolGame>();
    static void (*release)() = nullptr;
    release = releaseFirst;
    std::atexit([] {
        if (release)
            release();
        SyntheticGameWorld::clear();
        g_dispatcher.shutdown();
        g_lua.terminate();
    });
}

// The profile the selector picks (modulo the table's size), with each
// feature whose bit of `switches` is set turned the other way.
inline GameProfile profileOf(uint8_t selector, uint64_t switches, std::span<const Zmb::GameFeature> features)
{
    GameProfile profile = GameProfiles::all()[selector % GameProfiles::all().size()];
    for (size_t bit = 0; bit < features.size(); ++bit) {
        if ((switches >> bit) & 1)
            profile = profile.with(features[bit], !profile.has(features[bit]));
    }
    return profile;
}

// The profile speaking another version, client and protocol alike: none
// for a selector of 0, else the entry at the selector less one (modulo the
// list's size).
inline GameProfile withVersionOf(GameProfile profile, uint8_t selector, std::span<const uint16_t> versions)
{
    if (selector != 0) {
        profile.clientVersion = versions[(selector - 1u) % versions.size()];
        profile.protocolVersion = profile.clientVersion;
    }
    return profile;
}

// The bytes as one received buffer through the dispatcher of `table`; a
// walk that ends consumed with bytes left, or that read past the end, traps.
inline void dispatch(std::string_view bytes, const OpcodeTable& table = OpcodeTable::standard())
{
    const auto protocol = std::make_shared<ReceivingProtocolGame>();
    const auto message = std::make_shared<InputMessage>();
    message->setBuffer(bytes);
    message->setReadPos(message->getHeaderPos());
    const MessageDispatcher::End end = MessageDispatcher(*protocol, table).parseMessage(message);
    const int unread = message->getUnreadSize();
    if (unread < 0 || (end == MessageDispatcher::End::Consumed && unread != 0))
        __builtin_trap();
}

// The input past its header.
inline std::string_view bodyOf(const uint8_t* data, size_t size, size_t headerSize)
{
    return {reinterpret_cast<const char*>(data) + headerSize, size - headerSize};
}

} // namespace fuzzgame
