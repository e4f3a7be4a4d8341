/*
 * Shows the window first and starts the painter only for a backend other than Vulkan, since the
 * painter needs the window's GL context. The destructor lets the painter go before the window for
 * the same reason.
 */
#include "presentwindow.h"

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/graphics.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

PresentWindow::PresentWindow(std::string_view backend) : m_withGl(backend != PlatformWindow::kVulkanBackend)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    startMainThreadDispatcher();
    m_window.setRenderBackendSource([backend = std::string(backend)] { return backend; });
    // With GL, makes the window's context current.
    m_window.init();
    m_window.show();
    // Waits about two seconds at most, then goes on even if the window is not shown.
    for (int i = 0; i < 200 && !m_window.isVisible(); ++i) {
        m_window.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The window applies it on the main thread's next poll.
    m_window.setVerticalSync(false);
    g_mainThreadDispatcher.poll();
    if (m_withGl) {
        g_graphics.init(m_window.getSize());
        g_graphics.setViewportSize(m_window.getSize());
    }
}

PresentWindow::~PresentWindow()
{
    if (m_withGl)
        g_graphics.releasePainter();
    m_window.terminate();
}
