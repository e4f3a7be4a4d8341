// The progress rectangle: its timer over the settable clock, with the time
// text and the script's callbacks; the completion flash and what is drawn
// after it; a widget destroyed or dropped while its timer runs; the style
// keys; and the two looks, read back from the pool and drawn by GL.

#include "uitest.h"

#include <client/ui/declarations.h>
#include <client/ui/uiprogressrect.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/textureatlasmanager.h>

#include <support/glcontextfixture.h>
#include <support/logcapture.h>

#include <memory>
#include <string>

namespace {

using namespace uitest;

// Each of these colours stands for one part of the drawing, so the tests tell the parts of a
// recorded frame apart by the colour of their quads.
constexpr Color kCover(200, 20, 20);
constexpr Color kBorderEdge(255, 210, 64, 230);
constexpr Color kBorderGlow(255, 180, 40, 90);
constexpr Color kFlashFill(255, 230, 110, 42);
constexpr Color kFlashOutline(255, 220, 80, 110);
// In milliseconds, and later than the 10'000 that UiTest::SetUp leaves on the clock, so the first
// move to it takes the clock forward.
constexpr int64_t kStart = 20'000;

// A test calls listen() before start(), because start() itself raises the first update. After
// that, time passes only through setNow() and pollAt(), so each step falls on an exact
// millisecond.
class UIProgressRectTest : public UiTest
{
protected:
    // The widget as the script's "w", whose callbacks note each update as
    // "percent remaining elapsed [text]" and each finish as "finish".
    void listen(const UIProgressRectPtr& widget)
    {
        // The global is a second owner of the widget besides the test. A test that wants the
        // widget freed has to set "w" to nil and collect.
        g_lua.pushObject(widget);
        g_lua.setGlobal("w");
        // The list starts empty with each call. The update callback reads the text while it runs,
        // so an entry also shows that the time text was already set when the callback was raised.
        run("seen = {}\n"
            "function w:onProgressUpdate(percent, remaining, elapsed)\n"
            "  seen[#seen + 1] = string.format('%.0f %d %d [%s]', percent, remaining, elapsed, self:getText())\n"
            "end\n"
            "function w:onProgressFinish() seen[#seen + 1] = 'finish' end");
    }
    static std::string seen() { return text("table.concat(seen, ', ')"); }
    // The clock moves first, so that the poll finds the steps due by that time. setNow() alone
    // changes what the clock says without running any step.
    static void pollAt(int64_t millis)
    {
        setNow(millis);
        g_dispatcher.poll();
    }
};

// Percentages are rounded by the "%.0f" of listen(): 100 of 1500 ms is 6.67, noted as 7, and 200
// ms is 13.33, noted as 13.
TEST_F(UIProgressRectTest, AClockSweepStepsEveryTenthOfASecondWithTheTimeLeftAsItsText)
{
    const UIProgressRectPtr widget = make<UIProgressRect>();
    widget->setProgressStyle(UIProgressRect::kClockSweep);
    widget->setDuration(1500);
    listen(widget);
    setNow(kStart);
    widget->start();
    for (int step = 1; step <= 15; ++step) {
        // One millisecond before a step is due nothing may happen. A step taken early would leave
        // an entry with an elapsed time such as 99 in the list.
        pollAt(kStart + 100 * step - 1);
        pollAt(kStart + 100 * step);
    }
    EXPECT_EQ(seen(),
        "0 1500 0 [1.5s], 7 1400 100 [1.4s], 13 1300 200 [1.3s], 20 1200 300 [1.2s], 27 1100 400 [1.1s], 33 1000 500 [1.0s], "
        "40 900 600 [0.90s], 47 800 700 [0.80s], 53 700 800 [0.70s], 60 600 900 [0.60s], 67 500 1000 [0.50s], 73 400 1100 [0.40s], "
        "80 300 1200 [0.30s], 87 200 1300 [0.20s], 93 100 1400 [0.10s], 100 0 1500 [], finish");
    EXPECT_FALSE(widget->isRunning());
    EXPECT_EQ(widget->getTimeElapsed(), 1500u);
    pollAt(kStart + 5000);
    // One entry from start(), fifteen steps and one finish make 17. Polling long after the end
    // adds none.
    EXPECT_EQ(text("#seen"), "17");
}

// 9876 ms gives "9.9s", so the text is rounded and not cut off, and exactly 1000 ms still belongs
// to the format with tenths.
TEST_F(UIProgressRectTest, TheTimeTextHasWholeSecondsFromTenTenthsFromOneAndHundredthsBelow)
{
    const struct Case
    {
        uint32_t duration;
        const char* text;
    } cases[] = {
        {12'333, "12s"},
        {10'000, "10s"},
        {9876, "9.9s"},
        {1000, "1.0s"},
        {50, "0.05s"},
    };
    const UIProgressRectPtr widget = make<UIProgressRect>();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.duration);
        widget->setDuration(row.duration);
        // The same widget is started again without a stop() in between, and the text must follow
        // the new duration at once, before any poll.
        widget->start();
        EXPECT_EQ(widget->getText(), row.text);
    }
}

TEST_F(UIProgressRectTest, StopFreezesTheTimerAndTheTimeTextFollowsShowTime)
{
    const UIProgressRectPtr widget = make<UIProgressRect>();
    widget->setProgressStyle(UIProgressRect::kClockSweep);
    widget->setDuration(1000);
    listen(widget);
    setNow(kStart);
    widget->start();
    // Three steps of 100 ms have come due by now, but the late poll makes one update, for the time
    // really elapsed. That is why the count below is 3: the start, this poll and the one at 400
    // ms.
    pollAt(kStart + 300);
    EXPECT_EQ(widget->getText(), "0.70s");
    widget->showTime(false);
    EXPECT_EQ(widget->getText(), "");
    pollAt(kStart + 400);
    EXPECT_EQ(widget->getText(), "");
    // The text returns at once, without waiting for a step: 1000 - 400 leaves 600 ms.
    widget->showTime(true);
    EXPECT_EQ(widget->getText(), "0.60s");
    EXPECT_EQ(widget->getTimeElapsed(), 400u);
    setNow(kStart + 450);
    EXPECT_EQ(widget->getTimeElapsed(), 450u) << "the clock's, while running";

    // Stopping at 450 ms goes back to the time of the last step, 400 ms, and cancels the steps to
    // come, so the later poll adds no entry.
    widget->stop();
    pollAt(kStart + 2000);
    EXPECT_EQ(text("#seen"), "3");
    EXPECT_EQ(widget->getTimeElapsed(), 400u);
    EXPECT_FALSE(widget->isRunning());

    // A start after a stop begins from zero and does not resume at 400 ms.
    widget->start();
    EXPECT_EQ(widget->getText(), "1.0s");
    EXPECT_EQ(widget->getTimeElapsed(), 0u);
    EXPECT_EQ(widget->getPercent(), 0.0f);
}

// No duration is set, so it is the default of zero. The update and the finish are both raised
// inside start(), with no poll, and the text set before is replaced by an empty one.
TEST_F(UIProgressRectTest, AZeroDurationCompletesAtOnce)
{
    const UIProgressRectPtr widget = make<UIProgressRect>();
    widget->setText("left");
    listen(widget);
    widget->start();
    EXPECT_EQ(seen(), "100 0 0 [], finish");
    EXPECT_EQ(widget->getPercent(), 100.0f);
    pollAt(kStart + 5000);
    EXPECT_EQ(seen(), "100 0 0 [], finish");
}

// The style is left at its default, the frame charge. 66 ms make exactly two steps of 33 ms, and
// the poll at 32 ms must add nothing.
TEST_F(UIProgressRectTest, TheFrameChargeStepsEveryThirtyThreeMillisecondsAndEndsInAFlash)
{
    const UIProgressRectPtr widget = make<UIProgressRect>(Rect(0, 0, 32, 32));
    widget->setBackgroundColor(kCover);
    widget->setDuration(66);
    listen(widget);
    setNow(kStart);
    widget->start();
    pollAt(kStart + 32);
    pollAt(kStart + 33);
    pollAt(kStart + 66);
    EXPECT_EQ(seen(), "0 66 0 [0.07s], 50 33 33 [0.03s], 100 0 66 [], finish");

    // The flash alone, at its brightest, over the padding rectangle.
    PoolFrame frame = drawnBy(widget);
    const Rect area(0, 0, 32, 32);
    // The clock still stands at the moment of completion, so the flash has not begun to fade. The
    // cover and the border must be absent while it shows.
    EXPECT_EQ(rectsOfColor(frame.quads, kFlashFill), std::vector<Rect>({area}));
    EXPECT_EQ(rectsOfColor(frame.quads, kFlashOutline).size(), 4u);
    EXPECT_TRUE(rectsOfColor(frame.quads, kCover).empty());
    EXPECT_TRUE(rectsOfColor(frame.quads, kBorderEdge).empty());
    // The twelve sparks around the centre (15, 15), at their directions'
    // factors of half the size.
    std::vector<Rect> sparks;
    // Only red, green and blue are compared, so a spark is found whatever its alpha.
    for (const PoolFrameRect& quad : frame.quads) {
        if (quad.color.r() == 255 && quad.color.g() == 235 && quad.color.b() == 120)
            sparks.push_back(quad.rect);
    }
    std::vector<Rect> expected;
    for (const Point at : {Point(1, 1), Point(29, 1), Point(1, 29), Point(28, 28), Point(15, 0), Point(15, 30), Point(0, 15), Point(30, 15),
             Point(3, 15), Point(27, 15), Point(15, 3), Point(15, 28)})
        expected.emplace_back(at, Size(1, 1));
    // Comparing vectors checks the order as well as the places: the four diagonals, then the four
    // far points on the axes, then the four near ones.
    EXPECT_EQ(sparks, expected);

    // The flash is still drawn 154 ms after the finish and is over at 220 ms.
    pollAt(kStart + 66 + 154);
    EXPECT_FALSE(drawnBy(widget).quads.empty());
    pollAt(kStart + 66 + 220);
    EXPECT_TRUE(drawnBy(widget).quads.empty()) << "completed: nothing of the shape";
    // Holding the frame can be switched on after completion and shows in the next drawing: all
    // four edges lit, each one pixel thick over its full length, still without the cover.
    widget->setHoldCompleteFrame(true);
    frame = drawnBy(widget);
    EXPECT_EQ(rectsOfColor(frame.quads, kBorderEdge),
        std::vector<Rect>({Rect(0, 0, 32, 1), Rect(31, 0, 1, 32), Rect(0, 31, 32, 1), Rect(0, 0, 1, 32)}));
    EXPECT_TRUE(rectsOfColor(frame.quads, kCover).empty());
}

// The percentage is set directly, with no timer. Exact comparison also proves that the bottom and
// left edges stay dark, since two rectangles are all that each colour may have.
TEST_F(UIProgressRectTest, HalfChargedTheBorderLightsTheTopAndRightEdges)
{
    const UIProgressRectPtr widget = make<UIProgressRect>(Rect(0, 0, 32, 32));
    widget->setFrameOnly(true);
    widget->setPercent(50);
    const PoolFrame frame = drawnBy(widget);
    EXPECT_EQ(rectsOfColor(frame.quads, kBorderEdge), std::vector<Rect>({Rect(0, 0, 32, 1), Rect(31, 0, 1, 32)}));
    EXPECT_EQ(rectsOfColor(frame.quads, kBorderGlow), std::vector<Rect>({Rect(0, 0, 32, 2), Rect(30, 0, 2, 32)}));
    // The head on the diagonal's middle.
    EXPECT_EQ(rectsOfColor(frame.quads, Color(255, 250, 200, 255)),
        std::vector<Rect>({Rect(15, 17, 1, 1), Rect(16, 16, 1, 1), Rect(17, 15, 1, 1)}));
}

TEST_F(UIProgressRectTest, AWidgetDestroyedOrDroppedWhileItsTimerRunsRaisesNothingMoreAndIsFreed)
{
    for (const bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "dropped");
        // Not made with make(), which would keep a reference until TearDown and so hide whether
        // the widget is freed.
        auto widget = std::make_shared<UIProgressRect>();
        const std::weak_ptr<UIProgressRect> watch = widget;
        widget->setDuration(1000);
        listen(widget);
        setNow(kStart);
        widget->start();
        // What the widget posted for itself runs; its next step is not due.
        g_dispatcher.poll();
        if (destroyed) {
            widget->destroy();
            pollAt(kStart + 500);
        }
        // Drops the script's reference; the test's own goes next. The list "seen" is a global of
        // its own and outlives the widget.
        run("w = nil collectgarbage()");
        widget.reset();
        // In the dropped case a step is still scheduled here, so this shows that the step does not
        // keep the widget alive. The poll below passes its time with the widget gone.
        EXPECT_TRUE(watch.expired());
        pollAt(kStart + 2000);
        EXPECT_EQ(seen(), "0 1000 0 [1.0s]");
    }
}

