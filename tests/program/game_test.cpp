// The game session through the real program: what a script reads before any
// log-in, the player's requests and modes, which do nothing without a
// session, the log-in refused without a protocol version, a log-in that
// reaches the game server through the program's game protocol, whose server
// then closes the connection, and the server's answer and game entry
// reaching the scripts through the program's dispatcher.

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

TEST(ProgramGame, AScriptLogsInToTheGameServerThroughTheProgramsProtocol)
{
    const GameProfile& profile = GameProfiles::named("1098");
    // A fresh key pair for this run: the script is given the public half, and the peer uses the
    // key to read the encrypted log-in.
    const TestRsaKey key = generateTestRsaKey(1024);
    GamePeer peer(profile.framing());
    // Started before the script is written, because the script needs the peer's port. The peer
    // reads one log-in and then closes the connection.
    peer.run(GamePeerScript().expectLogin({profile, &key, key.size()}).close());

    // Copied to plain integers so that they can be joined into the script as a list of numbers.
    std::vector<int> features(profile.features.begin(), profile.features.end());
    TemporaryDirectory workDirectory;
    // fmt fills in {0} to {4}, so the braces of Lua are doubled: {{{2}}} turns into a Lua table
    // holding the feature numbers. The first login() runs before any version is set, and its pcall
    // returns the error as text. The cycle event checks every 100 ms and gives up after 100
    // rounds, about ten seconds, so the program ends even if the connection stays open.
    workDirectory.writeFile("init.lua",
        fmt::format(R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        local function login(port)
            return select(2, pcall(g_game.loginWorld, 'wanderer', 'correct horse', 'Morvane', '127.0.0.1', port, 'Aldric', '204719', '', ''))
        end
        say('ping ' .. g_game.getPing() .. ' logging ' .. tostring(g_game.isLogging()) .. ' beat ' .. g_game.getServerBeat())
        g_game.autoWalk({{0, 1, 2}}, {{x = 100, y = 100, z = 7}})
        g_game.attack(nil)
        say('walk ' .. tostring(g_game.walk(0, true)) .. ' open ' .. g_game.open(nil, nil) .. ' found ' ..
            tostring(g_game.findItemInContainers(3031, -1, 0)) .. ' attacking ' .. tostring(g_game.isAttacking()) .. ' ' ..
            tostring(g_game.getAttackingCreature()) .. ' following ' .. tostring(g_game.isFollowing()))
        say('no destination: ' .. tostring(not pcall(g_game.move, nil, nil, 1)))
        g_game.talk('hi')
        g_game.setFightMode(1)
        g_game.editVip(7, 'note', 1, true, {{1}})
        say('modes ' .. g_game.getFightMode() .. ' ' .. g_game.getChaseMode() .. ' ' .. tostring(g_game.isSafeFight()) .. ' ' ..
            g_game.getPVPMode() .. ' vips ' .. tostring(next(g_game.getVips())))
        say('unversioned: ' .. login({0}))
        g_game.setProtocolVersion({1})
        g_game.setClientVersion({1})
        for _, feature in ipairs({{{2}}}) do g_game.enableFeature(feature) end
        g_crypt.rsaSetPublicKey('{3}', '{4}')
        function g_game.onConnectionError(message, code) say('connection error ' .. code) end
        login({0})
        say('logging ' .. tostring(g_game.isLogging()) .. ' ' .. tostring(g_game.getLocalPlayer() ~= nil) .. ' ' .. g_game.getOs())
        -- The server closes the connection once it has read the log-in.
        local waited = 0
        g_dispatcher.cycleEvent(function()
            waited = waited + 1
            if not g_game.isLogging() or waited == 100 then
                say('ended ' .. tostring(not g_game.isLogging()))
                g_app.exit()
            end
        end, 100)
    )",
            peer.port(), profile.clientVersion, fmt::join(features, ", "), key.modulus, key.publicExponent));
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // These lines depend on the machine and could fall between lines that are searched for as one
    // text.
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(output.find("ping -1 logging false beat 50\n"), std::string::npos) << output;
    // Without a session each request has a neutral answer: false, -1 or nil. Moving without a
    // destination raises an error instead, which the script's pcall turns into "true".
    EXPECT_NE(output.find("walk false open -1 found nil attacking false nil following false\nno destination: true\n"), std::string::npos)
        << output;
    // The script asked for fight mode 1, yet 2 is read: without a session the request changes
    // nothing.
    EXPECT_NE(output.find("no destination: true\nmodes 2 0 true 0 vips nil\n"), std::string::npos) << output;
    EXPECT_NE(output.find("unversioned: C++ call failed: Must set a valid game protocol version before logging.\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("logging true true 10\nended true\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("connection error"), std::string::npos) << "the server's close is no error: " << output;

    EXPECT_TRUE(peer.scriptDone());
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // problems themselves.
    EXPECT_EQ(peer.problems(), std::vector<std::string>{});
    // Has to stop the test here, as the lines below dereference the log-in.
    ASSERT_TRUE(peer.login());
    EXPECT_EQ(peer.login()->accountName, "wanderer");
    EXPECT_EQ(peer.login()->password, "correct horse");
    EXPECT_EQ(peer.login()->characterName, "Aldric");
    EXPECT_EQ(peer.login()->authenticatorToken, "204719");
}

