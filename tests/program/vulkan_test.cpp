// The real program and the machine's Vulkan: the probe that any other
// renderer runs, and the Vulkan renderer that "config.ini" can choose.

#include <framework/graphics/image/image.h>

#include <support/pngbuilder.h>
#include <support/program.h>
#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>
#include <support/vulkandevice.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

namespace {

// Stops as soon as the main loop runs.
constexpr const char* kStopAtOnce = "g_app.onRun = function() g_app.exit() end\n";

// Saves "out/screenshot.png" after a second of frames, then stops.
constexpr const char* kScreenshotThenStop = R"(
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then g_app.doScreenshot('') else g_app.exit() end
    end
)";

// Gives each test a work directory of its own and the steps to fill it, run the program in it and
// read back its screenshot. Files a test needs, such as shaders or images, must be written before
// runWith, which starts the program and returns after its end.
class VulkanProgram : public SoftwareVulkanTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from this function, so without a display the base class is not set up
        // and the test body does not run.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
        SoftwareVulkanTest::SetUp();
    }

    // The configuration chooses the renderer. The default script ends the program once its main
    // loop runs, which is enough for tests that read only the log.
    ProgramRun runWith(const char* configIni, const char* script = kStopAtOnce)
    {
        workDirectory.writeFile("init.lua", script);
        workDirectory.writeFile("config.ini", configIni);
        const std::string program = zembraExecutable().string();
        return runProgram(program, {program}, workDirectory.path());
    }

    // Call it after a run with kScreenshotThenStop. A file that was never written leaves the bytes
    // empty, so the caller checks the image for null before using it.
    ImagePtr screenshot() const
    {
        std::ifstream in(workDirectory.path() / "out" / "screenshot.png", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

    void installShader(const std::string& name) const
    {
        workDirectory.writeFile("data/shaders/vulkan/" + name, builtVulkanShader(name));
    }

    TemporaryDirectory workDirectory;
};

// Rows lie one after another with 4 bytes a pixel. In an image 600 wide, (268, 208) is pixel 208 *
// 600 + 268 = 125068, at byte 500272. Neither coordinate is checked against the size.
std::array<uint8_t, 4> pixelAt(const Image& image, int x, int y)
{
    const uint8_t* rgba = image.getPixelData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

}

TEST_F(VulkanProgram, anotherRendererHasTheProbeLogTheMachinesVulkanAndRunsOn)
{
    const ProgramRun run = runWith("[graphics]\nrenderBackend = gl\n");

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_THAT(run.output, ContainsRegex(R"(\[vulkan\]   \[0\] llvmpipe[^\n]* \(software\), API 1\.)"));
    EXPECT_THAT(run.output, HasSubstr("[vulkan] foundation works - devices detected: 1\n"));
}

// Points the Vulkan loader at a driver file that does not exist. The program must report the
// failed probe, leave out the success line and still exit with 0, since the gl renderer does not
// depend on the probe.
TEST_F(VulkanProgram, aProbeWithoutADriverCostsOneLine)
{
    // Has to outlive runWith, because the program must start while the variable is changed.
    const ScopedEnv missing("VK_ICD_FILENAMES", (workDirectory / "no-such-icd.json").string());

    const ProgramRun run = runWith("[graphics]\nrenderBackend = gl\n");

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_THAT(run.output, HasSubstr("[vulkan] failed to create the probe instance\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("foundation works")));
}

TEST_F(VulkanProgram, withoutTheSpriteShadersTheClientIconIsDrawnInTheMiddleOfEveryFrame)
{
    // The script makes "out" its write directory, so it has to exist before the program starts.
    std::filesystem::create_directory(workDirectory.path() / "out");
    // Only the two rectangle shaders are installed. Leaving out the sprite shaders is what makes
    // the renderer draw the icon.
    installShader("rect.vert.spv");
    installShader("rect.frag.spv");
    // The vector starts as zeros, so setting the first and fourth byte of each pixel gives opaque
    // red.
    std::vector<uint8_t> red(64 * 64 * 4);
    for (size_t pixel = 0; pixel < red.size(); pixel += 4)
        red[pixel] = red[pixel + 3] = 255;
    const Bytes icon = PngBuilder::rgbaImage(64, 64, red);
    workDirectory.writeFile("data/images/clienticon.png", std::string(icon.begin(), icon.end()));

    const ProgramRun run = runWith("[graphics]\nrenderBackend = vulkan\n", kScreenshotThenStop);

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_THAT(run.output, HasSubstr("[vulkan] rectangle ready: texture 64x64 from /data/images/clienticon.png\n"));
    const ImagePtr image = screenshot();
    ASSERT_NE(image, nullptr) << run.output;
    ASSERT_EQ(image->getSize(), Size(600, 480));
    // A 64x64 icon in the middle of 600x480 starts at (600 - 64) / 2 = 268 and (480 - 64) / 2 =
    // 208, and its last pixel is 63 further on. The checks take two opposite corners and the pixel
    // just outside each, so a shift or a stretch by one pixel shows.
    const std::array<uint8_t, 4> iconRed{255, 0, 0, 255};
    const std::array<uint8_t, 4> clear{13, 26, 64, 255};
    // (268, 208)-(331, 271) in the 600x480 window.
    EXPECT_EQ(pixelAt(*image, 268, 208), iconRed);
    EXPECT_EQ(pixelAt(*image, 331, 271), iconRed);
    EXPECT_EQ(pixelAt(*image, 267, 208), clear);
    EXPECT_EQ(pixelAt(*image, 332, 271), clear);
}