TEST_F(UIProgressRectTest, TheStyleKeysApplyAfterTheWidgetsOwn)
{
    EXPECT_EQ(text("UIProgressRect.create():getPercent()"), "0");
    EXPECT_EQ(text("UIProgressRect.create():getProgressStyle()"), "1");
    // A style number beyond the known ones becomes 0, the clock sweep.
    EXPECT_EQ(text("(function() local w = UIProgressRect.create() w:setProgressStyle(2) return w:getProgressStyle() end)()"), "0");

    const struct Case
    {
        const char* value;
        uint8_t style;
    } styles[] = {{"clock", 0}, {"frame-charge", 1}, {"1", 1}, {"2", 0}};
    const UIProgressRectPtr widget = make<UIProgressRect>();
    // The rows depend on their order: "2" comes while the style is 1, so reading 0 afterwards
    // shows that the unknown number was turned into the clock sweep and not ignored.
    for (const Case& row : styles) {
        SCOPED_TRACE(row.value);
        widget->applyStyle(styleOf("UIProgressRect", {{"progress-style", row.value}}));
        EXPECT_EQ(widget->getProgressStyle(), row.style);
    }

    // The widget's text first, then cleared by "show-time".
    widget->applyStyle(styleOf("UIProgressRect",
        {{"show-time", "false"}, {"text", "ready"}, {"percent", "150"}, {"duration", "700"}, {"show-progress", "false"},
            {"frame-only", "true"}, {"hold-complete-frame", "true"}}));
    EXPECT_EQ(widget->getText(), "");
    // 150 is limited to 100.
    EXPECT_EQ(widget->getPercent(), 100.0f);
    EXPECT_EQ(widget->getDuration(), 700u);
    EXPECT_TRUE(widget->isFrameOnly());
    EXPECT_TRUE(widget->isHoldCompleteFrame());
    widget->setBackgroundColor(kCover);
    // Takes the percentage back from 100, so that completion is not the reason for the empty
    // frame.
    widget->setPercent(0);
    EXPECT_TRUE(drawnBy(widget).quads.empty()) << "show-progress off";

    const LogCapture log;
    widget->applyStyle(styleOf("UIProgressRect", {{"frame-only", "maybe"}}));
    EXPECT_TRUE(log.saw("failed to cast node value 'maybe'")) << log.text();
    // The value that cannot be read leaves the setting as the earlier style made it.
    EXPECT_TRUE(widget->isFrameOnly());
}

