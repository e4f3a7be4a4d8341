// g_window and g_mouse as scripts drive them, on the program's own window
// over the X server named by DISPLAY (the tests skip without one).

#include <framework/app/graphicalapplication.h>
#include <framework/ui/mouse.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/window/platformwindow.h>

#include <support/inputrecorder.h>
#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>
#include <support/x11peer.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The global window, opened for each test and closed after it; the test's
// thread is the main thread and the logic thread at once.
class WindowApiTest : public LuaFixture, public VfsFixture
{
protected:
    WindowApiTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        // GoogleTest still calls TearDown after a skip here, which is why m_started is set further
        // down.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X server: DISPLAY is not set";
        // The dispatchers are global and last for the whole run, so they are initialised once and
        // not for each test.
        static std::once_flag dispatchersReady;
        std::call_once(dispatchersReady, [] {
            g_mainThreadDispatcher.init();
            g_dispatcher.init();
        });
        LuaFixture::SetUp();
        m_started = true;
        // Taken only once the test is sure to run, and held until the fixture is destroyed, which
        // is after TearDown has closed the window.
        m_serverLock.emplace();
        ASSERT_TRUE(peer().isOpen());
        // What reaches the window goes where the application sends it, and
        // to the recorder.
        g_window.setOnInputEvent([this](const InputEvent& event) {
            g_app.handleInputEvent(event);
            m_recorder.callback()(event);
        });
        // The callback is in place before the window opens, so events from the opening itself are
        // recorded too.
        g_window.init();
    }

    void TearDown() override
    {
        if (!m_started)
            return;
        g_mouse.terminate();
        g_window.terminate();
        // g_window outlives the test, but its callbacks hold references to the fixture and to
        // locals of the test body, so they are removed here.
        g_window.setOnInputEvent({});
        g_window.setOnClose({});
        // Button releases post work that holds the window.
        g_dispatcher.poll();
        LuaFixture::TearDown();
    }

    // One connection for the whole run, so that the server never resets
    // between tests.
    static X11Peer& peer()
    {
        // Opened at the first call, so a run that skips for want of a display never tries to
        // connect.
        static X11Peer shared;
        return shared;
    }

    // Asked for anew at each use, because the window is opened again for every test and its handle
    // may change.
    static unsigned long nativeWindow() { return g_window.getWindowHandle().window; }

    // Polls the window until the condition holds; false after two seconds.
    static bool pollUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            // Time is brought up to date before the events are handled. The condition is looked at
            // after the poll, so at least one poll runs even if it held from the start.
            g_clock.update();
            g_window.poll();
            if (condition())
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Shown by the script, mapped, focused and first reported.
    void showFocused()
    {
        run("g_window.show()");
        // Waits for both sides: the server has to show the window, and the window has to have read
        // the event that says so.
        ASSERT_TRUE(pollUntil([] { return peer().isViewable(nativeWindow()) && g_window.isVisible(); }));
        // X refuses the focus to a window that is not viewable, so this may not come before the
        // wait above.
        peer().focus(nativeWindow());
        ASSERT_TRUE(pollUntil([] { return g_window.hasFocus(); }));
    }

    void writeImage(std::string_view file, int width, int height) const
    {
        // Four bytes per pixel, all of value 200: a 2 by 1 image takes 8 bytes. The tests look at
        // sizes only, so the colour does not matter.
        const Bytes image = PngBuilder::rgbaImage(width, height, std::vector<uint8_t>(static_cast<size_t>(width * height) * 4, 200));
        writeReal("work/" + std::string(file), std::string(image.begin(), image.end()));
    }

    // Tells TearDown whether there is anything to undo.
    bool m_started = false;
    std::optional<X11ServerLock> m_serverLock;
    InputRecorder m_recorder;
};

