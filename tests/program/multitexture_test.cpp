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

// The screen shows u_Tex1 alone. Of the five files added, the missing one is
// not added, and the last is one too many.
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
    for _, file in ipairs({'images/tint', 'images/missing.png', 'images/tint.png', 'images/tint.png', 'images/tint.png'}) do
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

TEST(MultiTextures, aScreenShaderShowsItsMultiTextureAndRefusesAFourth)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", kScreenShaderScript);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    std::vector<uint8_t> pixels;
    for (int pixel = 0; pixel < 8 * 8; ++pixel)
        pixels.insert(pixels.end(), std::begin(kTint), std::end(kTint));
    const Bytes png = PngBuilder::rgbaImage(8, 8, pixels);
    workDirectory.writeFile("images/tint.png", std::string(png.begin(), png.end()));
    std::filesystem::create_directory(workDirectory.path() / "out");
    const std::string program = zembraExecutable().string();

    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("terminated\n"), std::string::npos) << run.output;
    EXPECT_EQ(countLines(run.output, "ERROR: Unable to load texture '/images/missing.png': "), 1u) << run.output;
    EXPECT_EQ(countLines(run.output, "ERROR: cannot add more multi textures to shader, the max is 3\n"), 1u) << run.output;
    EXPECT_EQ(countLines(run.output, "ERROR"), 2u) << run.output;

    const std::string bytes = readFileContents(workDirectory.path() / "out" / "screenshot.png");
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr);
    size_t tinted = 0;
    for (size_t pixel = 0; pixel < image->getPixelCount(); ++pixel)
        tinted += std::equal(std::begin(kTint), std::end(kTint), image->getPixelData() + pixel * 4);
    EXPECT_EQ(tinted, image->getPixelCount());
}

} // namespace
