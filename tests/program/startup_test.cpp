/*
 * Runs the real executable in throwaway work directories and judges it from outside, by exit
 * status and printed text. Two tests cover starts that must fail, with no work directory or with a
 * broken entry script, and expect status 255 and a fatal message as the last output. The third
 * lets the program start, signals it and expects status 0 after its closing callbacks have run.
 */
#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr std::string_view kNoWorkDirectory = "FATAL ERROR: Unable to find work directory, the application cannot be initialized.\n";

TEST(ProgramStartup, withoutAWorkDirectoryEndsWithTheFatalMessage)
{
    const TemporaryDirectory emptyDirectory;
    const std::string program = zembraExecutable().string();

    // The work directory is looked for first: asking for help does not help.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{program}, {program, "--help"}}) {
        SCOPED_TRACE(arguments.back());
        const ProgramRun run = runProgram(program, arguments, emptyDirectory.path());
        EXPECT_EQ(run.exitStatus, 255);
        // The whole output is compared, so nothing may be printed before the fatal line either.
        EXPECT_EQ(run.output, kNoWorkDirectory);
    }
}

TEST(ProgramStartup, anEntryScriptThatFailsEndsWithTheFatalMessage)
{
    const std::string program = zembraExecutable().string();
    const struct Case
    {
        const char* name;
        const char* script;
    } cases[] = {
        {"does not compile", "this is not lua"},
        {"raises an error", "error('no luck')"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new directory for each case keeps one script from being left behind for the next.
        TemporaryDirectory workDirectory;
        workDirectory.writeFile("init.lua", row.script);
        const ProgramRun run = runProgram(program, {program}, workDirectory.path());
        EXPECT_EQ(run.exitStatus, 255);
        // The engine has logged the cause before.
        EXPECT_NE(run.output.find("ERROR: "), std::string::npos);
        EXPECT_TRUE(run.output.ends_with("FATAL ERROR: Unable to run script init.lua!\n")) << run.output;
    }
}

TEST(ProgramStop, aTerminationSignalStopsTheProgramCleanly)
{
    TemporaryDirectory workDirectory;
    // The script never asks to exit, so only the signal ends the run. Each line is flushed because
    // the test waits for the last one while the program is still running.
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_app = g_app or {}
        g_app.onClose = function() say('onClose') end
        g_app.onExit = function() say('onExit') end
        g_app.onTerminate = function() say('onTerminate') end
        say('init.lua ran')
    )");
    const std::string program = zembraExecutable().string();

    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        RunningProgram running(program, {program}, workDirectory.path());
        // The entry script runs once the signal handlers are in place.
        ASSERT_TRUE(running.waitForOutput("init.lua ran\n"));
        running.sendSignal(signal);
        const ProgramRun run = running.finish();
        EXPECT_EQ(run.exitStatus, 0);
        // Matching the end of the output fixes the callback order and shows that nothing is
        // printed after onTerminate.
        EXPECT_TRUE(withoutVulkanProbeLines(run.output).ends_with("init.lua ran\nonClose\nonExit\nonTerminate\n")) << run.output;
        EXPECT_EQ(run.errors, "");
    }
}

} // namespace
