// The interface's Lua API in the real program: the tables scripts see, the
// binding conversions, and a QR-code widget shown in the window.

#include <framework/graphics/image/image.h>

#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Counts the functions of the tables, checks the byte widths, shows a QR
// code of 23 modules (border 1) at 4 pixels a module, and saves the frame.
constexpr const char* kWidgetsScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    local function functions(table)
        local count = 0
        for _, value in pairs(table) do if type(value) == 'function' then count = count + 1 end end
        return count
    end
    say('g_ui ' .. functions(g_ui) .. ' UIWidget ' .. functions(UIWidget) .. ' UITextEdit ' .. functions(UITextEdit) ..
        ' UIQrCode ' .. functions(UIQrCode))
    local root = g_ui.getRootWidget()
    local box = UIVerticalLayout.create(root)
    box:setSpacing(200)
    local grid = UIGridLayout.create(root)
    grid:setNumLines(70000)
    local parent = UIWidget.create(1, 2)
    for i = 1, 3 do parent:addChild(UIWidget.create()) end
    local last = parent:getLastChild()
    parent:removeChildByIndex(-1)
    say('class ' .. parent:getClassName() .. ' children ' .. parent:getChildCount() .. ' last removed ' .. tostring(last:getParent() == nil))
    -- A widget holds its parent: a tree outside the root is destroyed by hand.
    parent:destroy()
    last:destroy()
    local code = UIQrCode.create()
    root:addChild(code)
    code:setRect({ x = 20, y = 20, width = 92, height = 92 })
    code:setCode('zembra', 1)
    say('code ' .. code:getCode() .. ' ' .. code:getImageTextureWidth())
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then
            g_app.doScreenshot('')
        elseif seconds >= 2 then
            g_app.exit()
        end
    end
)";

// Reads in binary so that the PNG bytes arrive unchanged. A missing file gives an empty string,
// and the test then stops at its check for a null image.
std::string readWidgetsFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Covers the script's printed answers first and the saved frame second. A failed exit status stops
// the test at once, as the later checks would only repeat that failure.
TEST(WidgetsApi, scriptsSeeTheWidgetTablesAndAQrCodeShowsAtItsRect)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", kWidgetsScript);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    // The script sets this directory as its write directory before it asks for the screenshot, so
    // it is made before the run.
    std::filesystem::create_directory(workDirectory.path() / "out");
    const std::string program = zembraExecutable().string();

    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // These are exact counts of the functions each table holds. Binding a new function or dropping
    // one changes them, and the numbers here must change with it.
    EXPECT_NE(run.output.find("g_ui 17 UIWidget 349 UITextEdit 47 UIQrCode 5"), std::string::npos) << run.output;
    // Three children are added and index -1 takes off the last, leaving 2, and the removed one no
    // longer has a parent. The line is printed after setSpacing(200) and setNumLines(70000), so it
    // also shows that neither call stopped the script.
    EXPECT_NE(run.output.find("class UIWidget children 2 last removed true"), std::string::npos) << run.output;
    // The texture has one pixel a module: 21 modules of code and 1 of border on each side make 23.
    // At 4 pixels a module that fills the widget's 92.
    EXPECT_NE(run.output.find("code zembra 23"), std::string::npos) << run.output;

    // Module centres of the finder pattern at the top left, 4 pixels a
    // module after one light module of border: light, dark, light, dark.
    const std::string bytes = readWidgetsFile(workDirectory.path() / "out" / "screenshot.png");
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr);
    // The mean of the three colour bytes, from 0 to 255; alpha is left out. The limits of 50 and
    // 200 used below leave room for small differences in drawing.
    const auto grey = [&image](int x, int y) {
        const uint8_t* rgba = image->getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(image->getSize().width) + static_cast<size_t>(x)) * 4;
        return (static_cast<int>(rgba[0]) + rgba[1] + rgba[2]) / 3;
    };
    // The widget starts at 20, so the centre of module n is at 20 + 4n + 2: 22 is the border, 26
    // the dark ring, 30 the light ring and 34 the dark core.
    EXPECT_GT(grey(22, 22), 200);
    EXPECT_LT(grey(26, 26), 50);
    EXPECT_GT(grey(30, 30), 200);
    EXPECT_LT(grey(34, 34), 50);
    // 106 is the centre of module 21, the last dark column of the finder pattern at the top right,
    // and 110 that of module 22, the border. Together they show that the code ends where the
    // rectangle does.
    EXPECT_LT(grey(106, 26), 50);
    EXPECT_GT(grey(110, 26), 200);
}

}
