// The tile, container, inventory, light and item messages over arbitrary
// bytes, through the game protocol's dispatcher, with the thing types of
// the tests' synthetic world, a tiny map, two open containers and a local
// player. Nothing may crash or read outside the buffer, and every buffer
// ends either read to its end or in the dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one whose bits switch features against it
// (bit 0: 40, 1: 113, 2: 124, 3: 104, 4: 140, 5: 86, 6: 131, 7: 106); one
// whose bit 0 leaves the session without a local player; then the buffer.
//
// Seeds: those messages written by the tests' server message writer (see
// itemseeds_test.cpp); they also join the dispatcher's corpus.

#include "fuzzgamesession.h"

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/protocol/protocolgame.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>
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

constexpr std::array kItemFeatures = {Zmb::GameContainerPagination, Zmb::GameContainerExtraList, Zmb::GameAddThingStackPos,
    Zmb::GameWideCounts, Zmb::GameVariableInventoryCounts, Zmb::GameThingUpgradeClassification, Zmb::GameTierOfEveryItem,
    Zmb::GameContainerLootValues};
constexpr size_t kItemsHeaderSize = 3;
constexpr uint8_t kWithoutLocalPlayer = 0x01;

ItemPtr stackOf(uint16_t id, int count)
{
    const ItemPtr item = Item::create(id);
    item->setCount(count);
    return item;
}

// Windows 0 and 1, a few slots each and not full.
void openTwoContainers()
{
    for (uint8_t id = 0; id < 2; ++id) {
        g_game.processOpenContainer(id, Item::create(SyntheticGameWorld::kContainerItem), "bag", 4, id == 1,
            {Item::create(SyntheticGameWorld::kPlainItem), stackOf(SyntheticGameWorld::kStackableItem, 5)}, true, false, 2, 0);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start([] {
        g_game.clearContainers();
        g_game.setLocalPlayer(nullptr);
    });
    SyntheticGameWorld::loadThingTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kItemsHeaderSize)
        return 0;
    const ScopedGameProfile speaking(fuzzgame::profileOf(data[0], data[1], kItemFeatures));
    SyntheticGameWorld::buildMap();
    g_map.setAwareRange({1, 1, 1, 1});
    g_map.setLight({});
    if ((data[2] & kWithoutLocalPlayer) == 0)
        g_game.setLocalPlayer(std::make_shared<LocalPlayer>());
    openTwoContainers();
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kItemsHeaderSize));
    g_dispatcher.poll();
    // Each input starts from the same world again: nothing piles up.
    g_game.clearContainers();
    g_game.setLocalPlayer(nullptr);
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}
