// A styled HTML page in the real program: a module's page that links a
// style sheet and has a <style> of its own, loaded through g_html under an
// anchored host. After the first second the script prints where its boxes
// are and saves the frame; the boxes stand where the sheets put them and
// the screenshot shows each one's background there.

#include <framework/graphics/image/image.h>

#include <support/buildpaths.h>
#include <support/filecontents.h>
#include <support/program.h>
#include <support/temporarydirectory.h>
#include <support/x11peer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <tuple>

namespace {

constexpr const char* kPageStubStyles = "UIHTML < UIWidget\n";

// A block stack, a flex row, a two-column table and a positioned frame with
// an absolute box, one under the other.
constexpr const char* kPageSheet = R"(
div { display: block; width: auto; height: auto; }
#stack { width: 180px; padding: 10px; background-color: #2040a0; }
#s1 { height: 20px; background-color: #c03030; }
#s2 { height: 20px; margin-top: 10px; background-color: #30a030; }
#row { display: flex; width: 200px; height: 30px; column-gap: 10px; align-items: flex-start; margin-top: 10px; }
.item { width: 40px; height: 30px; }
#f1 { background-color: #e0c020; }
#f2 { background-color: #a040a0; }
#f3 { background-color: #20a0a0; }
table { display: table; height: auto; }
tr { display: table-row; width: auto; height: auto; }
td { display: table-cell; width: auto; height: auto; }
.cell { display: block; width: 20px; height: 12px; }
)";

// Its own rules come after the linked sheet's, so that they win over the
// sheet's "div" rule: at the top level, after the link (a style element
// inside "html" would go before every top-level element).
constexpr const char* kPageDocument = R"(<link href="page.css">
<style>
#frame { position: relative; width: 200px; height: 60px; margin-top: 10px; background-color: #203040; }
#abs { position: absolute; left: 30px; top: 10px; width: 50px; height: 20px; background-color: #f08020; }
#c1 { background-color: #8080ff; }
#c2 { background-color: #ff80c0; }
</style>
<html>
<div id="page">
  <div id="stack"><div id="s1"></div><div id="s2"></div></div>
  <div id="row"><div id="f1" class="item"></div><div id="f2" class="item"></div><div id="f3" class="item"></div></div>
  <table id="t" width="200" cellpadding="4">
    <tr><td id="c1"><div class="cell"></div></td><td id="c2"><div class="cell"></div></td></tr>
  </table>
  <div id="frame"><div id="abs"></div></div>
</div>
</html>
)";

// What every page script starts with: `say` prints a line, `load` loads the
// module's page under a host of 400 x 300 at the window's top left and
// gives its root widget.
constexpr const char* kPageScriptStart = R"~(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local function load()
        g_ui.importStyle('/modules/page/html.zbui')
        local host = UIWidget.create()
        g_ui.getRootWidget():addChild(host)
        host:setLayout(UIAnchorLayout.create(host))
        host:setRect({ x = 0, y = 0, width = 400, height = 300 })
        return g_html.getRootWidget(g_html.load('page', 'page.html', host))
    end
)~";

constexpr const char* kPageScript = R"~(
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    local page = load()
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then
            for _, selector in ipairs({ '#stack', '#s1', '#s2', '#row', '#f1', '#f2', '#f3', '#t', '#c1', '#c2', '#frame', '#abs' }) do
                local rect = page:querySelector(selector):getRect()
                say(string.format('rect %s %d %d %d %d', selector, rect.x, rect.y, rect.width, rect.height))
            end
            g_app.doScreenshot('')
        else
            g_app.exit()
        end
    end
)~";

struct PageBox
{
    const char* selector;
    int x;
    int y;
    int width;
    int height;
    // 0xRRGGBB; none for a box without a background.
    int colour;
};

// Host at (0, 0), 400 x 300; a box below a sibling starts one pixel under
// its last row plus the margins between them.
// clang-format off
constexpr PageBox kPageBoxes[] = {
    {"#stack", 0, 0, 200, 70, 0x2040a0},   // 180 + 2*10; 10 + 20 + 10 + 20 + 10
    {"#s1", 10, 10, 180, 20, 0xc03030},    // the padding 10; auto width 200 - 2*10
    {"#s2", 10, 40, 180, 20, 0x30a030},    // 29 + 1 + margin 10
    {"#row", 0, 80, 200, 30, -1},          // #stack's last row 69, + 1, + 10
    {"#f1", 0, 80, 40, 30, 0xe0c020},      // flex-start, no padding
    {"#f2", 50, 80, 40, 30, 0xa040a0},     // 40 + gap 10
    {"#f3", 100, 80, 40, 30, 0x20a0a0},    // 90 + 10
    {"#t", 0, 110, 200, 20, -1},           // 109 + 1; one row: the box's 12 + cellpadding 4 + 4
    {"#c1", 0, 110, 100, 20, 0x8080ff},    // the two columns share the table's 200
    {"#c2", 100, 110, 100, 20, 0xff80c0},  // 99 + 1
    {"#frame", 0, 140, 200, 60, 0x203040}, // 129 + 1 + margin 10
    {"#abs", 30, 150, 50, 20, 0xf08020},   // the frame's top left + left 30, top 10
};
// clang-format on

