// The forge, bosstiary, highscore, boss cooldown, reward and server error
// messages over arbitrary bytes, through the game protocol's dispatcher with
// a table of those families alone, and scripts that take every callback, so
// that each record is turned into its Lua form. Nothing may crash or read
// outside the buffer, and every buffer ends either read to its end or in the
// dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one that picks the version spoken instead of
// the profile's (0 keeps it, else its value less one, modulo the size of
// kVersions, is the entry), as client and protocol version; one whose bits
// switch features against the profile (bit 0: 93, 1: 97, 2: 119); then the
// buffer.
//
// Seeds: those messages written by the tests' server message writer (see
// rewardseeds_test.cpp); they also join the dispatcher's corpus.

#include <client/client.h>
#include <client/game/game.h>
#include <client/protocol/bosstiarymessages.h>
#include <client/protocol/forgemessages.h>
#include <client/protocol/loginphasemessages.h>
#include <client/protocol/messagedispatcher.h>
#include <client/protocol/opcodetable.h>
#include <client/protocol/protocolgame.h>
#include <client/protocol/rewardmessages.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/net/inputmessage.h>
#include <support/gameprofiles.h>
#include <support/receivingprotocolgame.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// The versions on either side of the layouts' changes.
constexpr std::array<uint16_t, 8> kVersions = {1280, 1281, 1309, 1310, 1315, 1316, 1319, 1320};
constexpr std::array kSwitchedFeatures = {Zmb::GameForgeFusionGrades, Zmb::GameWidePreyFields, Zmb::GameForgeConvergence};
constexpr size_t kHeaderSize = 3;

// Every callback the messages raise is a script's, the two without "on"
// included.
constexpr std::string_view kEveryCallback = R"lua(
setmetatable(g_game, {__index = function(_, key)
    if type(key) == 'string' then
        return function() end
    end
end})
)lua";

GameProfile rewardsProfileOf(const uint8_t* header)
{
    GameProfile profile = GameProfiles::all()[header[0] % GameProfiles::all().size()];
    if (header[1] != 0) {
        profile.clientVersion = kVersions[(header[1] - 1u) % kVersions.size()];
        profile.protocolVersion = profile.clientVersion;
    }
    for (size_t bit = 0; bit < kSwitchedFeatures.size(); ++bit) {
        if ((header[2] >> bit) & 1)
            profile = profile.with(kSwitchedFeatures[bit], !profile.has(kSwitchedFeatures[bit]));
    }
    return profile;
}

const OpcodeTable& rewardsTable()
{
    static const OpcodeTable table = [] {
        OpcodeTable rewards;
        ForgeMessages::registerIn(rewards);
        BosstiaryMessages::registerIn(rewards);
        RewardMessages::registerIn(rewards);
        rewards.set(0xED, LoginPhaseMessages::parseServerError);
        return rewards;
    }();
    return table;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_logger.setLevel(Fw::LogFatal);
    g_lua.init();
    registerFrameworkLuaApi();
    Client::registerLuaFunctions();
    g_lua.registerClass<ReceivingProtocolGame, ProtocolGame>();
    g_lua.loadBuffer(kEveryCallback, "=fuzz_game_rewards");
    g_lua.call(0, 0);
    std::atexit([] {
        g_dispatcher.shutdown();
        g_lua.terminate();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const ScopedGameProfile speaking(rewardsProfileOf(data));
    {
        const auto protocol = std::make_shared<ReceivingProtocolGame>();
        const auto message = std::make_shared<InputMessage>();
        message->setBuffer(std::string_view(reinterpret_cast<const char*>(data) + kHeaderSize, size - kHeaderSize));
        message->setReadPos(message->getHeaderPos());
        const MessageDispatcher::End end = MessageDispatcher(*protocol, rewardsTable()).parseMessage(message);
        const int unread = message->getUnreadSize();
        if (unread < 0 || (end == MessageDispatcher::End::Consumed && unread != 0))
            __builtin_trap();
    }
    g_lua.collectGarbage();
    return 0;
}
