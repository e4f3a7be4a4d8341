// The bundled sample work directory is what the README's run command starts.

#include <support/buildpaths.h>
#include <support/filecontents.h>
#include <support/program.h>
#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>

#include <framework/graphics/image/image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

TEST(SampleWorkDirectory, LoadsItsModuleKeepsItsSettingsAndStopsItselfCleanly)
{
    TemporaryDirectory userData;
    ScopedEnv dataHome("XDG_DATA_HOME", userData.path().string());
    const std::filesystem::path sample = std::filesystem::path(sourceDirectory()) / "sample";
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

        // It tells where the screenshot of its first second is, a PNG of the window.
        constexpr std::string_view kScreenshotLine = "Screenshot of the first second: ";
        const size_t line = run.output.find(kScreenshotLine);
        ASSERT_NE(line, std::string::npos) << run.output;
        const size_t pathStart = line + kScreenshotLine.size();
        const std::filesystem::path screenshot = run.output.substr(pathStart, run.output.find('\n', pathStart) - pathStart);
        EXPECT_EQ(screenshot.parent_path(), userData.path() / "zmbDravelin" / "sample");
        std::ifstream in(screenshot, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_NE(image, nullptr) << screenshot;
        EXPECT_EQ(image->getSize(), Size(600, 480));
    }
    // What it writes stays in the user's data folder, never in the sample.
    EXPECT_FALSE(std::filesystem::exists(sample / "settings.zbml"));
}

// The sample's assets are made by its own generator; what the repository
// holds must be what the generator makes, or a change to one of them was
// not carried over to the other.
TEST(SampleAssets, TheCommittedFilesAreWhatAFreshRunOfTheGeneratorMakes)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    const std::filesystem::path sample = std::filesystem::path(sourceDirectory()) / "sample";
    TemporaryDirectory copy;
    std::filesystem::copy(sample, copy.path(), std::filesystem::copy_options::recursive);
    const char* const generated[] = {"data/things/demo.dat", "data/things/demo.spr", "data/fonts/demo.png", "data/fonts/demo.zbfont"};
    for (const char* file : generated)
        std::filesystem::remove(copy / file);

    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program, "--make-assets"}, copy.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    for (const char* file : generated) {
        SCOPED_TRACE(file);
        const std::string made = readFileContents(copy / file);
        EXPECT_FALSE(made.empty());
        EXPECT_TRUE(made == readFileContents(sample / file)) << "regenerate with: cd sample && zembra --make-assets";
    }
}
