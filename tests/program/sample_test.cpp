// The bundled sample work directory is what the README's run command starts.

#include <support/program.h>
#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

TEST(SampleWorkDirectory, LoadsItsModuleKeepsItsSettingsAndStopsItselfCleanly)
{
    TemporaryDirectory userData;
    ScopedEnv dataHome("XDG_DATA_HOME", userData.path().string());
    const std::filesystem::path sample = std::filesystem::path(ZB_SOURCE_DIR) / "sample";
    const std::string program = zembraExecutable().string();

    for (const char* runLine : {"Run 1, settings in ", "Run 2, settings in "}) {
        SCOPED_TRACE(runLine);
        const ProgramRun run = runProgram(program, {program}, sample);

        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_NE(run.output.find("greeter 1.0: hello from the sample's module.\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("The sample work directory is running.\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(runLine), std::string::npos) << run.output;
        // It stops itself once the window has shown frames for a second.
        EXPECT_NE(run.output.find("The window showed "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("greeter: goodbye.\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    }
    // What it writes stays in the user's data folder, never in the sample.
    EXPECT_FALSE(std::filesystem::exists(sample / "settings.zbml"));
}
