// Writes the seeds of the fuzz target fuzz_game_chat, and its messages'
// seeds of fuzz_game_dispatch, with the server message writer: run it alone
// (--gtest_also_run_disabled_tests --gtest_filter='GameChatSeeds.*') after
// the writer or the targets' input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>

namespace chatseedstest {
namespace {

// The chat target's switches, bit by bit.
constexpr std::array kChatFeatures = {Zmb::GameChannelPlayerList, Zmb::GameFormatCreatureName, Zmb::GameLoginPending,
    Zmb::GameMessageStatements, Zmb::GameMessageLevel, Zmb::GamePVPMode, Zmb::GameAdditionalVipInfo, Zmb::GameVipGroups};
// Three VIP entries listed before the buffer.
constexpr uint8_t kThreeVips = 3;

using GameChatSeeds = LuaFixture;

// The switches that turn every feature of the target on for the profile.
uint8_t allOn(const GameProfile& profile)
{
    // A bit's position is the feature's index in kChatFeatures, so reordering that array changes
    // what the switches mean. Bits are set only for features the profile lacks: one that has just
    // the first two gets 0xFC. Eight features fill the byte, and a ninth would be lost in the
    // cast.
    uint8_t switches = 0;
    for (size_t bit = 0; bit < kChatFeatures.size(); ++bit) {
        if (!profile.has(kChatFeatures[bit]))
            switches |= static_cast<uint8_t>(1U << bit);
    }
    return switches;
}

// Works on its own copy and leaves the caller's profile as it was. It walks the same array as
// allOn, so the bytes written for this profile fit the switches stored with them.
GameProfile withAll(GameProfile profile)
{
    for (const Zmb::GameFeature feature : kChatFeatures)
        profile = profile.with(feature);
    return profile;
}

// The calls append to one buffer and take() hands it over, so a seed holds several messages in a
// row. The first talk leaves name and text at the writer's defaults, the last has an empty text.
std::string talk(ServerMessageWriter& server)
{
    server.talk({.statementId = 7, .level = 20, .mode = 1}).talk({.mode = 7, .channelId = 5, .text = "trade"});
    server.talk({.name = "brenna", .mode = 4, .text = ""});
    return server.take();
}

std::string channels(ServerMessageWriter& server)
{
    server.channelList({{0, "Guild"}, {5, "Trade"}}).openChannel(5, "Trade", {"Aldric", "Brenna"}, {"Cedric"});
    return server.openPrivateChannel("old brenna").channelEvent(5, "Brenna", 1).take();
}

std::string texts(ServerMessageWriter& server)
{
    server.textMessage({.mode = 17, .text = ""}).textMessage({.mode = 6, .channelId = 5, .text = "In the channel."});
    // Mode 22 stands for 24 and 26 too: a profile without it gets none of the three. The values
    // cover 0 and 4294967295, the largest in 32 bits.
    if (server.hasMode(22)) {
        server.textMessage({.mode = 22, .value = 0, .colour = 180, .secondValue = 15, .secondColour = 30});
        server.textMessage({.mode = 24, .value = 4294967295, .colour = 5}).textMessage({.mode = 26, .value = 0, .colour = 215});
    }
    return server.take();
}

std::string modesAndVips(ServerMessageWriter& server)
{
    server.fightModes(1, 1, 2, 3).vipAdd({.description = "friend", .iconId = 4, .notifyLogin = true, .groupIds = {1, 2}});
    server.vipState({.status = 0}).vipState({.playerId = 9, .status = 2, .groupIds = {3}});
    if (server.profile().has(Zmb::GameVipGroups))
        server.vipGroups({{1, "Friends", true}, {2, "", false}}, 3);
    else
        server.vipLogout(2);
    // The closing 0x32 message is put together field by field: a byte and a string.
    return server.u8(0x32).u8(7).string("{}").take();
}

TEST_F(GameChatSeeds, DISABLED_writeTheFuzzSeeds)
{
    // The chat target's seed starts with three bytes, namely the profile's index, the switches and
    // the number of VIP entries, and the messages follow.
    const auto writeChat = [&](const std::string& name, uint8_t index, uint8_t switches, const std::string& bytes) {
        seedFile("game_chat", name) << static_cast<char>(index) << static_cast<char>(switches) << static_cast<char>(kThreeVips) << bytes;
    };
    // This target has no feature switches, so its header is the index and a zero byte. The zero is
    // streamed as a char, since as a string literal it would write nothing.
    const auto writeDispatch = [&](const std::string& name, uint8_t index, const std::string& bytes) {
        seedFile("game_dispatch", name) << static_cast<char>(index) << '\0' << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    // The index goes into the seed as one byte. The table may hold at most 255 profiles, as with
    // more the counter would wrap and the loop never end.
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const std::string name(profile.name);
        const GameProfile all = withAll(profile);
        const ScopedGameProfile speaking(profile);
        ServerMessageWriter server(profile);
        ServerMessageWriter allServer(all);
        const struct
        {
            const char* kind;
            std::string (*write)(ServerMessageWriter&);
        } families[] = {{"talk", talk}, {"channels", channels}, {"texts", texts}, {"modes-vips", modesAndVips}};
        // The families share the two writers and run in turn, so each has to finish with take().
        for (const auto& family : families) {
            const std::string bytes = family.write(server);
            writeChat(name + "-" + family.kind, index, 0, bytes);
            writeDispatch(name + "-" + family.kind, index, bytes);
            // Bytes and switches belong together here: allServer writes the layout that allOn's
            // switches ask the target to read.
            writeChat(name + "-" + family.kind + "-all-features", index, allOn(profile), family.write(allServer));
        }
        // Cut short: it ends in the handler.
        std::string cut = server.textMessage({.mode = 17, .text = "cut"}).take();
        cut.pop_back();
        writeChat(name + "-short", index, 0, cut);
    }
}

} // namespace
} // namespace chatseedstest
