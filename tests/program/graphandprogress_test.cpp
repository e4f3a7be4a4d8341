// The graph and progress widgets through the real program: "init.lua" shows
// a quarter swept clock over a parent of another colour and a graph of three
// samples, runs a timed progress rectangle and a zero-length one, says what
// their callbacks heard and saves the window's picture.

#include <framework/graphics/image/image.h>

#include <support/filecontents.h>
#include <support/program.h>
#include <support/temporarydirectory.h>
#include <support/x11peer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

namespace {

using Rgb = std::tuple<uint8_t, uint8_t, uint8_t>;

// The script's own colours in decimal, '#2040c0' being 32, 64, 192. They are compared exactly, so
// a colour changed here must change in the script too.
constexpr Rgb kParent{32, 64, 192};
constexpr Rgb kCover{192, 32, 32};
constexpr Rgb kLine{32, 192, 32};

// The sweep covers (20, 20) to (83, 83) but for the wedge right of column
// 51 and above row 51. The graph's content is (120, 20) to (220, 70): its
// samples 10, 40, 40 at (120, 70), (170, 20) and (221, 20).
constexpr const char* kScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    local root = g_ui.getRootWidget()

    local parent = UIWidget.create()
    root:addChild(parent)
    parent:setRect({ x = 20, y = 20, width = 64, height = 64 })
    parent:setBackgroundColor('#2040c0')
    local sweep = UIProgressRect.create()
    parent:addChild(sweep)
    sweep:setRect({ x = 20, y = 20, width = 64, height = 64 })
    sweep:setBackgroundColor('#c02020')
    sweep:setProgressStyle(0)
    sweep:setPercent(25)

    local graph = UIGraph.create()
    root:addChild(graph)
    graph:setRect({ x = 120, y = 20, width = 101, height = 51 })
    say('graphs ' .. graph:getGraphsCount() .. ' then ' .. graph:createGraph())
    graph:setLineColor(1, '#20c020')
    for _, value in ipairs({ 10, 40, 40 }) do graph:addValue(1, value, false) end

    local timed = UIProgressRect.create()
    root:addChild(timed)
    timed:setRect({ x = 300, y = 20, width = 32, height = 32 })
    timed:setDuration(300)
    local updates = 0
    function timed:onProgressUpdate(percent, remaining, elapsed)
        updates = updates + 1
        if updates == 1 or remaining == 0 then
            say(string.format('update %d %d %d', percent, remaining, elapsed))
        end
    end
    function timed:onProgressFinish()
        -- The first update and the last at least; the steps between them
        -- depend on how busy the machine is.
        say('finish ' .. tostring(updates >= 2) .. ' ' .. self:getTimeElapsed() .. ' ' .. self:getPercent())
    end
    timed:start()

    local instant = UIProgressRect.create()
    function instant:onProgressUpdate(percent, remaining, elapsed)
        say(string.format('instant %d %d %d', percent, remaining, elapsed))
    end
    function instant:onProgressFinish() say('instant finish') end
    instant:start()
    instant:destroy()

    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then g_app.doScreenshot('') else g_app.exit() end
    end
)";

// The test body fills m_screenshot after the program has ended, and colourAt() reads it from then
// on.
class ProgramGraphAndProgress : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp() also keeps the test body from running, so no program is started
        // without a display.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    }

    // Needs a loaded picture and a point inside it, as neither is checked. Rows follow one another
    // at four bytes a pixel: in a picture 400 wide, (20, 20) begins at byte (20 * 400 + 20) * 4 =
    // 32080. The fourth byte, alpha, is dropped.
    Rgb colourAt(int x, int y) const
    {
        const uint8_t* rgba =
            m_screenshot->getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(m_screenshot->getSize().width) + x) * 4;
        return Rgb(rgba[0], rgba[1], rgba[2]);
    }

    ImagePtr m_screenshot;
};

TEST_F(ProgramGraphAndProgress, ASweptQuarterShowsTheParentAndTheTimerTellsItsScript)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", kScript);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    // The script makes this its write directory, and the screenshot is read back from it below.
    std::filesystem::create_directory(workDirectory.path() / "out");
    const std::string program = zembraExecutable().string();
    const X11ServerLock serverLock;
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // One search string holds all four lines, so they must stand together in this order: the 300
    // ms timer reports its start, then the rectangle without a duration goes straight to 100
    // percent and finishes, though the script destroys it right after start().
    EXPECT_NE(run.output.find("graphs 0 then 1\n"
                              "update 0 300 0\n"
                              "instant 100 0 0\n"
                              "instant finish\n"),
        std::string::npos)
        << run.output;
    // The timer's last step comes a frame or two later.
    EXPECT_NE(run.output.find("update 100 0 300\nfinish true 300 100\n"), std::string::npos) << run.output;

    const std::string bytes = readFileContents(workDirectory.path() / "out" / "screenshot.png");
    m_screenshot = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // colourAt() dereferences the picture, so a null one has to end the test here.
    ASSERT_NE(m_screenshot, nullptr) << run.output << run.errors;
    // Row 50 holds the hand, a pixel off the horizontal.
    for (int y = 20; y <= 83; ++y) {
        for (int x = 20; x <= 83; ++x) {
            if (y == 50)
                continue;
            // A quarter of the turn uncovers columns 51 to 83 of rows 20 to 49: (51, 49) shows the
            // parent, while (50, 49) and (51, 51) are still covered.
            const bool uncovered = x >= 51 && y < 50;
            // An assertion stops at the first wrong pixel; an expectation could report all 63 * 64
            // = 4032 of them.
            ASSERT_EQ(colourAt(x, y), uncovered ? kParent : kCover) << x << ", " << y;
        }
    }
    // The smallest sample, 10, lies on the bottom row and the largest, 40, on the top one.
    EXPECT_EQ(colourAt(120, 70), kLine);
    // The last sample lands one column past the widget's own last, 120 + 101 - 1 = 220.
    EXPECT_EQ(colourAt(221, 20), kLine);
    // Halfway between the second and third samples: both are 40, so the line between them stays on
    // row 20.
    EXPECT_EQ(colourAt(195, 20), kLine);
}

} // namespace
