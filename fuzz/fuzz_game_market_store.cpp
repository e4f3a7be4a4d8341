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

#include "fuzzgamesession.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/protocol/marketmessages.h>
#include <client/things/localplayer.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <support/gameprofiles.h>
#include <support/syntheticgameworld.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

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
    return fuzzgame::withVersionOf(fuzzgame::profileOf(header[0], header[2], kMarketStoreFeatures), header[1], kMarketStoreVersions);
}

void classifyItemTypes(uint8_t bits)
{
    for (uint16_t index = 0; index <= SyntheticGameWorld::kLastItem - SyntheticGameWorld::kGround; ++index) {
        ThingType* const type = g_things.getThingTypePtr(SyntheticGameWorld::kGround + index, ThingCategoryItem);
        type->setClassification((bits >> index) & 1);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The local player looks for its icon in the resources.
    fuzzgame::start([] { g_game.setLocalPlayer(nullptr); });
    SyntheticGameWorld::loadThingTypes();
    MarketMessages::setCalendarClock([] { return kFixedCalendar; });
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
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kMarketStoreHeaderSize));
    g_dispatcher.poll();
    g_game.setLocalPlayer(nullptr);
    g_lua.collectGarbage();
    return 0;
}