TEST_F(WindowApiTest, aScriptTitlesAndSizesTheWindowAndReadsItsGeometryBack)
{
    showFocused();
    run("g_window.setTitle('Zembra from a script')\n"
        "g_window.resize({width = 640, height = 520})");
    // The resize is a request to the server, so the new size appears after some polls. The title
    // was sent earlier on the same connection, and so has arrived as well by then.
    ASSERT_TRUE(pollUntil([] { return g_window.getSize() == Size(640, 520); }));
    EXPECT_EQ(peer().textProperty(nativeWindow(), "WM_NAME"), "Zembra from a script");
    EXPECT_EQ(peer().size(nativeWindow()), Size(640, 520));

    // Reads each measure twice, as a table and through the single getters, and joins them into one
    // line. A display of 1920 by 1080 would give "640 520 640 520 same 1920 1080 1920 1080".
    run("local size, position, display = g_window.getSize(), g_window.getPosition(), g_window.getDisplaySize()\n"
        "geometry = table.concat({size.width, size.height, g_window.getWidth(), g_window.getHeight(),\n"
        "  position.x == g_window.getX() and position.y == g_window.getY() and 'same' or 'differs',\n"
        "  display.width, display.height, g_window.getDisplayWidth(), g_window.getDisplayHeight()}, ' ')");
    const Size display = g_window.getDisplaySize();
    EXPECT_EQ(text("geometry"), fmt::format("640 520 640 520 same {0} {1} {0} {1}", display.width, display.height));
    EXPECT_EQ(text("g_window.isVisible() and g_window.hasFocus()"), "true");
    EXPECT_EQ(text("g_window.getPlatformType()"), g_window.getPlatformType());

    // A missing point is (0, 0).
    run("g_window.move({x = 30, y = 40})");
    EXPECT_TRUE(pollUntil([] { return g_window.getPosition() == Point(30, 40); }));
    // The window stands at (30, 40) now, so reaching (0, 0) proves that this call moved it.
    run("g_window.move()");
    EXPECT_TRUE(pollUntil([] { return g_window.getPosition() == Point(0, 0); }));
}

TEST_F(WindowApiTest, theClipboardAndTheIconComeFromScripts)
{
    run("g_window.setClipboardText('copied by a script')");
    EXPECT_EQ(text("g_window.getClipboardText()"), "copied by a script");

    writeImage("icon.png", 2, 1);
    run("g_window.setIcon('/icon.png')");
    EXPECT_TRUE(pollUntil([] { return peer().cardinalProperty(nativeWindow(), "_NET_WM_ICON").size() == 4u; }))
        << "width, height and two pixels";

    const LogCapture log;
    // A missing file is logged and does not raise an error in the script.
    run("g_window.setIcon('/missing.png')");
    EXPECT_TRUE(log.saw("unable to load icon file /missing.png")) << log.text();
}

// The window's messages are handled on the main thread only, whichever
// thread the script runs on.
TEST_F(WindowApiTest, aPollFromTheLogicThreadRunsOnTheMainThread)
{
    int closes = 0;
    g_window.setOnClose([&closes] { ++closes; });
    showFocused();
    peer().requestClose(nativeWindow());
    // The second thread plays the logic thread. It is joined at once, so the Lua state is used by
    // one thread at a time and the check below sees a finished call.
    std::thread([] { run("g_window.poll()"); }).join();
    EXPECT_EQ(closes, 0) << "nothing handled on the logic thread";

    // The close request may reach the window only after the first poll has been posted, so the
    // loop runs what was posted here on the main thread and posts another poll as long as nothing
    // was closed.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (closes == 0 && std::chrono::steady_clock::now() < deadline) {
        g_mainThreadDispatcher.poll();
        std::this_thread::sleep_for(2ms);
        if (closes == 0)
            std::thread([] { run("g_window.poll()"); }).join();
    }
    // Several polls may have run, but one request must be reported once.
    EXPECT_EQ(closes, 1);
}