// The two looks as GL draws them over black.
class UIProgressRectGlTest : public UIProgressRectTest
{
protected:
    // The base class starts the draw pools without GL. They are ended and started again once the
    // context exists, so that they work with it, and the frame buffer gets the size of the
    // context, so one unit is one pixel.
    void SetUp() override
    {
        UIProgressRectTest::SetUp();
        m_graphics = std::make_unique<ScopedGlGraphics>(Size(64, 64));
        ASSERT_TRUE(m_graphics->context().isValid()) << m_graphics->context().error();
        g_graphics.setViewportSize(Size(64, 64));
        g_drawPool.terminate();
        g_drawPool.init();
        g_drawPool.get(DrawPoolType::ForegroundUI)->resizeFrameBuffer(Size(64, 64));
        m_graphics->context().clear(Color::black);
    }
    // The pools and the atlas go while the context is still alive, and the context goes before the
    // base class. The base then terminates the pools a second time.
    void TearDown() override
    {
        g_drawPool.terminate();
        g_atlas.terminate();
        m_graphics.reset();
        UIProgressRectTest::TearDown();
    }

    // Source and destination are the same rectangle, so nothing is scaled. Pixels the widget
    // leaves alone must keep the black that SetUp cleared them to.
    void render(const UIWidgetPtr& widget)
    {
        const Rect screen(0, 0, 64, 64);
        g_drawPool.preDraw(
            DrawPoolType::ForegroundUI, [&] { widget->drawSelf(DrawPoolType::ForegroundUI); }, nullptr, screen, screen, Color::transparent);
        g_drawPool.draw();
    }
    Color pixelAt(int x, int y) const { return m_graphics->context().pixelAt(x, y); }

