#pragma once

#include "inputrecorder.h"
#include "x11peer.h"

#include <framework/window/x11window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// A window of its own per test on the X server named by DISPLAY, watched and
// driven from a second connection, with what it reported recorded. Without
// DISPLAY the tests skip. The test's thread is the main thread: what the
// window posts to it runs at once.
class X11WindowFixture : public testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Polls the window until the condition holds; false after two seconds.
    // With ClockUpdate::Keep the clock stays where the test put it.
    enum class ClockUpdate {
        Update,
        Keep,
    };
    bool pollUntil(const std::function<bool()>& condition, ClockUpdate clock = ClockUpdate::Update);
    void pollFor(std::chrono::milliseconds duration, ClockUpdate clock = ClockUpdate::Update);

    unsigned long nativeWindow() const { return window.getWindowHandle().window; }
    // Waits until the server has done what the window asked of it, so that
    // the peer's connection sees it too.
    void syncWithServer() const;

    // Shown, mapped and first reported.
    void openShown();

    // One connection for the whole run: a server started without -noreset
    // resets whenever its last client leaves, and refuses connections while
    // it does.
    static X11Peer& sharedPeer();

    std::optional<X11ServerLock> serverLock;
    X11Peer& peer = sharedPeer();
    X11Window window;
    std::vector<Size> resizes;
    int closes = 0;
    InputRecorder recorder;
};
