// The game session through the real program: what a script reads before any
// log-in, and the log-in refused while no game protocol is installed.

#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

namespace {

TEST(ProgramGame, AScriptReadsNoSessionAndALogInIsRefusedCleanly)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        local function login()
            return select(2, pcall(g_game.loginWorld, 'account', 'secret', 'World', 'localhost', 7171, 'Knight', '', '', ''))
        end
        say('ping ' .. g_game.getPing() .. ' logging ' .. tostring(g_game.isLogging()) .. ' beat ' .. g_game.getServerBeat())
        say('unversioned: ' .. login())
        g_game.setProtocolVersion(1100)
        say('versioned: ' .. login())
        say('after: ' .. tostring(g_game.isLogging()) .. ' ' .. tostring(g_game.getLocalPlayer()) .. ' ' .. g_game.getOs())
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(output.find("ping -1 logging false beat 50\n"), std::string::npos) << output;
    EXPECT_NE(output.find("unversioned: C++ call failed: Must set a valid game protocol version before logging.\n"), std::string::npos)
        << output;
    EXPECT_NE(
        output.find("versioned: C++ call failed: Unable to start a game session: no game protocol is installed.\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("after: false nil 10\n"), std::string::npos) << output;
}

} // namespace
