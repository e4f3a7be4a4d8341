// Received buffers of arbitrary bytes through the game protocol's
// dispatcher, with the thing types and the small map of the tests'
// synthetic world. Nothing may crash or read outside the buffer, and every
// buffer ends either read to its end or in the dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size), one byte whose bits switch features against the
// profile (bit 0: 35, 1: 24, 2: 121, 3: 95, 4: 97), then the buffer.
//
// Seeds: messages of the login phase, the game entry, the dropped kinds,
// the map descriptions and the tile, container and item messages, written
// by the tests' server message writer, and those of the other game
// targets.

#include "fuzzworkdirectory.h"

#include <client/assets/thingtypemanager.h>
#include <client/client.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/protocol/messagedispatcher.h>
#include <client/protocol/protocolgame.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/net/inputmessage.h>
#include <support/gameprofiles.h>
#include <support/receivingprotocolgame.h>
#include <support/syntheticgameworld.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

constexpr std::array kSwitchedFeatures = {
    Zmb::GameLoginPending, Zmb::GamePing, Zmb::GameSkippedPriceList, Zmb::GameMissileNotice, Zmb::GameWidePreyFields};

GameProfile profileOf(uint8_t selector, uint8_t switches)
{
    GameProfile profile = GameProfiles::all()[selector % GameProfiles::all().size()];
    for (size_t bit = 0; bit < kSwitchedFeatures.size(); ++bit) {
        if ((switches >> bit) & 1)
            profile = profile.with(kSwitchedFeatures[bit], !profile.has(kSwitchedFeatures[bit]));
    }
    return profile;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Creatures made from the bytes look for their icons in the resources.
    fuzzwork::open();
    g_lua.init();
    registerFrameworkLuaApi();
    Client::registerLuaFunctions();
    // The dispatcher offers each message to the object's script field.
    g_lua.registerClass<ReceivingProtocolGame, ProtocolGame>();
    SyntheticGameWorld::loadThingTypes();
    std::atexit([] {
        g_game.clearContainers();
        SyntheticGameWorld::clear();
        g_dispatcher.shutdown();
        g_lua.terminate();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const ScopedGameProfile speaking(profileOf(data[0], data[1]));
    SyntheticGameWorld::buildMap();
    {
        const auto protocol = std::make_shared<ReceivingProtocolGame>();
        const auto message = std::make_shared<InputMessage>();
        message->setBuffer(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
        message->setReadPos(message->getHeaderPos());
        const MessageDispatcher::End end = MessageDispatcher(*protocol).parseMessage(message);
        const int unread = message->getUnreadSize();
        if (unread < 0 || (end == MessageDispatcher::End::Consumed && unread != 0))
            __builtin_trap();
    }
    // What the parsers left for later (the enter-game event) runs now.
    g_dispatcher.poll();
    // Each input starts from the small map again, with no container open:
    // what the tile and container messages made does not pile up.
    g_game.clearContainers();
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}
