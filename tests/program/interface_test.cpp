// The real program's interface: a widget drawn with its debug box, shown
// in the window's screenshot, and a click sent through the X server that
// reaches the widget's script.

#include <framework/graphics/image/image.h>

#include <support/program.h>
#include <support/temporarydirectory.h>
#include <support/x11peer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

namespace {

// A button at (100, 80) of 60 x 40 with debug boxes on; the first second's
// frame is saved and the window's place told, then clicks are awaited.
constexpr const char* kScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    local root = g_ui.getRootWidget()
    say('root ' .. root:getId() .. ' ' .. root:getWidth() .. 'x' .. root:getHeight())
    local button = UIWidget.create()
    button:setId('button')
    root:addChild(button)
    button:setRect({ x = 100, y = 80, width = 60, height = 40 })
    g_ui.setDebugBoxesDrawing(true)
    local clicks = 0
    button.onClick = function() clicks = clicks + 1 say('clicked ' .. clicks) end
    button.onDoubleClick = function() say('double clicked') if clicks >= 1 then g_app.exit() end return true end
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then
            g_app.doScreenshot('')
        elseif seconds == 2 then
            local position = g_window.getPosition()
            say('window at ' .. position.x .. ' ' .. position.y .. ' end')
        elseif seconds > 12 then
            say('no clicks came')
            g_app.exit()
        end
    end
)";

// A file that cannot be opened gives an empty string and no error, so callers have to check the
// image they decode from it.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows follow each other without padding, 4 bytes a pixel: in a frame 600 wide, (100, 80) starts
// at byte (80 * 600 + 100) * 4 = 192400. Nothing checks the range, so x and y must lie inside the
// image, and the pointer is good only while the image lives.
const uint8_t* pixelBytesAt(const Image& image, int x, int y)
{
    return image.getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(image.getSize().width) + static_cast<size_t>(x)) * 4;
}

class Interface : public testing::Test
{
protected:
    // A skip in SetUp keeps the test's body from running, so the bodies can count on DISPLAY being
    // set.
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    }
};

// The program has to be alive while the clicks are sent, so it runs beside the test and is
// collected with finish(). The script saves its screenshot in the first second and tells the
// window's place in the next; the double click then ends it.
TEST_F(Interface, drawsDebugBoxesAndDeliversPointerClicksToTheWidgetUnderThePointer)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", kScript);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    // The script makes this its write directory without creating it, and the screenshot is read
    // back from here.
    std::filesystem::create_directory(workDirectory.path() / "out");
    const std::string program = zembraExecutable().string();

    // No other test's window may cover ours or take the pointer meanwhile.
    const X11ServerLock serverLock;
    RunningProgram running(program, {program}, workDirectory.path());
    // " end" closes the line with the window's place, so once it is there both numbers have
    // arrived whole.
    ASSERT_TRUE(running.waitForOutput(" end"));
    X11Peer peer;
    ASSERT_TRUE(peer.isOpen());
    const std::string& output = running.outputSoFar();
    // 10 is the length of "window at ", so the stream starts at the x coordinate.
    std::istringstream place(output.substr(output.find("window at ") + 10));
    Point window;
    place >> window.x >> window.y;

    const unsigned long programWindow = peer.windowOfProcess(running.pid());
    ASSERT_NE(programWindow, 0u);
    peer.raise(programWindow);

    // The button's middle, 100 + 60 / 2 and 80 + 40 / 2, moved by the window's own place on the
    // screen.
    const Point centre(window.x + 130, window.y + 100);
    peer.movePointer(centre);
    peer.pressButton(1);
    peer.releaseButton(1);
    // Waiting here keeps the two clicks apart, so that the next check sees what one click alone
    // has caused.
    ASSERT_TRUE(running.waitForOutput("clicked 1")) << running.outputSoFar();
    EXPECT_EQ(running.outputSoFar().find("double clicked"), std::string::npos);
    peer.pressButton(1);
    peer.releaseButton(1);
    // The second click ends the program through onDoubleClick. If it is not taken as a double
    // click, the script gives up after its twelfth second and the "double clicked" check below
    // fails.
    const ProgramRun run = running.finish();
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("root root 600x480"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("double clicked"), std::string::npos) << run.output;

    // The button's box: one green pixel wide along its rectangle.
    const std::string bytes = readFile(workDirectory.path() / "out" / "screenshot.png");
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr);
    const auto isGreen = [&image](int x, int y) {
        const uint8_t* rgba = pixelBytesAt(*image, x, y);
        return rgba[0] == 0 && rgba[1] == 255 && rgba[2] == 0;
    };
    // The box lies on the rectangle's own outermost pixels: the last column is 100 + 60 - 1 = 159
    // and the last row 80 + 40 - 1 = 119. The middle (130, 100) and the pixel diagonally outside
    // the corner, (99, 79), must stay clear.
    EXPECT_TRUE(isGreen(100, 80));
    EXPECT_TRUE(isGreen(159, 119));
    EXPECT_TRUE(isGreen(130, 80));
    EXPECT_FALSE(isGreen(130, 100));
    EXPECT_FALSE(isGreen(99, 79));
}

// A widget styled by a script: red inside a white frame of 2 pixels, at
// (40, 30) and 50 x 20.
constexpr const char* kStyledScript = R"(
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    local box = UIWidget.create()
    g_ui.getRootWidget():addChild(box)
    box:mergeStyle({ ['background-color'] = '#ff0000', border = '2 white', size = '50 20' })
    box:setPosition({ x = 40, y = 30 })
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then g_app.doScreenshot('') else g_app.exit() end
    end
)";

TEST_F(Interface, showsAStyledWidgetsBackgroundInsideItsBorder)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", kStyledScript);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    std::filesystem::create_directory(workDirectory.path() / "out");
    const std::string program = zembraExecutable().string();
    const X11ServerLock serverLock;
    // No input is needed here, so this waits for the script to exit by itself, one second after
    // the screenshot.
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;

    const std::string bytes = readFile(workDirectory.path() / "out" / "screenshot.png");
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr) << run.output;
    // Leaves out alpha; a tuple lets one comparison cover all three channels.
    const auto colourAt = [&image](int x, int y) {
        const uint8_t* rgba = pixelBytesAt(*image, x, y);
        return std::tuple(rgba[0], rgba[1], rgba[2]);
    };
    using Rgb = std::tuple<uint8_t, uint8_t, uint8_t>;
    const Rgb white{255, 255, 255};
    const Rgb red{255, 0, 0};
    const Rgb black{0, 0, 0};
    // The size of 50 x 20 includes the border: its last pixel is (40 + 50 - 1, 30 + 20 - 1) = (89,
    // 49).
    EXPECT_EQ(colourAt(40, 30), white);
    EXPECT_EQ(colourAt(41, 31), white);
    EXPECT_EQ(colourAt(89, 49), white);
    // The border takes 2 pixels on each side, so red runs from (40 + 2, 30 + 2) to (89 - 2, 49 -
    // 2).
    EXPECT_EQ(colourAt(42, 32), red);
    EXPECT_EQ(colourAt(87, 47), red);
    // One pixel left of the box, and the first one diagonally past its far corner, show the empty
    // frame.
    EXPECT_EQ(colourAt(39, 30), black);
    EXPECT_EQ(colourAt(90, 50), black);
}

} // namespace