// Codes are one byte natively: a script's 256 + n must not reach key or
// button n, and negative codes name nothing either.
TEST_F(WindowApiTest, keyAndButtonCodesOutsideTheirRangeAreNoKeyOrButton)
{
    showFocused();
    // Escape has the code 1 and the left button is 1 too, so the codes below that wrap round to 1
    // would find something pressed.
    peer().pressKey(XK_Escape);
    ASSERT_TRUE(pollUntil([] { return g_window.isKeyPressed(Fw::KeyEscape); }));
    // The press goes to the window under the pointer, so the pointer has to be inside first.
    peer().movePointer(g_window.getPosition() + Point(10, 10));
    peer().pressButton(1);
    ASSERT_TRUE(pollUntil([] { return g_window.isMouseButtonPressed(Fw::MouseLeftButton); }));

    struct Case
    {
        const char* expression;
        const char* expected;
    };
    // Cut to one byte, 257 = 256 + 1 and -255 = -256 + 1 both become 1, which is held down. They
    // must answer false all the same. A number in a string counts as that number, and nil as no
    // key.
    const Case cases[] = {
        {"g_window.isKeyPressed(1)", "true"},
        {"g_window.isKeyPressed('1')", "true"},
        {"g_window.isKeyPressed(257)", "false"},
        {"g_window.isKeyPressed(-255)", "false"},
        {"g_window.isKeyPressed(151)", "false"},
        {"g_window.isKeyPressed(nil)", "false"},
        {"g_window.isMouseButtonPressed(1)", "true"},
        {"g_window.isMouseButtonPressed(0)", "true"},
        {"g_window.isMouseButtonPressed(2)", "false"},
        {"g_window.isMouseButtonPressed(257)", "false"},
        {"g_mouse.isPressed(1)", "true"},
        {"g_mouse.isPressed(0)", "true"},
        {"g_mouse.isPressed(257)", "false"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(text(row.expression), row.expected);
    }
    // Text that is no number raises an error, unlike nil, which just gives false.
    EXPECT_NE(errorOf("g_window.isKeyPressed('a')").find("attempt to cast a 'string' lua value"), std::string::npos);

    peer().releaseButton(1);
    peer().releaseKey(XK_Escape);
    // The key was released after the button, and events arrive in order, so the button's release
    // has been read as well by now.
    ASSERT_TRUE(pollUntil([] { return !g_window.isKeyPressed(Fw::KeyEscape); }));
    // g_mouse learns of the release through posted work, which has to run before it is asked.
    g_dispatcher.poll();
    EXPECT_EQ(text("g_mouse.isPressed(0)"), "false");
}

TEST_F(WindowApiTest, aKeyDelayOutsideTheKeyCodesChangesNoKey)
{
    showFocused();
    // W (87) repeats every 200 ms; 256 + 87 would make it repeat every 1 ms.
    run("g_window.setKeyDelay(87, 200)\n"
        "g_window.setKeyDelay(256 + 87, 1)");
    // Leaves out what was recorded while the window was being shown.
    m_recorder.clear();
    peer().pressKey(XK_w);
    ASSERT_TRUE(pollUntil([] { return g_window.isKeyPressed(Fw::KeyW); }));
    const auto heldUntil = std::chrono::steady_clock::now() + 100ms;
    // The condition is the time itself: this holds the key for 100 ms while the window goes on
    // being polled, as repeats need.
    pollUntil([&] { return std::chrono::steady_clock::now() >= heldUntil; });
    peer().releaseKey(XK_w);
    ASSERT_TRUE(pollUntil([] { return !g_window.isKeyPressed(Fw::KeyW); }));
    // g_window is shared by the tests, so W is not left with the long delay.
    run("g_window.setKeyDelay(87, 30)");

    const auto presses = std::count_if(
        m_recorder.events.begin(), m_recorder.events.end(), [](const InputEvent& event) { return event.type == Fw::KeyPressInputEvent; });
    // 256 + 87 = 343 would become 87 in one byte and set the delay of 1 ms, giving many presses in
    // this time.
    EXPECT_EQ(presses, 1) << "the first press only, no repeat within 100 ms";
}

TEST_F(WindowApiTest, aNamedCursorIsPushedAndPopped)
{
    // The size of 3 by 2 is the mark by which the server's current cursor is recognised further
    // down.
    writeImage("cursors/hand.png", 3, 2);
    run("g_mouse.addCursor('hand', '/cursors/hand.png', {x = 1, y = 1})");
    EXPECT_GE(g_mouse.getCursorId("hand"), 0);
    EXPECT_EQ(text("g_mouse.getCursorId('hand')"), std::to_string(g_mouse.getCursorId("hand")));
    // An unknown name gives -1, whereas ids of loaded cursors start at 0.
    EXPECT_EQ(text("g_mouse.getCursorId('pointer')"), "-1");
    EXPECT_EQ(text("g_mouse.isCursorChanged()"), "false");

    showFocused();
    // The server shows the cursor of the window under the pointer, so the pointer must be inside
    // for the image to change.
    peer().movePointer(g_window.getPosition() + Point(100, 100));
    // A failed push leaves nothing on the stack of cursors, so no pop belongs to it.
    EXPECT_EQ(text("g_mouse.pushCursor('pointer')"), "false");
    EXPECT_EQ(text("g_mouse.isCursorChanged()"), "false");
    EXPECT_EQ(text("g_mouse.pushCursor('hand')"), "true");
    EXPECT_EQ(text("g_mouse.isCursorChanged()"), "true");
    EXPECT_TRUE(pollUntil([] { return peer().cursorImage().size == Size(3, 2); })) << "the server shows the pushed cursor";

    run("g_mouse.popCursor('hand')");
    EXPECT_EQ(text("g_mouse.isCursorChanged()"), "false");
    // The arrow's own size depends on the server, so any size but 3 by 2 counts.
    EXPECT_TRUE(pollUntil([] { return peer().cursorImage().size != Size(3, 2); })) << "and the arrow again once it is popped";

    run("g_mouse.setUseNativeCursor(true)");
    EXPECT_EQ(text("g_mouse.isUsingNativeCursor()"), "true");
    // g_mouse is global, so the switch is put back for the tests that follow.
    run("g_mouse.setUseNativeCursor(false)");
}

}
