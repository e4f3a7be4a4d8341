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

#include "fuzzgamesession.h"

#include <client/game/game.h>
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
    const uint32_t switches = header[2] | static_cast<uint32_t>(header[3]) << 8;
    return fuzzgame::withVersionOf(fuzzgame::profileOf(header[0], switches, kWindowFeatures), header[1], kWindowVersions);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The local player and the outfit window's creatures look for their
    // icons in the resources.
    fuzzgame::start([] { g_game.setLocalPlayer(nullptr); });
    SyntheticGameWorld::loadThingTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kWindowsHeaderSize)
        return 0;
    const ScopedGameProfile speaking(windowsProfileOf(data));
    if ((data[kPlayerSwitchByte] & kNoLocalPlayer) == 0)
        g_game.setLocalPlayer(std::make_shared<LocalPlayer>());
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kWindowsHeaderSize));
    g_dispatcher.poll();
    // Each input starts from a fresh player: no state piles up.
    g_game.setLocalPlayer(nullptr);
    g_lua.collectGarbage();
    return 0;
}
