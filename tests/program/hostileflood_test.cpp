// A hostile game server floods the real program, logged in without a map
// widget, and the program prints the longest stop of its logic thread (the
// largest gap between two runs of a 1 ms cycle event, from the game's start
// to 3 s after its end) and its peak memory. Measurements, run on demand on
// a Release tree (they assert nothing of the figures):
//   build/release/tests/test_program --gtest_also_run_disabled_tests
//       --gtest_filter='ProgramHostileFlood.*'
// ZB_FLOOD_TEXTS (44500 by default; 0 measures the program without a
// flood), ZB_FLOOD_DESCRIPTIONS (40) and ZB_FLOOD_RANGE (the sides of the
// aware range asked for, 255) change the floods.

#include <support/datwriter.h>
#include <support/gamepeer.h>
#include <support/gameprofiles.h>
#include <support/program.h>
#include <support/servermessagewriter.h>
#include <support/temporarydirectory.h>
#include <support/testrsakey.h>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Flood = std::function<void(GamePeerScript&, const GameProfile&)>;

// The sample dat's ground.
constexpr uint16_t kFloodGround = 100;
// The default aware range: 18 x 14 tiles a floor, eight floors above
// ground, the centre the seventh tile of the ninth column.
constexpr int kFloodSurfaceTiles = 8 * 18 * 14;
constexpr int kFloodCentreIndex = 8 * 14 + 6;

// The log-in, the game's start and the map around the player at
// (100, 100, 7); then the flood; then extended opcode 7, on which the
// script logs out: the game ends once the client has read the whole flood.
GamePeerScript floodScript(const GameProfile& profile, const TestRsaKey& key, const Flood& flood)
{
    ServerMessageWriter server(profile);
    const ServerMessageWriter::LoginAnswer answer;
    server.loginAnswer(answer).enterGame();
    server.u8(0x64).position(100, 100, 7).emptyTiles(kFloodCentreIndex);
    server.u16(kFloodGround).u16(0x61).u32(0).u32(answer.playerId).u8(0).string("Aldric");
    server.u8(100).u8(2).u8(1).u32(0).u8(0).u8(215).u16(220).u8(0).u8(0).u8(0).tileEnd();
    server.emptyTiles(kFloodSurfaceTiles - kFloodCentreIndex - 1);
    server.u8(0x32).u8(0).string("");
    GamePeerScript script;
    script.expectLogin({profile, &key, key.size()}).send(server.takeFirstMessage());
    flood(script, profile);
    script.send(ServerMessageWriter(profile).u8(0x32).u8(7).string("end").take());
    return script;
}

void measureFlood(const Flood& flood)
{
    const GameProfile& profile = GameProfiles::named("1098");
    const TestRsaKey key = generateTestRsaKey(1024);
    GamePeer peer(profile.framing());
    peer.run(floodScript(profile, key, flood));

    std::vector<int> features(profile.features.begin(), profile.features.end());
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("things/sample.dat", sampleDat(DatLayout{.clientVersion = profile.clientVersion}));
    workDirectory.writeFile("init.lua",
        fmt::format(R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_game.setProtocolVersion({1})
        g_game.setClientVersion({1})
        g_things.loadDat('/things/sample')
        for _, feature in ipairs({{{2}}}) do g_game.enableFeature(feature) end
        g_crypt.rsaSetPublicKey('{3}', '{4}')
        local last = g_clock.realMillis()
        local longest = 0
        -- Globals: the dispatcher holds its callbacks weakly.
        tick = function()
            local now = g_clock.realMillis()
            longest = math.max(longest, now - last)
            last = now
        end
        finish = function()
            local peak = ''
            for line in io.lines('/proc/self/status') do
                if line:find('^VmHWM') then peak = line:gsub('%s+', ' ') end
            end
            say('longest stop ' .. longest .. ' ms, ' .. peak)
            g_app.exit()
        end
        g_dispatcher.cycleEvent(tick, 1)
        function g_game.onEnterGame()
            longest = 0
            last = g_clock.realMillis()
            g_game.getProtocolGame().onExtendedOpcode = function(protocol, opcode)
                if opcode == 7 then g_game.forceLogout() end
            end
        end
        function g_game.onGameEnd() g_dispatcher.scheduleEvent(finish, 3000) end
        g_game.loginWorld('wanderer', 'correct horse', 'Morvane', '127.0.0.1', {0}, 'Aldric', '', '', '')
    )",
            peer.port(), profile.clientVersion, fmt::join(features, ", "), key.modulus, key.publicExponent));
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    const size_t figures = output.find("longest stop");
    ASSERT_NE(figures, std::string::npos) << output << run.errors;
    std::cout << output.substr(figures);
}

int floodSize(const char* name, int otherwise)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : otherwise;
}

// Texts that never merge, 5000 a frame.
TEST(ProgramHostileFlood, DISABLED_animatedTextsAtOneSquare)
{
    const int texts = floodSize("ZB_FLOOD_TEXTS", 44'500);
    measureFlood([texts](GamePeerScript& script, const GameProfile& profile) {
        constexpr int kPerFrame = 5000;
        for (int sent = 0; sent < texts; sent += kPerFrame) {
            ServerMessageWriter writer(profile);
            for (int i = sent; i < std::min(texts, sent + kPerFrame); ++i)
                writer.animatedText(Position(100, 100, 7), 180, "x");
            script.send(writer.take());
        }
    });
}

// The range asked for, then descriptions of 255 x 255 x 8 empty tiles
// (4 KB each), read with whichever range the client kept.
TEST(ProgramHostileFlood, DISABLED_mapDescriptionsOfAWideRange)
{
    const int descriptions = floodSize("ZB_FLOOD_DESCRIPTIONS", 40);
    const auto side = static_cast<uint8_t>(floodSize("ZB_FLOOD_RANGE", 255));
    measureFlood([descriptions, side](GamePeerScript& script, const GameProfile& profile) {
        script.send(ServerMessageWriter(profile).mapAwareRange(side, side).take());
        for (int i = 0; i < descriptions; ++i)
            script.send(ServerMessageWriter(profile).u8(0x64).position(100, 100, 7).emptyTiles(255 * 255 * 8).take());
    });
}

} // namespace
