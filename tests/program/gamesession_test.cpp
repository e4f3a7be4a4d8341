// A first game session through the real program: a script logs in to the
// scripted game server, which answers the log-in, enters the game and
// describes the map around the player; the script reads the player and the
// map as the notices reach it.

#include <support/datwriter.h>
#include <support/gamelogindecoder.h>
#include <support/gamepeer.h>
#include <support/gameprofiles.h>
#include <support/program.h>
#include <support/servermessagewriter.h>
#include <support/temporarydirectory.h>
#include <support/testrsakey.h>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

namespace {

// The sample dat's ground and stackable item, and its creature look.
constexpr uint16_t kGround = 100;
constexpr uint16_t kStackable = 101;
// The default aware range: 18 x 14 tiles a floor, the centre the seventh
// tile of the ninth column, eight floors above ground.
constexpr int kWindowTiles = 18 * 14;
constexpr int kCentreIndex = 8 * 14 + 6;
constexpr int kSurfaceTiles = 8 * kWindowTiles;

// At (100, 100, 7): a ground and the player at the centre, a ground and
// three of the stackable item south of it, nothing else.
void mapDescription(ServerMessageWriter& server, uint32_t playerId)
{
    server.u8(0x64).position(100, 100, 7).emptyTiles(kCentreIndex);
    server.u16(kGround).u16(0x61).u32(0).u32(playerId).u8(0).string("Aldric");
    // Health, direction, outfit (look 1, colours), light, speed, skull,
    // shield, unpassable.
    server.u8(100).u8(2).u8(1).u32(0).u8(0).u8(215).u16(220).u8(0).u8(0).u8(0).tileEnd();
    server.u16(kGround).u16(kStackable).u8(3).tileEnd();
    server.emptyTiles(kSurfaceTiles - kCentreIndex - 2);
}

TEST(ProgramGameSession, AScriptLogsInEntersTheGameAndReadsTheDescribedMap)
{
    const GameProfile& profile = GameProfiles::named("1098");
    const TestRsaKey key = generateTestRsaKey(1024);
    ServerMessageWriter server(profile);
    const ServerMessageWriter::LoginAnswer answer;
    server.loginAnswer(answer).enterGame();
    mapDescription(server, answer.playerId);
    GamePeer peer(profile.framing());
    peer.run(GamePeerScript().expectLogin({profile, &key, key.size()}).send(server.takeFirstMessage()));

    std::vector<int> features(profile.features.begin(), profile.features.end());
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("things/sample.dat", sampleDat(DatLayout{.clientVersion = profile.clientVersion}));
    workDirectory.writeFile("init.lua",
        fmt::format(R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        local function show(p) return p.x .. ',' .. p.y .. ',' .. p.z end
        g_game.setProtocolVersion({1})
        g_game.setClientVersion({1})
        g_things.loadDat('/things/sample')
        for _, feature in ipairs({{{2}}}) do g_game.enableFeature(feature) end
        g_crypt.rsaSetPublicKey('{3}', '{4}')
        function g_game.onConnectionError(message, code) say('connection error ' .. code) end
        function g_game.onTeleport(player, new, old) say('teleport ' .. tostring(player:isLocalPlayer()) .. ' ' .. show(new)) end
        function g_game.onLogin() say('login') end
        function g_game.onEnterGame() say('enter') end
        function g_game.onMapKnown() say('map known') end
        function g_game.onMapDescription()
            say('map description')
            say('player at ' .. show(g_game.getLocalPlayer():getPosition()))
            local ids = {{}}
            for _, thing in ipairs(g_map.getTile({{x = 100, y = 100, z = 7}}):getThings()) do
                ids[#ids + 1] = thing:isLocalPlayer() and 'player' or tostring(thing:getId())
            end
            say('centre ' .. table.concat(ids, ' '))
            local south = g_map.getTile({{x = 100, y = 101, z = 7}}):getThings()
            say('south ' .. #south .. ' count ' .. south[2]:getCount())
            g_app.exit()
        end
        g_game.loginWorld('wanderer', 'correct horse', 'Morvane', '127.0.0.1', {0}, 'Aldric', '', '', '')
        local waited = 0
        g_dispatcher.cycleEvent(function()
            waited = waited + 1
            if waited == 100 then say('timed out') g_app.exit() end
        end, 100)
    )",
            peer.port(), profile.clientVersion, fmt::join(features, ", "), key.modulus, key.publicExponent));
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(
        output.find(
            "login\nenter\nteleport true 100,100,7\nmap known\nmap description\nplayer at 100,100,7\ncentre 100 player\nsouth 2 count 3\n"),
        std::string::npos)
        << output << run.errors;
    EXPECT_EQ(output.find("connection error"), std::string::npos) << output;
    EXPECT_TRUE(peer.scriptDone());
    EXPECT_EQ(peer.problems(), std::vector<std::string>{});
    EXPECT_TRUE(peer.login());
}

// The scripts' own messages: once the server has switched extended opcodes
// on, the script answers the server's opcode 7 through the session's
// protocol, and the server, having read the answer, says it is done.
TEST(ProgramGameSession, AScriptSendsItsOwnMessageOnceTheServerSwitchedExtendedOpcodesOn)
{
    const GameProfile& profile = GameProfiles::named("1098");
    const TestRsaKey key = generateTestRsaKey(1024);
    ServerMessageWriter server(profile);
    server.loginAnswer({}).enterGame();
    server.u8(0x32).u8(0).string("").u8(0x32).u8(7).string("ping");
    const std::string answered = ServerMessageWriter(profile).u8(0x32).u8(8).string("").take();
    GamePeer peer(profile.framing());
    peer.run(GamePeerScript()
                 .expectLogin({profile, &key, key.size()})
                 .send(server.takeFirstMessage())
                 // The session's fight modes, as it enters the game.
                 .expectFrame(std::string("\xA0\x02\x00\x01\x00", 5))
                 .expectFrame(std::string("\x32\x07\x0B\x00reply\0:ping", 15))
                 .send(answered));

    std::vector<int> features(profile.features.begin(), profile.features.end());
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua",
        fmt::format(R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_game.setProtocolVersion({1})
        g_game.setClientVersion({1})
        for _, feature in ipairs({{{2}}}) do g_game.enableFeature(feature) end
        g_crypt.rsaSetPublicKey('{3}', '{4}')
        function g_game.onConnectionError(message, code) say('connection error ' .. code) end
        function g_game.onEnterGame()
            g_game.getProtocolGame().onExtendedOpcode = function(protocol, opcode, buffer)
                if opcode == 7 then
                    g_game.getProtocolGame():sendExtendedOpcode(7, 'reply\0:' .. buffer)
                    say('sent')
                elseif opcode == 8 then
                    say('answered')
                    g_app.exit()
                end
            end
        end
        g_game.loginWorld('wanderer', 'correct horse', 'Morvane', '127.0.0.1', {0}, 'Aldric', '', '', '')
        g_dispatcher.scheduleEvent(function() say('timed out') g_app.exit() end, 10000)
    )",
            peer.port(), profile.clientVersion, fmt::join(features, ", "), key.modulus, key.publicExponent));
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(output.find("sent\nanswered\n"), std::string::npos) << output << run.errors;
    EXPECT_TRUE(peer.scriptDone());
    EXPECT_EQ(peer.problems(), std::vector<std::string>{});
}

} // namespace
