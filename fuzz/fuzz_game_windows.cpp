// The messages that open windows (the trades, inspections, the text and list
// editors, the outfit window, the modal, Exiva and blessing dialogs) and the
// harmony, automap flag, quick-loot and resting-area messages over arbitrary
// bytes, through the game protocol's dispatcher, with the thing types of the
// tests' synthetic world and a local player. Nothing may crash or read
// outside the buffer, and every buffer ends either read to its end or in the
// dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one that picks the version spoken instead of
// the profile's (0 keeps it, else its value less one, modulo the size of
// kVersions, is the entry), as client and protocol version; two whose bits,
// low byte first, switch features against the profile (bit 0: feature 5,
// 1: 12, 2: 22, 3: 38, 4: 39, 5: 42, 6: 44, 7: 49, 8: 51, 9: 98, 10: 101,
// 11: 118, 12: 138, 13: 142); one whose bit 0 leaves the session without a
// local player; then the buffer.
//
// Seeds: those messages written by the tests' server message writer (see
// windowseeds_test.cpp); they also join the dispatcher's corpus.

#include "fuzzworkdirectory.h"

#include <client/client.h>
#include <client/game/game.h>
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

// The versions at which the layouts change.
constexpr std::array<uint16_t, 12> kWindowVersions = {899, 900, 970, 971, 1009, 1010, 1280, 1281, 1331, 1332, 1333, 1334};
constexpr std::array kWindowFeatures = {Zmb::GameNpcTradeText, Zmb::GameMounts, Zmb::GameFormatCreatureName, Zmb::GameAutomapFlagRemoval,
    Zmb::GameWideTradeAmounts, Zmb::GameLooktypeU16, Zmb::GameOutfitAddons, Zmb::GameOutfitList, Zmb::GameEditTextDate,
    Zmb::GameWideGoodsMoney, Zmb::GameItemShaders, Zmb::GameWingsAurasEffectsShader, Zmb::GameFamiliars, Zmb::GameOutfitModes};
constexpr size_t kWindowSwitchBytes = 2;
constexpr size_t kPlayerSwitchByte = 2 + kWindowSwitchBytes;
constexpr size_t kWindowsHeaderSize = kPlayerSwitchByte + 1;
constexpr uint8_t kNoLocalPlayer = 0x01;

GameProfile windowsProfileOf(const uint8_t* header)
{
    GameProfile profile = GameProfiles::all()[header[0] % GameProfiles::all().size()];
    if (header[1] != 0) {
        profile.clientVersion = kWindowVersions[(header[1] - 1u) % kWindowVersions.size()];
        profile.protocolVersion = profile.clientVersion;
    }
    const uint32_t switches = header[2] | static_cast<uint32_t>(header[3]) << 8;
    for (size_t bit = 0; bit < kWindowFeatures.size(); ++bit) {
        if ((switches >> bit) & 1)
            profile = profile.with(kWindowFeatures[bit], !profile.has(kWindowFeatures[bit]));
    }
    return profile;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The local player and the outfit window's creatures look for their
    // icons in the resources.
    fuzzwork::open();
    g_lua.init();
    registerFrameworkLuaApi();
    Client::registerLuaFunctions();
    g_lua.registerClass<ReceivingProtocolGame, ProtocolGame>();
    SyntheticGameWorld::loadThingTypes();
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
    if (size < kWindowsHeaderSize)
        return 0;
    const ScopedGameProfile speaking(windowsProfileOf(data));
    if ((data[kPlayerSwitchByte] & kNoLocalPlayer) == 0)
        g_game.setLocalPlayer(std::make_shared<LocalPlayer>());
    {
        const auto protocol = std::make_shared<ReceivingProtocolGame>();
        const auto message = std::make_shared<InputMessage>();
        message->setBuffer(std::string_view(reinterpret_cast<const char*>(data) + kWindowsHeaderSize, size - kWindowsHeaderSize));
        message->setReadPos(message->getHeaderPos());
        const MessageDispatcher::End end = MessageDispatcher(*protocol).parseMessage(message);
        const int unread = message->getUnreadSize();
        if (unread < 0 || (end == MessageDispatcher::End::Consumed && unread != 0))
            __builtin_trap();
    }
    g_dispatcher.poll();
    // Each input starts from a fresh player: no state piles up.
    g_game.setLocalPlayer(nullptr);
    g_lua.collectGarbage();
    return 0;
}
