// Map descriptions and the thing readers over arbitrary bytes, with the
// thing types of the tests' synthetic world and a tiny aware range. Nothing
// may crash or read outside the buffer; a buffer through the dispatcher
// ends read to its end or in its one handler, a reader's read either ends
// inside the buffer or throws.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one whose bits switch features against it
// (bit 0: 13, 1: 31, 2: 41, 3: 42, 4: 86, 5: 104, 6: 129, 7: 139); one
// whose four pairs of bits are the aware range (left, top, right, bottom);
// one that picks the reader (0: the dispatcher, 1: an item, 2: a creature,
// 3: an outfit with its mount); then the bytes.
//
// Seeds: map descriptions, floor changes and slices written by the tests'
// server message writer (see mapdescriptionseeds_test.cpp); they also join
// the dispatcher's corpus.

#include "fuzzgamesession.h"

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/protocol/creaturereader.h>
#include <client/protocol/itemreader.h>
#include <client/protocol/outfitreader.h>
#include <client/protocol/protocolgame.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/net/inputmessage.h>
#include <support/receivingprotocolgame.h>
#include <support/syntheticgameworld.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>

namespace {

constexpr std::array kMapFeatures = {Zmb::GameEnvironmentEffect, Zmb::GameMapMovePosition, Zmb::GameThingMarks, Zmb::GameLooktypeU16,
    Zmb::GameThingUpgradeClassification, Zmb::GameWideCounts, Zmb::GameServerItemClock, Zmb::GameItemChargesFlag};
constexpr size_t kHeaderSize = 4;

AwareRange tinyRangeOf(uint8_t bits)
{
    return {static_cast<uint8_t>(bits & 3), static_cast<uint8_t>((bits >> 2) & 3), static_cast<uint8_t>((bits >> 4) & 3),
        static_cast<uint8_t>((bits >> 6) & 3)};
}

void readOne(ProtocolGame& protocol, InputMessage& message, uint8_t reader)
{
    try {
        switch (reader % 4) {
        case 1: ItemReader::getItem(message); break;
        case 2: CreatureReader::getCreature(protocol, message); break;
        case 3: OutfitReader::getOutfit(message, true); break;
        default: break;
        }
    } catch (const std::exception&) {
        // A short or malformed field; the dispatcher would log it.
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    SyntheticGameWorld::loadThingTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const ScopedGameProfile speaking(fuzzgame::profileOf(data[0], data[1], kMapFeatures));
    SyntheticGameWorld::buildMap();
    g_map.setAwareRange(tinyRangeOf(data[2]));
    if (data[3] % 4 == 0) {
        fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kHeaderSize));
    } else {
        const auto protocol = std::make_shared<ReceivingProtocolGame>();
        const auto message = std::make_shared<InputMessage>();
        message->setBuffer(fuzzgame::bodyOf(data, size, kHeaderSize));
        message->setReadPos(message->getHeaderPos());
        readOne(*protocol, *message, data[3]);
        if (message->getUnreadSize() < 0)
            __builtin_trap();
    }
    g_dispatcher.poll();
    // Each input starts from the tiny map again: nothing piles up.
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}
