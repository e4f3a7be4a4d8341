// The store's and the market's messages over arbitrary bytes, through the
// game protocol's dispatcher, with the thing types of the tests' synthetic
// world and, when asked, a local player. Nothing may crash or read outside
// the buffer, no count may reserve what the buffer cannot hold, and every
// buffer ends either read to its end or in the dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one that picks the version spoken instead of
// the profile's (0 keeps it, else its value less one, modulo the size of
// kMarketStoreVersions, is the entry), as client and protocol version; one
// whose bits switch features against the profile (bit 0: feature 74, 1: 92,
// 2: 110); one whose bits 0 to 4 make the item types 100 to 104 classified
// (the others not); one whose bit 0 gives the session a local player; then
// the buffer.
//
// Seeds: those messages in every profile, written by the tests' server
// message writer (see marketstoreseeds_test.cpp); they also join the
// dispatcher's corpus.

#include "fuzzworkdirectory.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/client.h>
#include <client/game/game.h>
#include <client/protocol/marketmessages.h>
#include <client/protocol/messagedispatcher.h>
#include <client/protocol/protocolgame.h>
#include <client/things/localplayer.h>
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

// The versions at which the two families' layouts change.
constexpr std::array<uint16_t, 23> kMarketStoreVersions = {
    949, 950, 980, 981, 1096, 1097, 1100, 1101, 1270, 1280, 1281, 1282, 1290, 1291, 1299, 1300, 1309, 1310, 1311, 1331, 1332, 1500, 1510};
constexpr std::array kMarketStoreFeatures = {Zmb::GameStoreHighlights, Zmb::GameExtraSessionFields, Zmb::GameMarketSixteenthDescription};
constexpr size_t kClassifiedByte = 3;
constexpr size_t kPlayerByte = 4;
constexpr size_t kMarketStoreHeaderSize = 5;
constexpr uint8_t kWithLocalPlayer = 0x01;
constexpr int64_t kFixedCalendar = 1700012345;

GameProfile marketStoreProfileOf(const uint8_t* header)
{
    GameProfile profile = GameProfiles::all()[header[0] % GameProfiles::all().size()];
    if (header[1] != 0) {
        profile.clientVersion = kMarketStoreVersions[(header[1] - 1u) % kMarketStoreVersions.size()];
        profile.protocolVersion = profile.clientVersion;
    }
    for (size_t bit = 0; bit < kMarketStoreFeatures.size(); ++bit) {
        if ((header[2] >> bit) & 1)
            profile = profile.with(kMarketStoreFeatures[bit], !profile.has(kMarketStoreFeatures[bit]));
    }
    return profile;
}

void classifyItemTypes(uint8_t bits)
{
    for (uint16_t index = 0; index <= SyntheticGameWorld::kLastItem - SyntheticGameWorld::kGround; ++index) {
        const ThingTypePtr& type = g_things.getThingType(SyntheticGameWorld::kGround + index, ThingCategoryItem);
        type->setClassification((bits >> index) & 1);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The local player looks for its icon in the resources.
    fuzzwork::open();
    g_lua.init();
    registerFrameworkLuaApi();
    Client::registerLuaFunctions();
    g_lua.registerClass<ReceivingProtocolGame, ProtocolGame>();
    SyntheticGameWorld::loadThingTypes();
    MarketMessages::setCalendarClock([] { return kFixedCalendar; });
    std::atexit([] {
        g_game.setLocalPlayer(nullptr);
        SyntheticGameWorld::clear();
        g_dispatcher.shutdown();
        g_lua.terminate();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kMarketStoreHeaderSize)
        return 0;
    const ScopedGameProfile speaking(marketStoreProfileOf(data));
    classifyItemTypes(data[kClassifiedByte]);
    if ((data[kPlayerByte] & kWithLocalPlayer) != 0)
        g_game.setLocalPlayer(std::make_shared<LocalPlayer>());
    {
        const auto protocol = std::make_shared<ReceivingProtocolGame>();
        const auto message = std::make_shared<InputMessage>();
        message->setBuffer(std::string_view(reinterpret_cast<const char*>(data) + kMarketStoreHeaderSize, size - kMarketStoreHeaderSize));
        message->setReadPos(message->getHeaderPos());
        const MessageDispatcher::End end = MessageDispatcher(*protocol).parseMessage(message);
        const int unread = message->getUnreadSize();
        if (unread < 0 || (end == MessageDispatcher::End::Consumed && unread != 0))
            __builtin_trap();
    }
    g_dispatcher.poll();
    g_game.setLocalPlayer(nullptr);
    g_lua.collectGarbage();
    return 0;
}