    std::unique_ptr<ScopedGlGraphics> m_graphics;
};

TEST_F(UIProgressRectGlTest, AQuarterSweptUncoversTheWedgeFromTwelveToThreeOClock)
{
    // The padding rectangle (8, 8) to (31, 31), its centre (19, 19).
    const UIProgressRectPtr widget = make<UIProgressRect>(Rect(4, 4, 32, 32));
    widget->setPadding(4);
    widget->setBackgroundColor(kCover);
    widget->setProgressStyle(UIProgressRect::kClockSweep);
    widget->setPercent(25);
    render(widget);
    const Rect area(8, 8, 24, 24);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The uncovered wedge is columns 19 to 31 of rows 8 to 18: 13 x 11 = 143 of the area's
            // 576 pixels, about a quarter.
            const bool covered = area.contains(Point(x, y)) && !(x >= 19 && y <= 18);
            // An assertion that ends the test, so that a wrong shape reports its first pixel and
            // not thousands.
            ASSERT_EQ(pixelAt(x, y), covered ? kCover : Color::black) << x << ", " << y;
        }
    }
}

TEST_F(UIProgressRectGlTest, HalfChargedTheCoverLiesBeyondTheDiagonalToTheLastRowAndColumn)
{
    // The line x + y = 31; the bottom row is not charged yet.
    const UIProgressRectPtr widget = make<UIProgressRect>(Rect(0, 0, 32, 32));
    widget->setBackgroundColor(kCover);
    widget->setPercent(50);
    render(widget);
    // Pixels whose centres lie on the line go either way.
    for (const Point at : {Point(5, 5), Point(10, 19), Point(19, 10)})
        EXPECT_EQ(pixelAt(at.x, at.y), Color::black) << at.x << ", " << at.y;
    // The centre of (21, 10) is (21.5, 10.5), whose sum of 32 is just beyond the line, while that
    // of (10, 19) above sums to 30, just short of it. Points in row 31 check that the cover
    // reaches the last row.
    for (const Point at : {Point(21, 10), Point(20, 20), Point(5, 31), Point(25, 31), Point(29, 30)})
        EXPECT_EQ(pixelAt(at.x, at.y), kCover) << at.x << ", " << at.y;
}

} // namespace
