#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr std::string_view kNoWorkDirectory =
    "FATAL ERROR: Unable to find work directory, the application cannot be initialized.\n";

TEST(ProgramStartup, withoutAWorkDirectoryEndsWithTheFatalMessage)
{
    const TemporaryDirectory emptyDirectory;
    const std::string program = zembraExecutable().string();

    // The work directory is looked for first: asking for help does not help.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{program}, {program, "--help"}}) {
        SCOPED_TRACE(arguments.back());
        const ProgramRun run = runProgram(program, arguments, emptyDirectory.path());
        EXPECT_EQ(run.exitStatus, 255);
        EXPECT_EQ(run.output, kNoWorkDirectory);
    }
}

TEST(ProgramStop, aTerminationSignalStopsTheProgramCleanly)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", "");
    const std::string program = zembraExecutable().string();

    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        RunningProgram running(program, {program, "--wait", "x"}, workDirectory.path());
        // The options are logged once the signal handlers are in place.
        ASSERT_TRUE(running.waitForOutput("Startup options:  --wait x\n"));
        running.sendSignal(signal);
        const ProgramRun run = running.finish();
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.errors, "");
    }
}

} // namespace
