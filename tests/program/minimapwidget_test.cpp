// The minimap widget through the real program: a script loads a minimap
// file of one block in four colours, shows it around a camera at zoom 2,
// ties a framed mark to a tile before the first frame, and the window's
// picture shows each colour inside the squares the widget gives for its
// tiles and the mark's frame on the square of its own.

#include <framework/graphics/image/image.h>

#include <support/filecontents.h>
#include <support/program.h>
#include <support/temporarydirectory.h>
#include <support/x11peer.h>
#include <support/zbmmbuilder.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace minimapwidgetprogram {
namespace {

using Rgb = std::tuple<uint8_t, uint8_t, uint8_t>;

constexpr Rgb kMarkColour{255, 255, 0};

struct Quarter
{
    // A palette index and what it shows.
    uint8_t index;
    Rgb colour;
};
// The block at (640, 640, 7) in quarters of 32 x 32 tiles: red, green on
// the right, blue below, and unknown (black) below on the right.
constexpr Quarter kQuarters[] = {{180, {255, 0, 0}}, {30, {0, 255, 0}}, {5, {0, 0, 255}}, {255, {0, 0, 0}}};

std::vector<uint8_t> quarteredBlock()
{
    std::vector<uint8_t> tiles;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Quarter& quarter = kQuarters[(y / 32) * 2 + x / 32];
            tiles.insert(tiles.end(), {1, quarter.index, 10});
        }
    }
    return tiles;
}

// The camera at (671, 671) puts the block's first tile at the widget's
// corner, four pixels a tile; the squares are those of each quarter's
// middle tile, the mark is tied to the first.
constexpr const char* kInitScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    say('load ' .. tostring(g_minimap.loadZbmm('/world.zbmm')))
    local minimap = UIMinimap.create()
    g_ui.getRootWidget():addChild(minimap)
    minimap:setRect({ x = 0, y = 0, width = 256, height = 256 })
    minimap:setColor('#404040')
    minimap:setCameraPosition({ x = 671, y = 671, z = 7 })
    say('zoom ' .. tostring(minimap:setZoom(2)) .. ' ' .. minimap:getScale())
    local mark = UIWidget.create()
    minimap:addChild(mark)
    mark:setBorderWidth(2)
    mark:setBorderColor('#ffff00')
    local tiles = { {x = 656, y = 656, z = 7}, {x = 688, y = 656, z = 7}, {x = 656, y = 688, z = 7}, {x = 688, y = 688, z = 7} }
    minimap:fillPosition(mark, tiles[1])
    local function text(r) return string.format('%d %d %d %d', r.x, r.y, r.width, r.height) end
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds > 1 then g_app.exit() return end
        say('mark ' .. text(mark:getRect()))
        for _, tile in ipairs(tiles) do say('square ' .. text(minimap:getTileRect(tile))) end
        g_app.doScreenshot('')
    end
    g_dispatcher.scheduleEvent(function() say('timed out') g_app.exit() end, 10000)
)";

class ProgramMinimapWidget : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    }
};

TEST_F(ProgramMinimapWidget, TheBlocksColoursAndTheMarkShowOnTheirTilesSquares)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    workDirectory.writeFile("world.zbmm", ZbmmBuilder().block(640, 640, 7, quarteredBlock()).end().text());
    workDirectory.writeFile("init.lua", kInitScript);
    std::filesystem::create_directory(workDirectory.path() / "out");
    const std::string program = zembraExecutable().string();
    const X11ServerLock serverLock;
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    ASSERT_EQ(output.find("timed out"), std::string::npos) << output << run.errors;
    EXPECT_NE(output.find("load true\nzoom true 4\n"), std::string::npos) << output;

    const std::string bytes = readFileContents(workDirectory.path() / "out" / "screenshot.png");
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr) << output;
    const auto colourAt = [&image](int x, int y) {
        const uint8_t* rgba =
            image->getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(image->getSize().width) + static_cast<size_t>(x)) * 4;
        return Rgb(rgba[0], rgba[1], rgba[2]);
    };

    std::istringstream lines(output);
    std::string word;
    const auto readRect = [&lines, &word](const char* label, int& x, int& y, int& width, int& height) {
        while (lines >> word && word != label) {}
        return static_cast<bool>(lines >> x >> y >> width >> height);
    };
    int markX = 0, markY = 0, markWidth = 0, markHeight = 0;
    ASSERT_TRUE(readRect("mark", markX, markY, markWidth, markHeight)) << output;
    for (const Quarter& quarter : kQuarters) {
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(readRect("square", x, y, width, height)) << output;
        SCOPED_TRACE(fmt::format("the square at {}, {} ({} x {})", x, y, width, height));
        // The square of 32 x 4 pixels around the tile's centre, which lies
        // two tiles off its quarter's edges.
        ASSERT_EQ(width, 128);
        ASSERT_EQ(height, 128);
        if (&quarter == &kQuarters[0]) {
            EXPECT_EQ(fmt::format("{} {} {} {}", markX, markY, markWidth, markHeight), fmt::format("{} {} {} {}", x, y, width, height))
                << "the mark covers its tile's square";
            EXPECT_EQ(colourAt(x, y + height / 2), kMarkColour);
            EXPECT_EQ(colourAt(x + width - 1, y + height / 2), kMarkColour);
        }
        for (const auto& [px, py] : {std::pair{x + width / 2, y + height / 2}, {x + 8, y + 8}, {x + width - 9, y + height - 9}})
            EXPECT_EQ(colourAt(px, py), quarter.colour) << px << ", " << py;
    }
}

} // namespace
} // namespace minimapwidgetprogram
