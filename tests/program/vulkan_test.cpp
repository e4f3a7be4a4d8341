// The real program and the machine's Vulkan: the probe that any other
// renderer runs, and the Vulkan renderer that "config.ini" can choose.

#include <support/program.h>
#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>
#include <support/vulkandevice.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

namespace {

// Stops as soon as the main loop runs.
constexpr const char* kStopAtOnce = "g_app.onRun = function() g_app.exit() end\n";

class VulkanProgram : public SoftwareVulkanTest
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
        SoftwareVulkanTest::SetUp();
    }

    ProgramRun runWith(const char* configIni, const char* script = kStopAtOnce)
    {
        workDirectory.writeFile("init.lua", script);
        workDirectory.writeFile("config.ini", configIni);
        const std::string program = zembraExecutable().string();
        return runProgram(program, {program}, workDirectory.path());
    }

    TemporaryDirectory workDirectory;
};

}

TEST_F(VulkanProgram, anotherRendererHasTheProbeLogTheMachinesVulkanAndRunsOn)
{
    const ProgramRun run = runWith("[graphics]\nrenderBackend = gl\n");

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_THAT(run.output, ContainsRegex(R"(\[vulkan\]   \[0\] llvmpipe[^\n]* \(software\), API 1\.)"));
    EXPECT_THAT(run.output, HasSubstr("[vulkan] foundation works - devices detected: 1\n"));
}

TEST_F(VulkanProgram, aProbeWithoutADriverCostsOneLine)
{
    const ScopedEnv missing("VK_ICD_FILENAMES", (workDirectory / "no-such-icd.json").string());

    const ProgramRun run = runWith("[graphics]\nrenderBackend = gl\n");

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_THAT(run.output, HasSubstr("[vulkan] failed to create the probe instance\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("foundation works")));
}
