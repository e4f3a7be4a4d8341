// Widgets as scripts reach them: a UI document displayed and clicked, the
// QR-code widget and the particle widget.

#include <support/widgetfixture.h>

#include <framework/core/clock.h>
#include <framework/core/inputevent.h>
#include <framework/graphics/drawpool/drawpooldrawtarget.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/particles/particlemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiparticles.h>
#include <framework/ui/widget/uiqrcode.h>
#include <framework/window/platformwindow.h>

#include <support/fakewindow.h>
#include <support/logcapture.h>
#include <support/particlegraphicsrecorder.h>
#include <support/poolframe.h>
#include <support/vfsfixture.h>

#include <cmath>

// Drives widgets through the global g_ui, g_particles and g_drawPool, and reads the outcome from
// Lua globals, widget sizes or recorded draw frames. The fixture lends g_ui its own FakeWindow and
// an 800 by 600 root for each test, then gives the global window back. Documents and effects are
// first written under work/ and afterwards loaded by a path without that folder or the file
// extension. Clicks go through g_ui.inputEvent rather than to a widget, so finding the widget
// under the mouse is tested too.
extern PlatformWindow& g_window;

namespace {

class ScriptWidgetsTest : public WidgetLuaTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        WidgetLuaTest::SetUp();
        mountWorkAndWriteDirs();
        g_ui.setWindow(window);
        g_ui.createRoot();
        g_ui.getRootWidget()->setRect(Rect(0, 0, 800, 600));
    }
    void TearDown() override
    {
        // The root goes first, then g_ui is handed the global window again, because the fake one
        // is a member that dies with the fixture while g_ui lives on into the next test.
        g_ui.terminate();
        g_ui.setWindow(g_window);
        WidgetLuaTest::TearDown();
    }

    // A click is a press followed by a release at the same point. The fake window's mouse is moved
    // there as well, so the window and the event agree on the position.
    void click(const Point& at)
    {
        for (const Fw::InputEventType type : {Fw::MousePressInputEvent, Fw::MouseReleaseInputEvent}) {
            InputEvent event;
            // The reset comes before the fields are filled in, so it cannot wipe the button and
            // position set below.
            event.reset(type);
            event.mouseButton = Fw::MouseLeftButton;
            window.handleMouseMove(at);
            event.mousePos = at;
            g_ui.inputEvent(event);
        }
    }

    FakeWindow window;
};

TEST_F(ScriptWidgetsTest, aDisplayedDocumentBuildsItsTreeAndAClickReachesItsHandler)
{
    // The handler counts in the Lua global clicks, which is nil until the first click; hence the
    // "or 0".
    writeReal("work/panel.zbui",
        "UIWidget\n  id: panel\n  size: 200 100\n  UIWidget\n    id: button\n    size: 50 20\n"
        "    @onClick: clicks = (clicks or 0) + 1\n");
    run("panel = g_ui.displayUI('/panel')");
    EXPECT_EQ(text("panel:getId() .. ' ' .. panel:getChildCount() .. ' ' .. tostring(panel:getParent() == g_ui.getRootWidget())"),
        "panel 1 true");
    click(Point(10, 10));
    EXPECT_EQ(text("clicks"), "1");
    // This point is inside the 200 by 100 panel but outside the 50 by 20 button, so the count has
    // to stay at 1.
    click(Point(150, 80));
    EXPECT_EQ(text("clicks"), "1");
}

