// The real program as the graphical client: a work directory whose
// "init.lua" counts the frames the window shows, takes a screenshot, and
// asks the application to stop.

#include <framework/graphics/image/image.h>

#include <support/filecontents.h>
#include <support/program.h>
#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>
#include <support/vulkandevice.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Logs each second's count of frames; the first one takes a screenshot, the
// second stops the application.
constexpr const char* kCountingScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    local seconds = 0
    g_app.onRun = function() say('running') end
    g_app.onFps = function(fps)
        seconds = seconds + 1
        say('fps ' .. fps)
        if seconds == 1 then
            g_app.doScreenshot('')
        else
            g_app.exit()
        end
    end
    g_app.onTerminate = function() say('terminated after ' .. seconds .. ' seconds') end
    say('init.lua ran')
)";

class MainLoop : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    }
};

TEST_F(MainLoop, countsFramesTakesAScreenshotAndStopsOnRequest)
{
    const std::string softwareDriver = SoftwareVulkanDriver::manifest().string();
    const struct Case
    {
        const char* name;
        const char* configIni;
        std::string vulkanDriver;
        const char* logged;
        // What the empty interface shows: each frame starts from it.
        uint8_t background[3];
    } cases[] = {
        {"OpenGL ES", "[graphics]\nrenderBackend = gl\n", softwareDriver, nullptr, {0, 0, 0}},
        // The sprite batch draws the pools: the same frame as OpenGL ES.
        {"Vulkan", "[graphics]\nrenderBackend = vulkan\n", softwareDriver, nullptr, {0, 0, 0}},
        // The window gets the GL context it went without.
        {"Vulkan without a driver", "[graphics]\nrenderBackend = vulkan\n",
            (std::filesystem::temp_directory_path() / "zb-no-icd.json").string(), "[vulkan] backend unavailable, rendering with OpenGL\n",
            {0, 0, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ScopedEnv driver("VK_ICD_FILENAMES", row.vulkanDriver);
        TemporaryDirectory workDirectory;
        workDirectory.writeFile("init.lua", kCountingScript);
        workDirectory.writeFile("config.ini", row.configIni);
        workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
        for (const char* shader : {"sprite.vert.spv", "sprite.frag.spv"})
            workDirectory.writeFile(std::string("data/shaders/vulkan/") + shader, builtVulkanShader(shader));
        std::filesystem::create_directory(workDirectory.path() / "out");
        const std::string program = zembraExecutable().string();

        const ProgramRun run = runProgram(program, {program}, workDirectory.path());

        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        // "init.lua" runs before the main loop, which runs before any count.
        const size_t ran = run.output.find("init.lua ran\n");
        EXPECT_NE(ran, std::string::npos) << run.output;
        EXPECT_GT(run.output.find("running\nfps "), ran) << run.output;
        EXPECT_NE(run.output.find("terminated after 2 seconds\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
        if (row.logged) {
            EXPECT_NE(run.output.find(row.logged), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(run.output.find("staying on the OpenGL path"), std::string::npos) << run.output;
        }

        // The window's frame, upright and opaque: the empty interface over
        // the colour that each frame starts from.
        const std::string bytes = readFileContents(workDirectory.path() / "out" / "screenshot.png");
        const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getSize(), Size(600, 480));
        size_t background = 0;
        for (size_t pixel = 0; pixel < image->getPixelCount(); ++pixel) {
            const uint8_t* rgba = image->getPixelData() + pixel * 4;
            background += rgba[0] == row.background[0] && rgba[1] == row.background[1] && rgba[2] == row.background[2] && rgba[3] == 255;
        }
        EXPECT_EQ(background, image->getPixelCount());
    }
}

// OpenSSL keeps a state for each thread that uses it, which that thread
// frees as it ends. The logic thread is a worker of the thread pool and ends
// only as the pool goes, after main returns: OpenSSL must still be there,
// or that state is lost (the address sanitizer's leak check fails the run).
TEST_F(MainLoop, theLogicThreadsCryptoStateIsFreedAsTheProgramEnds)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", R"(
        g_app.onFps = function()
            io.stdout:write('uuid ', g_crypt.genUUID(), '\n')
            io.stdout:flush()
            g_app.exit()
        end
    )");
    const std::string program = zembraExecutable().string();

    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("uuid "), std::string::npos) << run.output;
}

} // namespace
