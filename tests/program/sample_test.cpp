// The bundled sample work directory is what the README's run command starts.

#include <support/program.h>
#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

TEST(SampleWorkDirectory, LogsItsLineAndStopsItselfCleanly)
{
    TemporaryDirectory userData;
    ScopedEnv dataHome("XDG_DATA_HOME", userData.path().string());
    const std::filesystem::path sample = std::filesystem::path(ZB_SOURCE_DIR) / "sample";
    const std::string program = zembraExecutable().string();

    const ProgramRun run = runProgram(program, {program}, sample);

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.output.find("The sample work directory is running.\n"), std::string::npos) << run.output;
}
