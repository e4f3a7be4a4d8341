/*
 * Drives the X11 window against a real X server and checks both sides of it: what `window`
 * reports, and what `peer` reads back from the server or sends as input. Requests are answered by
 * events that arrive later, so a test makes its request and then polls until the expected state
 * shows. Where the window changes its own record at once, the check comes before any polling. The
 * input tests first show and focus the window and empty `recorder`, then compare the recorded
 * descriptions in their order.
 */
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/window/x11window.h>

#include <support/logcapture.h>
#include <support/x11windowfixture.h>

#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class X11WindowTest : public X11WindowFixture
{};

TEST_F(X11WindowTest, opensHiddenAndCentredOnTheDisplay)
{
    window.init();
    const unsigned long native = nativeWindow();
    ASSERT_NE(native, 0u);

    const Size display = window.getDisplaySize();
    // Half of what the window leaves free on each side: on a 1280x1024 display that is (340, 272).
    // An odd remainder loses its half pixel in the integer division.
    const Point centred{(display.width - 600) / 2, (display.height - 480) / 2};
    EXPECT_FALSE(peer.isViewable(native));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.getPosition(), centred);
    EXPECT_EQ(peer.rootPosition(native), centred);
    EXPECT_EQ(peer.size(native), Size(600, 480));
    EXPECT_EQ(peer.windowClass(native), X11Window::kWindowClass);
    EXPECT_TRUE(window.hasGLContext());
}

TEST_F(X11WindowTest, showingReportsTheSizeAndHidingUnmaps)
{
    openShown();
    // Showing must report the size exactly once, even though it still is the size the window was
    // created with.
    EXPECT_EQ(resizes, (std::vector<Size>{{600, 480}}));
    EXPECT_TRUE(window.isVisible());

    window.hide();
    EXPECT_FALSE(window.isVisible());
    // The window's own flag turns before the server has unmapped anything, so only the server's
    // side needs polling.
    EXPECT_TRUE(pollUntil([this] { return !peer.isViewable(nativeWindow()); }));
    // Asked again because the polling has handled the server's events by now, and none of them may
    // turn the flag back.
    EXPECT_FALSE(window.isVisible());
}

TEST_F(X11WindowTest, resizesOnlyWithinItsMinimumSize)
{
    openShown();
    // Drops the size reported by showing, so that the list below holds only what the two requests
    // cause.
    resizes.clear();
    // One pixel too narrow refuses the whole request, though the height would do. If the width
    // were raised to 600 instead, a 600x800 entry could turn up in `resizes`.
    window.resize({599, 800});
    window.resize({800, 600});
    ASSERT_TRUE(pollUntil([this] { return window.getSize() == Size(800, 600); }));
    EXPECT_EQ(resizes, (std::vector<Size>{{800, 600}}));
    EXPECT_EQ(peer.size(nativeWindow()), Size(800, 600));
}

TEST_F(X11WindowTest, aResizeFromAnotherThreadWaitsForTheMainThread)
{
    openShown();
    // The thread is joined before any polling, so the request has been made in full and only its
    // execution is outstanding.
    std::thread([this] { window.resize({700, 500}); }).join();
    // Polling the window handles its events but does not run the dispatcher, so the size must not
    // move however long this lasts.
    pollFor(50ms);
    EXPECT_EQ(window.getSize(), Size(600, 480));

    // Runs the postponed request on this thread. The new size still has to come back from the
    // server, hence the polling after it.
    g_mainThreadDispatcher.poll();
    EXPECT_TRUE(pollUntil([this] { return window.getSize() == Size(700, 500); }));
}

TEST_F(X11WindowTest, movesWhereAsked)
{
    window.init();
    window.move({100, 50});
    // The window is never shown here: a move must work on a hidden window too.
    EXPECT_TRUE(pollUntil([this] { return window.getPosition() == Point(100, 50); }));
    EXPECT_EQ(peer.rootPosition(nativeWindow()), Point(100, 50));
}

