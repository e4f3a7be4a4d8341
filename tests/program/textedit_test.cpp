// The real program's text editor: keys typed through the X server reach
// the focused editor, which edits its text and tells its script.

#include <support/program.h>
#include <support/temporarydirectory.h>
#include <support/x11peer.h>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

// The position is printed from the first onFps call, not while "init.lua" runs, and the line
// closes with " end" so that whoever waits for that word has both numbers complete. The text "ac"
// ends the program; without it the thirteenth onFps call prints "no keys came" and exits, so lost
// keys do not leave the program waiting.
constexpr const char* kTypingScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local edit = UITextEdit.create()
    g_ui.getRootWidget():addChild(edit)
    edit:setRect({ x = 10, y = 10, width = 200, height = 20 })
    edit:focus()
    edit.onTextChange = function(self, text, old)
        say('text ' .. text)
        if text == 'ac' then g_app.exit() end
    end
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then
            local position = g_window.getPosition()
            say('window at ' .. position.x .. ' ' .. position.y .. ' end')
        elseif seconds > 12 then
            say('no keys came')
            g_app.exit()
        end
    end
)";

TEST(ProgramTextEdit, typedKeysEditTheFocusedEditorsText)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", kTypingScript);
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    const std::string program = zembraExecutable().string();

    // Locals are destroyed in reverse order, so this lock, taken before the program starts, is let
    // go only after `peer` and `running` are gone.
    const X11ServerLock serverLock;
    RunningProgram running(program, {program}, workDirectory.path());
    ASSERT_TRUE(running.waitForOutput(" end"));
    X11Peer peer;
    ASSERT_TRUE(peer.isOpen());
    const std::string& output = running.outputSoFar();
    // The 10 is the length of "window at ": from "window at 5 7 end" the stream gets "5 7 end" and
    // yields x = 5 and y = 7.
    std::istringstream place(output.substr(output.find("window at ") + 10));
    Point window;
    place >> window.x >> window.y;

    // Without a window manager the keyboard follows the pointer, which must
    // find our window on top of any other test's.
    const unsigned long programWindow = peer.windowOfProcess(running.pid());
    ASSERT_NE(programWindow, 0u);
    peer.raise(programWindow);
    peer.focus(programWindow);
    peer.movePointer({window.x + 50, window.y + 50});
    // Each press changes the text once: "a", "ab", "a" again after the backspace, then "ac", on
    // which the script exits. The order matters, because the script knows only that last text as
    // its end.
    for (const unsigned long keySym : {XK_a, XK_b, XK_BackSpace, XK_c}) {
        peer.pressKey(keySym);
        peer.releaseKey(keySym);
    }
    const ProgramRun run = running.finish();
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("text a\ntext ab\ntext a\ntext ac\n"), std::string::npos) << run.output;
}

}
