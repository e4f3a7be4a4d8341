/*
 * Feeds size, mouse, focus and close reports to a PlatformWindow through FakeWindow, in place of a
 * real window system, and checks the state and callbacks that follow. The kind of a size report
 * decides visibility, the maximized flag and whether the resize callback runs for an unchanged
 * size. The window starts hidden and keeps its size until a report makes it visible, so tests that
 * need another size begin with a Restored report.
 */
#include <framework/window/platformwindow.h>

#include <support/fakewindow.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

class PlatformWindowTest : public testing::Test
{
protected:
    using SizeChange = FakeWindow::SizeChange;

    void SetUp() override
    {
        // Stores every size the window reports, so a test can check both the sizes and how many
        // calls there were.
        window.setOnResize([this](const Size& size) { resizes.push_back(size); });
    }

    FakeWindow window;
    std::vector<Size> resizes;
};

TEST_F(PlatformWindowTest, startsHiddenWithTheDefaultGeometry)
{
    EXPECT_EQ(window.getSize(), Size(600, 480));
    EXPECT_EQ(window.getMinimumSize(), Size(600, 480));
    // No normal geometry has been kept yet; -1 marks that.
    EXPECT_EQ(window.getUnmaximizedSize(), Size(-1, -1));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.hasFocus());
    EXPECT_EQ(window.getDisplayDensity(), 1.0f);
    EXPECT_EQ(window.getDisplayWidth(), 1920);
}

TEST_F(PlatformWindowTest, sizeReportsAreClampedAndForcedAsTheirKindSays)
{
    struct Case
    {
        const char* name;
        SizeChange change;
        Size reported;
        bool visible;
        bool maximized;
        std::vector<Size> resizes;
    };
    // For a restored 20x5000 the width rises to 32 and the height drops to 4320, each side on its
    // own. The window already has 600x480 when a row starts, so an equal size is told only for a
    // restore or a maximize.
    const Case cases[] = {
        {"a restore reports the unchanged size", SizeChange::Restored, {600, 480}, true, false, {{600, 480}}},
        {"a maximize reports the unchanged size", SizeChange::Maximized, {600, 480}, true, true, {{600, 480}}},
        {"another change reports only a new size", SizeChange::Other, {600, 480}, true, false, {}},
        {"sizes are clamped to 32..7680 x 32..4320", SizeChange::Restored, {20, 5000}, true, false, {{32, 4320}}},
        {"wide sizes are clamped", SizeChange::Restored, {9000, 10}, true, false, {{7680, 32}}},
        {"a minimized window stores nothing", SizeChange::Minimized, {800, 600}, false, false, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FakeWindow fresh;
        std::vector<Size> seen;
        fresh.setOnResize([&seen](const Size& size) { seen.push_back(size); });
        // Shown first, so that every kind finds a visible window.
        fresh.handleSizeChange(SizeChange::Restored, {600, 480});
        // Drops any resize from showing the window, so that only the row's own report counts.
        seen.clear();
        fresh.handleSizeChange(row.change, row.reported);
        EXPECT_EQ(seen, row.resizes);
        EXPECT_EQ(fresh.isVisible(), row.visible);
        EXPECT_EQ(fresh.isMaximized(), row.maximized);
        if (!row.resizes.empty()) {
            EXPECT_EQ(fresh.getSize(), row.resizes.back());
        }
    }
}

TEST_F(PlatformWindowTest, aHiddenWindowKeepsItsSizeUntilShown)
{
    window.handleSizeChange(SizeChange::Other, {800, 600});
    EXPECT_EQ(window.getSize(), Size(600, 480));
    EXPECT_TRUE(resizes.empty());
    EXPECT_EQ(window.contextsMadeCurrent, 0);

    // Restored makes the window visible, so now the new size is stored and told, and the graphics
    // context is made current once.
    window.handleSizeChange(SizeChange::Restored, {800, 600});
    EXPECT_EQ(resizes, (std::vector<Size>{{800, 600}}));
    EXPECT_EQ(window.contextsMadeCurrent, 1);
}

TEST_F(PlatformWindowTest, resizesBelowTheMinimumAreRefusedInEitherDimension)
{
    // One short side is enough: 599x800 is too small for its width alone, while exactly 600x480
    // passes.
    EXPECT_TRUE(window.isBelowMinimumSize({599, 800}));
    EXPECT_TRUE(window.isBelowMinimumSize({800, 479}));
    EXPECT_FALSE(window.isBelowMinimumSize({600, 480}));
}

TEST_F(PlatformWindowTest, mousePositionsStayInsideTheWindowAndFollowTheDensity)
{
    window.handleSizeChange(SizeChange::Restored, {1024, 768});
    window.setDisplayDensity(2.0f);
    struct Case
    {
        Point reported;
        Point position;
    };
    // Left of or above the window only while a button holds the pointer.
    const Case cases[] = {{{-5, -1}, {0, 0}}, {{100, 51}, {50, 25}}, {{5000, 900}, {512, 384}}};
    // Positions come out held to the window and divided by the density: 5000,900 becomes 1024,768
    // and so 512,384, while 51 / 2 drops its half to give 25.
    for (const Case& row : cases) {
        window.handleMouseMove(row.reported);
        EXPECT_EQ(window.getMousePosition(), row.position);
    }
}

TEST_F(PlatformWindowTest, focusChangesReleaseTheHeldKeys)
{
    std::vector<InputEvent> events;
    window.setOnInputEvent([&events](const InputEvent& event) { events.push_back(event); });
    window.input().keyWentDown(Fw::KeyW, 0);
    window.handleFocusChange(true);
    EXPECT_TRUE(window.hasFocus());
    // A key going down gives a down and a press; gaining the focus adds the release.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back().type, Fw::KeyUpInputEvent);
    EXPECT_EQ(events.back().keyCode, Fw::KeyW);

    window.handleFocusChange(false);
    EXPECT_FALSE(window.hasFocus());
    // Nothing is held any more, so losing the focus adds no event.
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(PlatformWindowTest, theCloseRequestRunsTheCloseCallback)
{
    window.handleCloseRequest(); // none installed yet
    int closes = 0;
    window.setOnClose([&closes] { ++closes; });
    window.handleCloseRequest();
    EXPECT_EQ(closes, 1);
}

TEST_F(PlatformWindowTest, theUnmaximizedGeometryFollowsOnlyANormalWindow)
{
    window.handleSizeChange(SizeChange::Restored, {700, 500});
    window.keepUnmaximizedGeometry();
    EXPECT_EQ(window.getUnmaximizedSize(), Size(700, 500));

    window.handleSizeChange(SizeChange::Maximized, {1920, 1080});
    window.keepUnmaximizedGeometry();
    EXPECT_EQ(window.getUnmaximizedSize(), Size(700, 500));
}

TEST_F(PlatformWindowTest, theRendererIsGLUntilASourceNamesAnother)
{
    // Makes getRenderBackend callable from the test through a public using declaration.
    struct Probe : FakeWindow
    {
        using PlatformWindow::getRenderBackend;
    } probe;
    EXPECT_EQ(probe.getRenderBackend(), "gl");
    probe.setRenderBackendSource([] { return std::string("vulkan"); });
    EXPECT_EQ(probe.getRenderBackend(), "vulkan");
}

}