// The login answer and the game entry in one buffer: the script's hook
// sees each opcode first, then the callbacks come in the order of the
// messages, and the game starts with the entry.
TEST(ProgramGame, TheServersAnswerAndEntryReachTheScriptsInOrder)
{
    const GameProfile& profile = GameProfiles::named("1098");
    const TestRsaKey key = generateTestRsaKey(1024);
    GamePeer peer(profile.framing());
    // Built from the same profile as the peer's framing and the script's features, so that both
    // ends agree on the form of the messages.
    ServerMessageWriter server(profile);
    ServerMessageWriter::LoginAnswer answer;
    answer.playerId = 0x10000123;
    // Both messages are written before the one buffer is taken, so the client has to split them
    // itself. The peer does not close afterwards: the script ends the run once the game starts.
    peer.run(GamePeerScript().expectLogin({profile, &key, key.size()}).send(server.loginAnswer(answer).enterGame().takeFirstMessage()));

    std::vector<int> features(profile.features.begin(), profile.features.end());
    TemporaryDirectory workDirectory;
    // The opcode hook can be set only after loginWorld() has made the protocol, yet it has to be
    // in place before the answer is handled. Each callback adds to one list, which is printed at
    // the game start, so the output shows the order across all of them. The event after 10000 ms
    // ends the program if the game never starts.
    workDirectory.writeFile("init.lua",
        fmt::format(R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_game.setProtocolVersion({1})
        g_game.setClientVersion({1})
        for _, feature in ipairs({{{2}}}) do g_game.enableFeature(feature) end
        g_crypt.rsaSetPublicKey('{3}', '{4}')
        local seen = {{}}
        local function note(text) seen[#seen + 1] = text end
        function g_game.onLogin() note('login ' .. g_game.getLocalPlayer():getId()) end
        function g_game.onEnterGame() note('enter') end
        function g_game.onGameStart()
            note('start')
            say(table.concat(seen, ', '))
            g_app.exit()
        end
        g_game.loginWorld('wanderer', 'correct horse', 'Morvane', '127.0.0.1', {0}, 'Aldric', '', '', '')
        g_game.getProtocolGame().onOpcode = function(protocol, opcode) note(string.format('0x%02X', opcode)) end
        g_dispatcher.scheduleEvent(function() say('no game start') g_app.exit() end, 10000)
    )",
            peer.port(), profile.clientVersion, fmt::join(features, ", "), key.modulus, key.publicExponent));
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    // The player id is printed in decimal on both sides: 0x10000123 reads as 268435747. Opcode
    // 0x17 comes before the log-in callback and 0x0F before the entry, so the hook sees a message
    // before its effects.
    EXPECT_NE(output.find(fmt::format("0x17, login {}, 0x0F, enter, start\n", answer.playerId)), std::string::npos) << output;
    EXPECT_EQ(peer.problems(), std::vector<std::string>{});
}

} // namespace