// Reads the bottom-left pixel of what the current GL context drew.
std::array<int, 4> clearAndReadBack(float red, float green, float blue)
{
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // If the read fails, the zeros stay and cannot pass for a result, as the callers expect an
    // alpha of 255.
    unsigned char pixel[4] = {};
    // Must come before the buffers are swapped, since the content of the back buffer is undefined
    // afterwards.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Widened to int so that the values compare with plain numbers and are printed as numbers when
    // a test fails.
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

TEST_F(X11WindowTest, clearsToAColourThatReadsBackAndSwaps)
{
    window.init();
    ASSERT_TRUE(window.hasGLContext());
    // The twelve characters end after "3.", so each minor version of OpenGL ES 3 passes.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(glGetString(GL_VERSION))).substr(0, 12), "OpenGL ES 3.");
    // Only full or empty channels are used, because they read back as exactly 255 or 0 without any
    // rounding.
    EXPECT_EQ(clearAndReadBack(1.0f, 0.0f, 1.0f), (std::array<int, 4>{255, 0, 255, 255}));
    window.swapBuffers();
    // OpenGL keeps an error until it is fetched, so this also covers the clear and the read above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(X11WindowTest, theVulkanRendererGetsNoContextUntilOneIsAskedFor)
{
    // Has to be set before init(), which is where the choice between creating and skipping the
    // context is made.
    window.setRenderBackendSource([] { return std::string("vulkan"); });
    const LogCapture log;
    window.init();
    EXPECT_TRUE(log.saw("renderBackend=vulkan: skipping OpenGL context creation"));
    EXPECT_FALSE(window.hasGLContext());
    // There is no context to swap yet: the call must simply return, and the test only needs to get
    // past it.
    window.swapBuffers();

    // Creates the context for a window that already exists. The pixel read below proves that it is
    // current as well.
    window.ensureGLContext();
    ASSERT_TRUE(window.hasGLContext());
    EXPECT_EQ(clearAndReadBack(0.0f, 1.0f, 0.0f), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(X11WindowTest, closesOnTheWindowManagersRequest)
{
    window.init();
    peer.requestClose(nativeWindow());
    EXPECT_TRUE(pollUntil([this] { return closes == 1; }));
    EXPECT_NE(nativeWindow(), 0u) << "the window is only asked to close";
}

TEST_F(X11WindowTest, maximizingWhileHiddenOpensTheWindowMaximized)
{
    window.init();
    window.maximize();
    EXPECT_TRUE(window.isMaximized());
    // While hidden, only the window's flag changes. The server's state property stays empty until
    // the window is shown.
    EXPECT_TRUE(peer.windowState(nativeWindow()).empty());

    window.show();
    ASSERT_TRUE(pollUntil([this] { return peer.isViewable(nativeWindow()); }));
    const Strings state = peer.windowState(nativeWindow());
    // X11 window managers know maximizing as two separate states, one for each direction, so both
    // have to be there.
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_VERT"), state.end());
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_HORZ"), state.end());
    pollFor(20ms);
    // No window manager answers on a virtual server: the flag stays as asked.
    EXPECT_TRUE(window.isMaximized());
}

// ---- real input through XTest ----

class X11WindowInput : public X11WindowTest
{
protected:
    void SetUp() override
    {
        X11WindowTest::SetUp();
        // A skip in the base SetUp() returns only from that function, so without this check the
        // code below would run without a usable window.
        if (IsSkipped())
            return;
        openShown();
        peer.focus(nativeWindow());
        // The server sends keys to the focused window, so a key pressed before the focus has
        // arrived could be lost.
        ASSERT_TRUE(pollUntil([this] { return window.hasFocus(); }));
        recorder.clear();
    }

    // Presses and releases a key, and polls until the release arrived.
    void type(unsigned long keySym)
    {
        peer.pressKey(keySym);
        peer.releaseKey(keySym);
        // Counted after the key was sent but before polling, as events are recorded only while
        // polling. Without the count, the key-up left by an earlier type() would end the wait at
        // once. A timeout is not reported here: the caller's comparison fails instead.
        const size_t before = recorder.descriptions.size();
        pollUntil([this, before] { return recorder.descriptions.size() > before && recorder.events.back().type == Fw::KeyUpInputEvent; });
    }
};

TEST_F(X11WindowInput, aTypedKeyReachesTheProgramAsItsEvents)
{
    type(XK_a);
    EXPECT_EQ(recorder.descriptions, (Strings{"down 65", "press 65 0", "text a", "up 65"}));

    recorder.clear();
    // Shift leaves no entry of its own in the list below. It changes the text to "A", while the
    // key code stays 65.
    peer.pressKey(XK_Shift_L);
    type(XK_a);
    peer.releaseKey(XK_Shift_L);
    // type() stops at the release of the letter, so the release of Shift still has to be fetched
    // before the modifiers are checked.
    pollFor(20ms);
    EXPECT_EQ(recorder.descriptions, (Strings{"down 65", "press 65 0", "text A", "up 65"}));
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front().keyboardModifiers, Fw::KeyboardShiftModifier);
    EXPECT_EQ(window.getKeyboardModifiers(), Fw::KeyboardNoModifier);
}

TEST_F(X11WindowInput, keysWithoutTextAndTheKeypadGiveTheirCodes)
{
    type(XK_Delete);
    type(XK_F6);
    // Num Lock is off on a fresh server: the keypad navigates.
    type(XK_KP_8);
    // None of the three keys gives a "text" entry, and the keypad key arrives under a code of its
    // own, 149.
    EXPECT_EQ(recorder.descriptions,
        (Strings{"down 7", "press 7 0", "up 7", "down 134", "press 134 0", "up 134", "down 149", "press 149 0", "up 149"}));
}

// The server repeats the held key too, soon and often: those repeats must
// neither release the key nor press it again.
TEST_F(X11WindowInput, aHeldKeyRepeatsOnTheProgramsOwnTiming)
{
    peer.setKeyRepeat(20, 10);
    peer.pressKey(XK_w);
    pollFor(150ms);
    peer.releaseKey(XK_w);
    ASSERT_TRUE(pollUntil([this] { return !window.isKeyPressed(Fw::KeyW); }));

    std::vector<int> heldTimes;
    for (const InputEvent& event : recorder.events) {
        if (event.type == Fw::KeyPressInputEvent)
            heldTimes.push_back(event.keyHeldTime);
    }
    // The first press with a held time of 0 and at least two repeats, whose held times must not go
    // down.
    ASSERT_GE(heldTimes.size(), 3u);
    EXPECT_EQ(heldTimes.front(), 0);
    EXPECT_TRUE(std::is_sorted(heldTimes.begin(), heldTimes.end()));
    EXPECT_EQ(recorder.descriptions.front(), "down 87");
    EXPECT_EQ(recorder.descriptions.back(), "up 87");
    EXPECT_EQ(std::count(recorder.descriptions.begin(), recorder.descriptions.end(), "down 87"), 1);
    EXPECT_EQ(std::count(recorder.descriptions.begin(), recorder.descriptions.end(), "up 87"), 1);
    // Text follows the server's repeats, while the press events above follow the program's timing,
    // so the two counts need not match.
    EXPECT_GT(std::count(recorder.descriptions.begin(), recorder.descriptions.end(), "text w"), 1) << "the server's repeats still type";
}

TEST_F(X11WindowInput, losingTheFocusReleasesTheHeldKeys)
{
    peer.pressKey(XK_w);
    ASSERT_TRUE(pollUntil([this] { return window.isKeyPressed(Fw::KeyW); }));
    peer.focus(0); // no window has the keyboard
    ASSERT_TRUE(pollUntil([this] { return !window.hasFocus(); }));
    EXPECT_FALSE(window.isKeyPressed(Fw::KeyW));
    // The window makes up this release itself when the focus goes, because the real one below will
    // no longer be sent to it.
    EXPECT_EQ(recorder.descriptions.back(), "up 87");
    // Lets go of the key on the server, which would otherwise go on holding it.
    peer.releaseKey(XK_w);
}

TEST_F(X11WindowInput, altF4AsksToCloseWithoutKeyEvents)
{
    peer.pressKey(XK_Alt_L);
    peer.pressKey(XK_F4);
    EXPECT_TRUE(pollUntil([this] { return closes == 1; }));
    peer.releaseKey(XK_F4);
    peer.releaseKey(XK_Alt_L);
    // Even though the key combination was taken for closing, the release of Alt must still clear
    // the modifier.
    EXPECT_TRUE(pollUntil([this] { return window.getKeyboardModifiers() == Fw::KeyboardNoModifier; }));
    for (const std::string& description : recorder.descriptions)
        EXPECT_EQ(description.find("131"), std::string::npos) << description;
}

TEST_F(X11WindowInput, mouseButtonsAndTheWheelGiveTheProgramsNumbers)
{
    const Point origin = window.getPosition();
    // The pointer is moved in coordinates of the whole display, whereas the window reports it
    // relative to its own corner.
    peer.movePointer(origin + Point(10, 20));
    ASSERT_TRUE(pollUntil([this] { return window.getMousePosition() == Point(10, 20); }));

    struct Case
    {
        unsigned int xButton;
        Strings events;
    };
    // X counts left, middle, right as 1, 2, 3, whereas the program has right as 2 and middle as 3.
    // X sends the wheel as buttons 4 and 5, whose press gives one wheel event and whose release
    // gives none. The side buttons 8 and 9 become 4 and 5.
    const Case cases[] = {
        {1, {"mouse press 1", "mouse release 1"}},
        {2, {"mouse press 3", "mouse release 3"}},
        {3, {"mouse press 2", "mouse release 2"}},
        {4, {"wheel 1 button 3"}},
        {5, {"wheel 2 button 3"}},
        {8, {"mouse press 4", "mouse release 4"}},
        {9, {"mouse press 5", "mouse release 5"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.xButton);
        recorder.clear();
        peer.pressButton(row.xButton);
        peer.releaseButton(row.xButton);
        pollUntil([&] { return recorder.descriptions.size() >= row.events.size(); });
        // Polls a little longer after the expected count is reached, so that a surplus event, such
        // as one for a wheel's release, would be caught.
        pollFor(10ms);
        EXPECT_EQ(recorder.descriptions, row.events);
    }
}

TEST_F(X11WindowInput, aDragOutsideTheWindowKeepsToItsEdge)
{
    const Point origin = window.getPosition();
    peer.movePointer(origin + Point(10, 20));
    peer.pressButton(1);
    // Five pixels beyond the corner would be (-5, -5). The server keeps sending motion to the
    // window while the button is held, and the window limits it to (0, 0).
    peer.movePointer(origin - Point(5, 5));
    EXPECT_TRUE(pollUntil([this] { return window.getMousePosition() == Point(0, 0); }));
    EXPECT_TRUE(window.isMouseButtonPressed(Fw::MouseLeftButton));
    // Read while the button is still down, so that the confirmation below names this very press.
    const uint32_t presses = window.getMousePressCount(Fw::MouseLeftButton);
    peer.releaseButton(1);
    ASSERT_TRUE(pollUntil([this] { return !recorder.events.empty() && recorder.events.back().type == Fw::MouseReleaseInputEvent; }));
    // Held until whoever handles the release confirms it, as the application does.
    EXPECT_TRUE(window.isMouseButtonPressed(Fw::MouseLeftButton));
    window.confirmMouseRelease(Fw::MouseLeftButton, presses);
    EXPECT_FALSE(window.isMouseButtonPressed(Fw::MouseLeftButton));
}

}
