// The real program with a screen shader that samples a multi-texture: the
// texture manager loads it from a PNG of the work directory, and the window's
// frame shows its pixels.

#include <framework/graphics/image/image.h>

#include <support/filecontents.h>
#include <support/pngbuilder.h>
#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The screen shows u_Tex1 alone, the first of the files added ("FILES").
constexpr const char* kScreenShaderScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    g_shaders.createFragmentShaderFromCode('tinted', [[
        varying mediump vec2 v_TexCoord;
        uniform sampler2D u_Tex1;
        void main() { gl_FragColor = texture2D(u_Tex1, v_TexCoord); }
    ]], false)
    for _, file in ipairs({FILES}) do
        g_shaders.addMultiTexture('tinted', file)
    end
    g_shaders.setScreenShader('tinted')
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then g_app.doScreenshot('') else g_app.exit() end
    end
    g_app.onTerminate = function() say('terminated') end
)";

constexpr uint8_t kTint[] = {200, 40, 90, 255};

size_t countLines(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

constexpr uint8_t kFirstFrame[] = {10, 200, 30, 255};

// Eight by eight pixels of one colour, unfiltered rows.
Bytes rowsOf(const uint8_t (&color)[4])
{
    Bytes rows;
    for (int row = 0; row < 8; ++row) {
        rows.push_back(0);
        for (int pixel = 0; pixel < 8; ++pixel)
            rows.insert(rows.end(), std::begin(color), std::end(color));
    }
    return rows;
}

// The program over a work directory holding the image as "images/tint.png",
// its shader given the files; its output, and the screenshot of its first second.
struct ScreenShaderRun
{
    ProgramRun run;
    ImagePtr screenshot;
};

ScreenShaderRun runScreenShader(const std::string& files, const Bytes& png)
{
    TemporaryDirectory workDirectory;
    std::string script = kScreenShaderScript;
    script.replace(script.find("FILES"), 5, files);
    workDirectory.writeFile("init.lua", script);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    workDirectory.writeFile("images/tint.png", std::string(png.begin(), png.end()));
    std::filesystem::create_directory(workDirectory.path() / "out");
    const std::string program = zembraExecutable().string();

    ScreenShaderRun result{runProgram(program, {program}, workDirectory.path()), nullptr};
    const std::string bytes = readFileContents(workDirectory.path() / "out" / "screenshot.png");
    result.screenshot = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return result;
}

size_t pixelsOf(const Image& image, const uint8_t (&color)[4])
{
    size_t count = 0;
    for (size_t pixel = 0; pixel < image.getPixelCount(); ++pixel)
        count += std::equal(std::begin(color), std::end(color), image.getPixelData() + pixel * 4);
    return count;
}

// Of the five files added, the missing one is not added, and the last is
// one too many.
TEST(MultiTextures, aScreenShaderShowsItsMultiTextureAndRefusesAFourth)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    std::vector<uint8_t> pixels;
    for (int pixel = 0; pixel < 8 * 8; ++pixel)
        pixels.insert(pixels.end(), std::begin(kTint), std::end(kTint));
    const ScreenShaderRun shown = runScreenShader(
        "'images/tint', 'images/missing.png', 'images/tint.png', 'images/tint.png', 'images/tint.png'", PngBuilder::rgbaImage(8, 8, pixels));

    const ProgramRun& run = shown.run;
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("terminated\n"), std::string::npos) << run.output;
    EXPECT_EQ(countLines(run.output, "ERROR: Unable to load texture '/images/missing.png': "), 1u) << run.output;
    EXPECT_EQ(countLines(run.output, "ERROR: cannot add more multi textures to shader, the max is 3\n"), 1u) << run.output;
    EXPECT_EQ(countLines(run.output, "ERROR"), 2u) << run.output;
    ASSERT_NE(shown.screenshot, nullptr);
    EXPECT_EQ(pixelsOf(*shown.screenshot, kTint), shown.screenshot->getPixelCount());
}

// An animated multi-texture is sampled at the frame it shows: its second
// frame, which follows a first of 10 ms and stays a minute.
TEST(MultiTextures, anAnimatedMultiTextureShowsTheFrameItIsOn)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    PngBuilder animation;
    animation.header(8, 8, 8, 6).animationControl(2, 0);
    animation.frameControl(8, 8, 0, 0, 1, 100, 0, 0).imageData(rowsOf(kFirstFrame));
    animation.frameControl(8, 8, 0, 0, 60, 1, 0, 0).frameData(rowsOf(kTint));
    const ScreenShaderRun shown = runScreenShader("'images/tint.png'", animation.end().bytes());

    EXPECT_EQ(shown.run.exitStatus, 0) << shown.run.output << shown.run.errors;
    EXPECT_EQ(countLines(shown.run.output, "ERROR"), 0u) << shown.run.output;
    ASSERT_NE(shown.screenshot, nullptr);
    EXPECT_EQ(pixelsOf(*shown.screenshot, kTint), shown.screenshot->getPixelCount());
}

} // namespace
