/*
 * Checks what the X11 window exchanges with the server and with other programs: its properties,
 * the vertical sync, the clipboard and the cursors. Property tests set a value, sync with the
 * server and read it back through `peer`. A clipboard transfer needs both sides active at once, so
 * either the peer polls the window while it waits, or the window reads on a second thread while
 * the peer serves. Cursor tests compare the pixels the server shows and hold the clock still, so
 * that the frame is known.
 */
#include <framework/core/clock.h>
#include <framework/core/color.h>
#include <framework/events/eventdispatcher.h>
#include <framework/window/windowimage.h>
#include <framework/window/x11window.h>

#include <support/logcapture.h>
#include <support/x11windowfixture.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class X11WindowProperties : public X11WindowFixture
{};

// A picture of one colour, as RGBA bytes.
WindowImage solid(const Size& size, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
{
    // Four bytes are added for each pixel: a size of 8x6 gives 48 pixels and 192 bytes.
    WindowImage image{size, {}};
    for (int pixel = 0; pixel < size.area(); ++pixel)
        image.pixels.insert(image.pixels.end(), {red, green, blue, alpha});
    return image;
}

TEST_F(X11WindowProperties, theTitleIsReadAsLatin1AndAsUtf8)
{
    window.init();
    // The program's text is Latin-1, where the byte E9 is an accented e. WM_NAME carries that byte
    // unchanged, while _NET_WM_NAME needs its UTF-8 form, C3 A9.
    window.setTitle("Zembra - caf\xe9");
    // Makes sure the server has taken the request before the peer asks for the property.
    syncWithServer();
    EXPECT_EQ(peer.textProperty(nativeWindow(), "WM_NAME"), "Zembra - caf\xe9");
    EXPECT_EQ(peer.textProperty(nativeWindow(), "_NET_WM_NAME"), "Zembra - caf\xc3\xa9");
}

TEST_F(X11WindowProperties, theIconIsItsPixelsAsArgbWords)
{
    window.init();
    // An opaque red pixel and a half transparent blue one. The property holds width and height
    // first, then one word per pixel with alpha on top: 255, 0, 0, 255 becomes FFFF0000, and 0, 0,
    // 255, 128 becomes 800000FF.
    WindowImage icon{{2, 1}, {255, 0, 0, 255, 0, 0, 255, 128}};
    window.setIcon(icon);
    syncWithServer();
    EXPECT_EQ(peer.cardinalProperty(nativeWindow(), "_NET_WM_ICON"), (std::vector<long>{2, 1, 0xFFFF0000, 0x800000FF}));

    const LogCapture log;
    // A 2x2 picture needs 16 bytes and this one has 4, so it is refused before it can replace the
    // icon.
    window.setIcon(WindowImage{{2, 2}, {1, 2, 3, 4}});
    EXPECT_TRUE(log.saw("The app icon holds no picture of its size 2x2"));
    syncWithServer();
    // Four words are the first icon's: its width, its height and its two pixels.
    EXPECT_EQ(peer.cardinalProperty(nativeWindow(), "_NET_WM_ICON").size(), 4u) << "the icon before stays";
}

TEST_F(X11WindowProperties, theMinimumSizeBoundsTheUserAndResizes)
{
    openShown();
    window.setMinimumSize({320, 200});
    syncWithServer();
    EXPECT_EQ(window.getMinimumSize(), Size(320, 200));
    EXPECT_EQ(peer.minimumSize(nativeWindow()), Size(320, 200));
    EXPECT_EQ(window.getSize(), Size(600, 480)) << "the size itself stays";

    // One pixel below the new minimum width, so it is refused. The next request is smaller than
    // the starting size and passes only because the minimum was lowered.
    window.resize({319, 400});
    window.resize({400, 300});
    ASSERT_TRUE(pollUntil([this] { return window.getSize() == Size(400, 300); }));
    EXPECT_EQ(resizes.back(), Size(400, 300));
}

TEST_F(X11WindowProperties, fullscreenChangesItsFlagAtOnceAndTheWindowWhenShown)
{
    window.init();
    window.setFullscreen(true);
    EXPECT_TRUE(window.isFullscreen());
    window.show();
    ASSERT_TRUE(pollUntil([this] { return peer.isViewable(nativeWindow()); }));
    // The state asked for while hidden must be in place as soon as the window is seen, without
    // another call.
    EXPECT_THAT(peer.windowState(nativeWindow()), testing::Contains("_NET_WM_STATE_FULLSCREEN"));

    window.setFullscreen(false);
    EXPECT_FALSE(window.isFullscreen());
}

TEST_F(X11WindowProperties, verticalSyncIsAppliedOnlyByTheMainThread)
{
    window.init();
    ASSERT_TRUE(window.hasGLContext());
    // From another thread only the wish is recorded. Applying it has to wait for the main thread,
    // so the two queries disagree until the dispatcher has run.
    std::thread([this] { window.setVerticalSync(true); }).join();
    EXPECT_TRUE(window.vsyncEnabled());
    EXPECT_FALSE(window.hasVerticalSyncApplied());

    g_mainThreadDispatcher.poll();
    EXPECT_TRUE(window.hasVerticalSyncApplied());
    // On the main thread the change takes effect within the call, with no dispatcher run in
    // between.
    window.setVerticalSync(false);
    EXPECT_FALSE(window.vsyncEnabled());
    EXPECT_FALSE(window.hasVerticalSyncApplied());
}

TEST_F(X11WindowProperties, theVulkanRendererTakesTheVerticalSyncWithItsSwapChain)
{
    window.setRenderBackendSource([] { return std::string("vulkan"); });
    std::vector<Size> swapChains;
    window.setVulkanSwapChainResize([&swapChains](const Size& size) { swapChains.push_back(size); });
    window.init();
    window.setVerticalSync(true);
    EXPECT_TRUE(window.hasVerticalSyncApplied());
    // Exactly one call in total, with the window's current size: the vertical sync is applied by
    // setting up the swap chain again, not through OpenGL.
    EXPECT_EQ(swapChains, (std::vector<Size>{{600, 480}}));
}

TEST_F(X11WindowProperties, aTitleBarColourNeedsAWindow)
{
    const LogCapture log;
    window.setTitleBarColor(Color(255, 0, 0));
    EXPECT_TRUE(log.saw("WARNING: Window not created yet, cannot set title bar color"));

    window.init();
    // A fresh capture, because the first one still holds the warning from before the window
    // existed.
    const LogCapture later;
    window.setTitleBarColor(Color(255, 0, 0));
    EXPECT_TRUE(later.lines().empty()) << later.text();
}

// ---- the clipboard, with the peer as the other program ----

class X11WindowClipboard : public X11WindowFixture
{
protected:
    void SetUp() override
    {
        X11WindowFixture::SetUp();
        if (IsSkipped())
            return;
        window.init();
        // Long enough that a slow start of the second thread does not look like a missing answer.
        // The test without an answer sets a shorter limit.
        window.setClipboardReadTimeout(2s);
    }

    // Reads the clipboard on another thread while the peer serves it here.
    std::string readWhileServing(const std::vector<std::pair<std::string, std::string>>& offers)
    {
        std::atomic<bool> done{false};
        std::string text;
        // getClipboardText() waits for the owner's answer, so it cannot share a thread with the
        // peer that gives it. `done` ends the serving. `text` needs no lock, as it is read only
        // after the join, which also keeps the captured locals alive long enough.
        std::thread reader([&] {
            text = window.getClipboardText();
            done.store(true);
        });
        peer.serveClipboard(offers, [&done] { return done.load(); });
        reader.join();
        return text;
    }

    // The window answers requests for its text only while it is polled, so the peer calls this
    // while waiting for the answer.
    std::function<void()> pollWindow()
    {
        return [this] { window.poll(); };
    }
};

TEST_F(X11WindowClipboard, theWindowsTextGoesToOtherProgramsAsUtf8OrLatin1)
{
    window.setClipboardText("na\xefve");
    // The exact list matters: both text forms are offered, along with the target that lists them.
    EXPECT_EQ(peer.clipboardTargets(pollWindow()), (Strings{"TARGETS", "UTF8_STRING", "STRING"}));
    EXPECT_EQ(peer.readClipboard("UTF8_STRING", pollWindow()), "na\xc3\xafve");
    EXPECT_EQ(peer.readClipboard("STRING", pollWindow()), "na\xefve");
    // A form that was not offered gives no value at all, which differs from an empty text.
    EXPECT_EQ(peer.readClipboard("image/png", pollWindow()), std::nullopt);
    EXPECT_EQ(window.getClipboardText(), "na\xefve");
}

TEST_F(X11WindowClipboard, anotherProgramsTextComesInAsLatin1)
{
    window.setClipboardText("mine");
    peer.ownClipboard();
    // Lets the window learn that it has lost the clipboard. Until then it could still answer with
    // its own "mine".
    pollFor(20ms);
    // UTF-8 wins over STRING when both are offered. The accented e becomes the single byte E9, and
    // the euro sign, which Latin-1 lacks, is dropped, so the space before it ends the text.
    EXPECT_EQ(readWhileServing({{"UTF8_STRING", "caf\xc3\xa9 \xe2\x82\xac"}, {"STRING", "latin"}}), "caf\xe9 ");
    EXPECT_EQ(readWhileServing({{"STRING", "caf\xe9"}}), "caf\xe9");
}

TEST_F(X11WindowClipboard, anImageOrNoAnswerGivesNoText)
{
    EXPECT_EQ(readWhileServing({{"image/png", "\x89PNG\r\n\x1a\n"}}), "");

    window.setClipboardReadTimeout(50ms);
    // The peer owns the clipboard but does not serve it, so the read has to give up by itself
    // after 50 ms.
    peer.ownClipboard();
    EXPECT_EQ(window.getClipboardText(), "") << "nobody answers for the clipboard";
}

// ---- cursors, as the server shows them over the window ----

class X11WindowCursors : public X11WindowFixture
{
protected:
    void SetUp() override
    {
        X11WindowFixture::SetUp();
        if (IsSkipped())
            return;
        openShown();
        // The server shows the cursor of whatever lies under the pointer, so the pointer has to be
        // over the window before any picture is read.
        peer.movePointer(window.getPosition() + Point(100, 100));
    }

    // The colour of the cursor's first pixel, once the server shows it; the
    // clock stays where the test put it.
    bool showsColour(uint32_t argb)
    {
        return pollUntil([&] { return firstPixel() == argb; }, ClockUpdate::Keep);
    }

    uint32_t firstPixel() const
    {
        const X11Peer::CursorImage image = peer.cursorImage();
        // No picture counts as 0, the same as a fully transparent pixel, so a hidden cursor reads
        // as 0 either way.
        return image.pixels.empty() ? 0 : image.pixels.front();
    }

    std::vector<uint32_t> shownPixels() const { return peer.cursorImage().pixels; }

    static constexpr uint32_t kRed = 0xFFFF0000;
    static constexpr uint32_t kGreen = 0xFF00FF00;
    static constexpr uint32_t kBlue = 0xFF0000FF;
};

TEST_F(X11WindowCursors, anImageCursorShowsWithItsHotSpot)
{
    // Each frame is a picture with its duration in milliseconds. The unequal sides of size and hot
    // spot would reveal swapped coordinates.
    const int id = window.createMouseCursor({{solid({8, 6}, 255, 0, 0), 0}}, {3, 2});
    ASSERT_GE(id, 0);
    window.setMouseCursor(id);
    ASSERT_TRUE(showsColour(kRed));
    const X11Peer::CursorImage image = peer.cursorImage();
    EXPECT_EQ(image.size, Size(8, 6));
    EXPECT_EQ(image.hotSpot, Point(3, 2));
}

TEST_F(X11WindowCursors, anAnimatedCursorCyclesOnTheClock)
{
    g_clock.setCurrentMicros(10'000'000);
    const int id = window.createMouseCursor(
        {{solid({4, 4}, 255, 0, 0), 100}, {solid({4, 4}, 0, 255, 0), 100}, {solid({4, 4}, 0, 0, 255), 200}}, {0, 0});
    window.setMouseCursor(id);
    ASSERT_TRUE(showsColour(kRed));

    struct Step
    {
        int64_t millis;
        uint32_t colour;
    };
    // Counted from 10'000 ms, red lasts until 100, green until 200 and blue until 400, where the
    // cycle starts again. The steps sit on both sides of these limits: 10'099 is still red, 10'100
    // already green.
    const Step steps[] = {{10'099, kRed}, {10'100, kGreen}, {10'200, kBlue}, {10'399, kBlue}, {10'400, kRed}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.millis);
        g_clock.setCurrentMicros(step.millis * 1000);
        EXPECT_TRUE(showsColour(step.colour));
    }
}

TEST_F(X11WindowCursors, aHiddenMouseStaysHiddenWhileItsCursorAnimates)
{
    g_clock.setCurrentMicros(10'000'000);
    window.setMouseCursor(window.createMouseCursor({{solid({4, 4}, 255, 0, 0), 10}, {solid({4, 4}, 0, 255, 0), 10}}, {0, 0}));
    ASSERT_TRUE(showsColour(kRed));
    window.hideMouse();
    ASSERT_TRUE(showsColour(0));
    // 50 ms on, with frames of 10 ms each, the animation is at its second frame: 50 modulo 20 is
    // 10. Moving to a new frame must not bring the hidden cursor back.
    g_clock.setCurrentMicros(10'050'000);
    pollFor(30ms, ClockUpdate::Keep);
    EXPECT_EQ(firstPixel(), 0u);

    window.showMouse();
    // Green rather than red: the animation follows the clock while hidden and does not start over.
    EXPECT_TRUE(showsColour(kGreen));
}

TEST_F(X11WindowCursors, unknownIdsChangeNothingAndRestoringShowsTheArrow)
{
    const std::vector<uint32_t> arrow = shownPixels();
    const int id = window.createMouseCursor({{solid({4, 4}, 0, 0, 255), 0}}, {0, 0});
    window.setMouseCursor(id);
    ASSERT_TRUE(showsColour(kBlue));
    window.setMouseCursor(-1);
    // One past the only id handed out. Like -1 it must leave the blue cursor in place.
    window.setMouseCursor(id + 1);
    pollFor(20ms);
    EXPECT_EQ(firstPixel(), kBlue);

    window.restoreMouseCursor();
    EXPECT_TRUE(pollUntil([&] { return shownPixels() == arrow; }));
}

TEST_F(X11WindowCursors, systemCursorsGoByTheirExactNames)
{
    const std::vector<uint32_t> arrow = shownPixels();
    window.setSystemCursor("hand");
    ASSERT_TRUE(pollUntil([&] { return shownPixels() != arrow; }));
    const std::vector<uint32_t> hand = shownPixels();

    // The capital letter makes it an unknown name, which gives the arrow. This also takes the hand
    // away, so that the check of "pointer" cannot pass on a leftover picture.
    window.setSystemCursor("Hand");
    EXPECT_TRUE(pollUntil([&] { return shownPixels() == arrow; }));
    window.setSystemCursor("pointer");
    EXPECT_TRUE(pollUntil([&] { return shownPixels() == hand; }));
}

TEST_F(X11WindowCursors, aCursorTheServerCannotTakeIsRefused)
{
    const LogCapture log;
    EXPECT_EQ(window.createMouseCursor({}, {0, 0}), -1);
    // The first frame is fine and the second has a size but no pixels: one bad frame refuses the
    // whole cursor.
    EXPECT_EQ(window.createMouseCursor({{solid({4, 4}, 1, 2, 3), 0}, {WindowImage{{4, 4}, {}}, 0}}, {0, 0}), -1);
    EXPECT_EQ(log.lines(), (Strings{"ERROR: Failed to create colored cursor", "ERROR: Failed to create colored cursor"}));
    // The refused ones took no id.
    EXPECT_EQ(window.createMouseCursor({{solid({4, 4}, 1, 2, 3), 0}}, {0, 0}), 0);
}

}
