// The real program as the graphical client: a work directory whose
// "init.lua" counts the frames the window shows, takes a screenshot, and
// asks the application to stop.

#include <framework/graphics/image/image.h>

#include <support/program.h>
#include <support/temporarydirectory.h>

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

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    const struct Case
    {
        const char* name;
        const char* configIni;
        const char* logged;
    } cases[] = {
        {"OpenGL ES", "[graphics]\nrenderBackend = gl\n", nullptr},
        // No Vulkan renderer is built: the window gets its GL context back.
        {"Vulkan asked for", "[graphics]\nrenderBackend = vulkan\n", "[vulkan] backend unavailable, rendering with OpenGL\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TemporaryDirectory workDirectory;
        workDirectory.writeFile("init.lua", kCountingScript);
        workDirectory.writeFile("config.ini", row.configIni);
        workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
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
        }

        // The window's frame, upright and opaque: the empty interface over
        // the black that each frame starts from.
        const std::string bytes = readFile(workDirectory.path() / "out" / "screenshot.png");
        const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getSize(), Size(600, 480));
        size_t opaqueBlack = 0;
        for (size_t pixel = 0; pixel < image->getPixelCount(); ++pixel) {
            const uint8_t* rgba = image->getPixelData() + pixel * 4;
            opaqueBlack += rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0 && rgba[3] == 255;
        }
        EXPECT_EQ(opaqueBlack, image->getPixelCount());
    }
}

} // namespace
