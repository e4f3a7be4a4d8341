/*
 * Runs the real program with three spellings of the help option and compares its whole output with
 * the expected usage text, so an option added to the program's help must be added here as well.
 */
#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

namespace {

std::string usageFor(const std::string& program)
{
    return "Usage: " + program +
        " [options]\n"
        "\n"
        "General options:\n"
        "  --help, -h, /?              Show this help message and exit\n";
}

} // namespace

TEST(ProgramHelp, PrintsTheUsageAndExitsZero)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", "");
    const std::string program = zembraExecutable().string();

    // The first argument is the program's own path, which the usage line repeats; the last list
    // puts other arguments before the help option.
    for (const std::vector<std::string>& arguments :
        std::vector<std::vector<std::string>>{{program, "--help"}, {program, "-h"}, {program, "--verbose", "x", "/?"}}) {
        SCOPED_TRACE(arguments.back());
        const ProgramRun run = runProgram(program, arguments, workDirectory.path());
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, usageFor(program));
    }
}
