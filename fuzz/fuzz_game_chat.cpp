// Talk, channels, text messages, fight modes and VIP messages over arbitrary
// bytes, through the game protocol's dispatcher with a table of those
// families (and the extended opcode), the synthetic world's thing types and
// tiny map, and a VIP list to merge into. Nothing may crash or read outside
// the buffer, and every buffer ends either read to its end or in the
// dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one whose bits switch features against it
// (bit 0: 11, 1: 22, 2: 35, 3: 45, 4: 46, 5: 50, 6: 52, 7: 96); one whose
// two low bits are the number of VIP entries listed before the buffer (ids
// 1 to 3, each in the group of its id); then the buffer.
//
// Seeds: the messages of these families written by the tests' server
// message writer (see chatseeds_test.cpp); they also join the dispatcher's
// corpus.

#include "fuzzgamesession.h"

#include <client/game/game.h>
#include <client/protocol/loginphasemessages.h>
#include <client/protocol/modesandvipmessages.h>
#include <client/protocol/opcodetable.h>
#include <client/protocol/protocolgame.h>
#include <client/protocol/talkmessages.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <support/syntheticgameworld.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::array kChatFeatures = {Zmb::GameChannelPlayerList, Zmb::GameFormatCreatureName, Zmb::GameLoginPending,
    Zmb::GameMessageStatements, Zmb::GameMessageLevel, Zmb::GamePVPMode, Zmb::GameAdditionalVipInfo, Zmb::GameVipGroups};
constexpr size_t kHeaderSize = 3;

void listVips(uint8_t bits)
{
    for (uint8_t id = 1; id <= (bits & 3); ++id)
        g_game.processVipAdd(id, "vip " + std::to_string(id), 1, "", 0, false, {id});
}

const OpcodeTable& chatTable()
{
    static const OpcodeTable table = [] {
        OpcodeTable chat;
        TalkMessages::registerIn(chat);
        ModesAndVipMessages::registerIn(chat);
        LoginPhaseMessages::registerIn(chat);
        return chat;
    }();
    return table;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    SyntheticGameWorld::loadThingTypes();
    SyntheticGameWorld::buildMap();
    // NOTE: the foreground-map dispatcher is not started, so the numbers
    // that text messages add are made and then dropped: none piles up.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const ScopedGameProfile speaking(fuzzgame::profileOf(data[0], data[1], kChatFeatures));
    listVips(data[2]);
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kHeaderSize), chatTable());
    // Each input starts from its own list: the ids the bytes named go.
    g_game.clearVips();
    g_dispatcher.poll();
    g_lua.collectGarbage();
    return 0;
}