TEST_F(ScriptWidgetsTest, aQrCodeIsItsModulesAndBorderInPixels)
{
    const UIQrCodePtr code = widgets.make<UIQrCode>();
    // With auto resize the widget takes the size of its picture, which lets getSize stand for
    // modules plus border.
    code->setImageAutoResize(true);
    code->setCode("short text", 1);
    // The smallest symbol, 21 modules a side, and a module of border each side.
    EXPECT_EQ(code->getSize(), Size(23, 23));
    EXPECT_EQ(code->getImageTextureWidth(), 23);

    // A border passed to setCode shapes this picture only: 21 + 2 * 4 = 29 pixels, while
    // getCodeBorder still answers 1. setCodeBorder redraws the current code at once, giving 21 + 2
    // * 2 = 25.
    code->setCode("short text", 4);
    EXPECT_EQ(code->getCodeBorder(), 1);
    EXPECT_EQ(code->getSize(), Size(29, 29));
    code->setCodeBorder(2);
    EXPECT_EQ(code->getSize(), Size(25, 25));

    code->setCode("", 1);
    EXPECT_EQ(code->getCode(), "");
    EXPECT_EQ(code->getImageTexture(), nullptr);

    const LogCapture log;
    // 8000 lowercase letters are more than the largest QR symbol can hold, so encoding fails with
    // a logged error. The texture was already null after the empty code, and the failure must not
    // create one.
    code->setCode(std::string(8000, 'x'), 1);
    EXPECT_TRUE(log.saw("Failed to encode qr-code"));
    EXPECT_EQ(code->getImageTexture(), nullptr);
}

// One spark at the effect's origin.
constexpr const char* kWidgetSparks = R"(Effect
  name: sparks
  System
    Emitter
      burst-count: 1
      burst-rate: 0
      particle-type: spark
Particle
  name: spark
  duration: 2
  size: 4 4
  colors: red
)";

TEST_F(ScriptWidgetsTest, particlesAreDrawnFromTheCentreOrTheReferencePointClippedToThePadding)
{
    ParticleGraphicsRecorder textures;
    DrawPoolDrawTarget poolTarget;
    g_particles.setDrawTarget(&poolTarget);
    writeReal("work/sparks.zbps", kWidgetSparks);
    ASSERT_TRUE(g_particles.importParticle("/sparks"));
    g_drawPool.init();

    const UIParticlesPtr particles = widgets.make<UIParticles>();
    particles->setRect(Rect(100, 100, 100, 100));
    particles->setPadding(5);
    particles->setEffect("nothing");
    EXPECT_TRUE(particles->getEffects().empty());
    particles->setEffect("sparks");
    ASSERT_EQ(particles->getEffects().size(), 1u);
    // The clock is moved on by 0.1 second before the poll, so the effect has elapsed time in which
    // to emit its spark.
    g_clock.setCurrentMicros(g_clock.micros() + 100'000);
    g_particles.poll();

    // Each call draws the widget afresh, so a changed reference point or a cleared effect shows up
    // in the next frame.
    const auto drawn = [&] {
        std::vector<PoolFrameRect> frame = recordPoolFrame([&] { particles->drawSelf(DrawPoolType::ForegroundUI); });
        return frame;
    };
    std::vector<PoolFrameRect> frame = drawn();
    ASSERT_EQ(frame.size(), 1u);
    // The rectangle covers pixels 100 to 199, whose centre (100 + 199) / 2 truncates to 149.
    // Padding of 5 narrows the clip to 105 to 194 on both axes.
    EXPECT_FLOAT_EQ(frame[0].transform[6], 149.0f);
    EXPECT_FLOAT_EQ(frame[0].transform[7], 149.0f);
    EXPECT_EQ(frame[0].clip, Rect(Point(105, 105), Point(194, 194)));

    // A reference point of (0, 0) puts the effect's origin at the widget's top left corner, 100,
    // instead of its centre.
    particles->setReferencePos(PointF(0.0f, 0.0f));
    frame = drawn();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_FLOAT_EQ(frame[0].transform[6], 100.0f);
    EXPECT_FLOAT_EQ(frame[0].transform[7], 100.0f);

    particles->clearEffects();
    EXPECT_TRUE(g_particles.getEffects().empty());
    EXPECT_TRUE(drawn().empty());
    g_drawPool.terminate();
    // poolTarget is a local, so the global manager must let go of its address before the test
    // returns.
    g_particles.setDrawTarget(nullptr);
}

}
