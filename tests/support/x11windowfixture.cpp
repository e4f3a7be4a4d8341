/*
 * Runs each test against a real X window. SetUp takes the server lock and hooks the window's
 * callbacks to the recording fields, openShown maps the window, and every wait goes through
 * pollUntil, which pumps the window's events on the test's own thread.
 */
#include "x11windowfixture.h"

#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>
#include <thread>

void X11WindowFixture::SetUpTestSuite()
{
    // Runs once per suite, but the dispatchers are set up once per process.
    static std::once_flag ready;
    std::call_once(ready, [] {
        g_mainThreadDispatcher.init();
        g_dispatcher.init();
    });
}

void X11WindowFixture::SetUp()
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server: DISPLAY is not set";
    serverLock.emplace();
    ASSERT_TRUE(peer.isOpen()) << "cannot connect to the X server " << std::getenv("DISPLAY");
    window.setOnResize([this](const Size& size) { resizes.push_back(size); });
    window.setOnClose([this] { ++closes; });
    window.setOnInputEvent(recorder.callback());
}

// Also runs after a skip, when the window was never initialised.
void X11WindowFixture::TearDown()
{
    window.terminate();
    // Mouse releases post work that holds the window.
    g_dispatcher.poll();
}

bool X11WindowFixture::pollUntil(const std::function<bool()>& condition, ClockUpdate clock)
{
    using namespace std::chrono_literals;
    // Measured on the steady clock, so the limit still expires when g_clock is kept still.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (clock == ClockUpdate::Update)
            g_clock.update();
        window.poll();
        if (condition())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

void X11WindowFixture::pollFor(std::chrono::milliseconds duration, ClockUpdate clock)
{
    // pollUntil's limit applies here too: asking for 5s returns after about 2s.
    pollUntil([end = std::chrono::steady_clock::now() + duration] { return std::chrono::steady_clock::now() >= end; }, clock);
}

void X11WindowFixture::syncWithServer() const
{
    // False keeps events already queued for the window's next poll.
    if (auto* display = static_cast<Display*>(window.getWindowHandle().display))
        XSync(display, False);
}

void X11WindowFixture::openShown()
{
    window.init();
    window.show();
    ASSERT_TRUE(pollUntil([this] { return peer.isViewable(nativeWindow()) && !resizes.empty(); }));
}

X11Peer& X11WindowFixture::sharedPeer()
{
    static X11Peer peer;
    return peer;
}
