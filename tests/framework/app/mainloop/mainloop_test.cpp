// The application's whole life in this process, once: its own test program,
// since g_app starts and stops only once per process. Needs an X server.

#include <framework/app/applicationcontext.h>
#include <framework/app/graphicalapplication.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/ui/userinterface.h>

#include <support/logcapture.h>
#include <support/vfsfixture.h>
#include <support/x11peer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace {

// Records two frames of the interface, then fails on the third.
class FailingInterface : public UserInterface
{
public:
    void render(DrawPoolType type) override
    {
        if (++renders == 3)
            throw std::runtime_error("the interface fell apart");
        UserInterface::render(type);
    }

    std::atomic<int> renders{0};
};

class GraphicalApplicationLife : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the application's window needs an X server (DISPLAY)";
        displayShare.emplace(X11ServerLock::Mode::Shared);
    }

    std::optional<X11ServerLock> displayShare;
};

// NOTE: before, the failure ended the logic thread alone, and the main loop
// went on drawing the last frames forever, deaf to scripts and to the
// window's close button.
TEST_F(GraphicalApplicationLife, aLogicThreadThatThrowsLogsAndStopsTheApplication)
{
    FailingInterface ui;
    g_app.setUserInterface(&ui);
    LogCapture log;
    g_app.init({"zembra"}, std::make_unique<GraphicalApplicationContext>(32, nullptr, registerFrameworkLuaApi));

    g_app.run();

    EXPECT_TRUE(log.saw("ERROR: The logic thread stopped: the interface fell apart")) << log.text();
    EXPECT_EQ(ui.renders.load(), 3);
    EXPECT_FALSE(g_app.isRunning());
    EXPECT_FALSE(g_app.isStopping());

    g_app.deinit();
    g_app.terminate();
    g_app.setUserInterface(nullptr);
    EXPECT_TRUE(g_app.isTerminated());
}

} // namespace
