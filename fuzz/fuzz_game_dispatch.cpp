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

#include "fuzzgamesession.h"

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/protocol/protocolgame.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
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

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start([] { g_game.clearContainers(); });
    SyntheticGameWorld::loadThingTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const ScopedGameProfile speaking(fuzzgame::profileOf(data[0], data[1], kSwitchedFeatures));
    SyntheticGameWorld::buildMap();
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, 2));
    // What the parsers left for later (the enter-game event) runs now.
    g_dispatcher.poll();
    // Each input starts from the small map again, with no container open:
    // what the tile and container messages made does not pile up.
    g_game.clearContainers();
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}
