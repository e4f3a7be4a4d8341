// HTML documents in the real program: a module's page loaded through
// g_html, its root widget, and an item appended to its list that the
// list's query finds last; untrusted text runs no script.

#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The script imports this before it loads the page.
constexpr const char* kHtmlStubStyles = "UIHTML < UIWidget\n";

// Neither item has an id here, so the x and y that the script prints come from the appended items.
constexpr const char* kHtmlPage = R"(<html>
<ul id="list"><li>a</li><li>b</li></ul>
</html>
)";

// The hook is set only after x is appended, so it watches the second append alone, whose markup
// carries an onclick and a *text attribute. A call of it would print a line starting with "hook ".
constexpr const char* kHtmlDocumentsScript = R"~(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    g_ui.importStyle('/modules/mod/html.zbui')
    local id = g_html.load('mod', 'page.html')
    local list = g_html.getRootWidget(id)
    say('root ' .. list:getId())
    list:append('<li id="x">x</li>')
    function UIWidget:__applyOrBindHtmlAttribute(name) say('hook ' .. name) end
    list:append('<li id="y" onclick="boom()" *text="boom()">y</li>', true)
    local items = list:querySelectorAll('li')
    say('items ' .. #items .. ' third ' .. items[3]:getId() .. ' last ' .. items[#items]:getId())
    g_html.destroy(id)
    say('left ' .. g_ui.getRootWidget():getChildCount())
    g_app.exit()
)~";

TEST(HtmlDocuments, aLoadedPageTakesAppendedItemsThatItsQueriesFind)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", kHtmlDocumentsScript);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    workDirectory.writeFile("modules/mod/html.zbui", kHtmlStubStyles);
    workDirectory.writeFile("modules/mod/page.html", kHtmlPage);
    const std::string program = zembraExecutable().string();

    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(output.find("root list\n"), std::string::npos) << output;
    // Two items of the page and two appended make 4. Lua counts from 1, so items[3] is x and
    // items[4] is y: appended items follow the page's own, in the order they were added.
    EXPECT_NE(output.find("items 4 third x last y\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("hook "), std::string::npos) << "the untrusted item's attributes reach no hook: " << output;
    // The script puts nothing but the page under the root widget, so destroying it has to leave no
    // child.
    EXPECT_NE(output.find("left 0\n"), std::string::npos) << output;
}

}