std::string readPageScreenshot(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A work directory whose init.lua runs `script` after the start above, with the module "page" of
// the given element styles, sheet and document.
void writePageWorkDirectory(
    const TemporaryDirectory& workDirectory, const char* script, std::string_view elementStyles, const char* sheet, const char* document)
{
    workDirectory.writeFile("init.lua", std::string(kPageScriptStart) + script);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    workDirectory.writeFile("modules/page/html.zbui", elementStyles);
    workDirectory.writeFile("modules/page/page.css", sheet);
    workDirectory.writeFile("modules/page/page.html", document);
}

TEST(HtmlPage, aStyledPageLaysOutItsBoxesAndShowsThemInTheFrame)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    TemporaryDirectory workDirectory;
    writePageWorkDirectory(workDirectory, kPageScript, kPageStubStyles, kPageSheet, kPageDocument);
    std::filesystem::create_directory(workDirectory.path() / "out");
    const std::string program = zembraExecutable().string();
    const X11ServerLock serverLock;
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.errors.find("ERROR"), std::string::npos) << run.errors;

    const std::string output = withoutVulkanProbeLines(run.output);
    for (const PageBox& box : kPageBoxes) {
        const std::string line = "rect " + std::string(box.selector) + " " + std::to_string(box.x) + " " + std::to_string(box.y) + " " +
            std::to_string(box.width) + " " + std::to_string(box.height) + "\n";
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }

    const std::string bytes = readPageScreenshot(workDirectory.path() / "out" / "screenshot.png");
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr) << run.output;
    const auto colourAt = [&image](int x, int y) {
        const uint8_t* rgba =
            image->getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(image->getSize().width) + static_cast<size_t>(x)) * 4;
        return (rgba[0] << 16) | (rgba[1] << 8) | rgba[2];
    };
    for (const PageBox& box : kPageBoxes) {
        if (box.colour >= 0)
            EXPECT_EQ(colourAt(box.x + box.width / 2, box.y + box.height / 2), box.colour) << box.selector;
    }
    // Just outside the edges: the absolute box's left in its frame, the
    // stack's right and the gap between two flex items on the window.
    EXPECT_EQ(colourAt(29, 160), 0x203040);
    EXPECT_EQ(colourAt(30, 160), 0xf08020);
    EXPECT_EQ(colourAt(200, 35), 0x000000);
    EXPECT_EQ(colourAt(45, 95), 0x000000);
}

// A cell as wide as its text, right-aligned, with the sample's font (whose
// glyphs are spaced): the text stays on one line, as wide as it measures.
constexpr const char* kTextCellSheet = R"(
div { display: block; width: auto; height: auto; }
table { display: table; height: auto; }
tr { display: table-row; width: auto; height: auto; }
td { display: table-cell; width: auto; height: auto; }
td.name { width: 50%; }
td.value { text-align: right; }
)";

constexpr const char* kTextCellDocument = R"(<link href="page.css">
<html>
<div>
<table id="t" width="220" cellpadding="3">
  <tr><td class="name">World</td><td id="value" class="value">Demo</td></tr>
</table>
</div>
</html>
)";

constexpr const char* kTextCellScript = R"~(
    g_fonts.importFont('/data/fonts/demo')
    local page = load()
    g_app.onFps = function()
        local cell = page:querySelector('#value')
        local text = cell:getChildren()[1]
        say(string.format('text %s %d x %d in a cell %d high', text:getText(), text:getWidth(), text:getHeight(), cell:getHeight()))
        g_app.exit()
    end
)~";

TEST(HtmlPage, aRightAlignedTextCellAsWideAsItsTextKeepsItOnOneLine)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    TemporaryDirectory workDirectory;
    // The font is the one of the elements' widgets (the import makes it the
    // default font, not the widgets' one).
    writePageWorkDirectory(workDirectory, kTextCellScript, "UIHTML < UIWidget\n  font: demo\n", kTextCellSheet, kTextCellDocument);
    const std::filesystem::path fonts = std::filesystem::path(sourceDirectory()) / "sample/data/fonts";
    for (const char* file : {"demo.zbfont", "demo.png"})
        workDirectory.writeFile(std::string("data/fonts/") + file, readFileContents(fonts / file));
    const std::string program = zembraExecutable().string();
    const X11ServerLock serverLock;
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // The font's "Demo" measures 23 with its spacings, one line of 11 high;
    // the cell adds its padding of 3 above and below.
    EXPECT_NE(run.output.find("text Demo 23 x 11 in a cell 17 high\n"), std::string::npos) << run.output;
}

} // namespace
