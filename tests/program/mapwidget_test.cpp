// The real program's map widget: a script makes the game map panel in a
// coloured root, reads a few of its values, and the window's screenshot
// shows its black frame, the hole cut where the map goes, and the root's
// colour in the strips beside the kept aspect ratio.

#include <framework/graphics/image/image.h>

#include <support/filecontents.h>
#include <support/program.h>
#include <support/temporarydirectory.h>
#include <support/x11peer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

namespace mapwidgetprogram {
namespace {

// 600 x 354 at the root's corner: the map rectangle of 15 x 11 tiles is
// 480 x 352 from (60, 1), its frame one pixel around it.
constexpr const char* kScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    local root = g_ui.getRootWidget()
    root:setBackgroundColor('#3050a0')
    local map = UIMap.create()
    map:setId('gameMapPanel')
    root:addChild(map)
    map:setRect({ x = 0, y = 0, width = 600, height = 354 })
    local visible = map:getVisibleDimension()
    say('zoom ' .. map:getZoom() .. ' visible ' .. visible.width .. 'x' .. visible.height ..
        ' kept ' .. tostring(map:isKeepAspectRatioEnabled()) .. ' in ' .. map:getMaxZoomIn() .. ' out ' .. map:getMaxZoomOut())
    say('zoomed in ' .. tostring(map:zoomIn()) .. ' to ' .. map:getZoom())
    map:setZoom(11)
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then g_app.doScreenshot('') else g_app.exit() end
    end
)";

// The skip sits in SetUp because googletest does not run a test's body once SetUp has skipped, so
// a machine without a display reports a skip and no program is started.
class ProgramMapWidget : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    }
};

// Two kinds of evidence come from one run: the lines the script prints give the widget's values,
// and the screenshot gives what was drawn.
TEST_F(ProgramMapWidget, theGameMapPanelShowsItsFrameAndLeavesTheStripsBesideItToTheInterface)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", kScript);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    // The script makes this its write directory, and the screenshot is read back from it once the
    // program has ended.
    std::filesystem::create_directory(workDirectory.path() / "out");
    const std::string program = zembraExecutable().string();
    const X11ServerLock serverLock;
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // These values are read before the script zooms in. The zoom is the number of rows shown, so
    // 11 goes with 15x11 tiles, and one step in takes it to 9. The script then sets 11 again, so
    // the picture has tiles of 480 / 15 = 32 pixels.
    EXPECT_NE(run.output.find("zoom 11 visible 15x11 kept true in 3 out 513"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("zoomed in true to 9"), std::string::npos) << run.output;

    const std::string bytes = readFileContents(workDirectory.path() / "out" / "screenshot.png");
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Stops the test here, since colourAt reads through the image.
    ASSERT_NE(image, nullptr) << run.output;
    const auto colourAt = [&image](int x, int y) {
        // Rows follow one another at four bytes a pixel: in a picture 800 wide, (59, 100) starts
        // at byte (100 * 800 + 59) * 4 = 320236. Nothing checks the range, so the probes need a
        // picture of at least 581 x 401.
        const uint8_t* rgba = image->getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(image->getSize().width) + static_cast<size_t>(x)) * 4;
        return std::tuple(rgba[0], rgba[1], rgba[2]);
    };
    using Rgb = std::tuple<uint8_t, uint8_t, uint8_t>;
    const Rgb black{0, 0, 0};
    const Rgb rootColour{0x30, 0x50, 0xa0};
    struct Probe
    {
        const char* what;
        int x;
        int y;
        Rgb colour;
    };
    // The frame lies just outside the map: 60 - 1 = 59 and 60 + 480 = 540 across, 1 - 1 = 0 and 1
    // + 352 = 353 down. That leaves strips of 59 pixels, columns 0 to 58 and 541 to 599.
    const Probe frame[] = {
        {"the frame's left side", 59, 100, black},
        {"the frame's right side", 540, 100, black},
        {"the frame's top", 300, 0, black},
        {"the frame's bottom", 300, 353, black},
        {"the strip on the left", 20, 100, rootColour},
        {"the strip on the right", 580, 100, rootColour},
        {"below the widget", 300, 400, rootColour},
    };
    for (const Probe& probe : frame) {
        SCOPED_TRACE(probe.what);
        EXPECT_EQ(colourAt(probe.x, probe.y), probe.colour);
    }
    // Only a difference from the root's colour is asked for inside the map, as the script loads
    // nothing to draw there.
    EXPECT_NE(colourAt(300, 150), rootColour) << "the root is cut away where the map shows";
}

} // namespace
} // namespace mapwidgetprogram
