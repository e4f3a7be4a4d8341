/*
 * Keeps the window state that does not depend on the platform, and ends the platform's message
 * handling. Reports of size, pointer, focus and closing are checked or clamped, stored in the
 * atomic fields, and passed to the callbacks or to m_input. State is stored before a callback
 * runs, so the getters already give the new values inside it.
 */
#include "platformwindow.h"

#include <framework/core/clock.h>

#include <algorithm>

PlatformWindow::PlatformWindow() : m_input(g_clock.millis()) {}

std::string PlatformWindow::getRenderBackend() const
{
    return m_renderBackendSource ? m_renderBackendSource() : std::string("gl");
}

void PlatformWindow::applyVulkanVerticalSync(bool enabled)
{
    if (getRenderBackend() != kVulkanBackend)
        return;
    m_verticalSyncApplied.store(enabled);
    if (m_vulkanSwapChainResize)
        m_vulkanSwapChainResize(getSize());
}

bool PlatformWindow::isBelowMinimumSize(const Size& size) const
{
    // One short side is enough: against a minimum of 600 by 480, 800 by 400 is below it, while 600
    // by 480 itself is not.
    const Size minimum = getMinimumSize();
    return size.width < minimum.width || size.height < minimum.height;
}

void PlatformWindow::handleSizeChange(SizeChange change, const Size& clientSize)
{
    bool forced = false;
    switch (change) {
    case SizeChange::Restored:
        m_maximized.store(false);
        m_visible.store(true);
        forced = true;
        break;
    case SizeChange::Minimized: m_visible.store(false); break;
    case SizeChange::Maximized:
        m_maximized.store(true);
        m_visible.store(true);
        forced = true;
        break;
    case SizeChange::Other: break;
    }
    if (!isVisible())
        return;

    makeGLContextCurrent();
    const Size size{std::clamp(clientSize.width, kSmallestClientSize.width, kLargestClientSize.width),
        std::clamp(clientSize.height, kSmallestClientSize.height, kLargestClientSize.height)};
    // The clamped size is compared, so reports of 10 by 10 and then 20 by 20 both count as 32 by
    // 32 and the second one stops here.
    if (!forced && size == getSize())
        return;
    m_size.store(size);
    if (m_onResize)
        m_onResize(size);
}

void PlatformWindow::handleMouseMove(const Point& windowPosition)
{
    const Size size = getSize();
    const float density = getDisplayDensity();
    // Clamping happens in window pixels, before the division: in a window 1200 wide at density 2,
    // x 1300 becomes 1200 and then 600.
    const int x = std::clamp(windowPosition.x, 0, size.width);
    const int y = std::clamp(windowPosition.y, 0, size.height);
    m_input.mouseMovedTo({static_cast<int>(x / density), static_cast<int>(y / density)});
}

void PlatformWindow::handleFocusChange(bool focused)
{
    m_focused.store(focused);
    m_input.releaseHeldKeys();
}

void PlatformWindow::handleCloseRequest()
{
    if (m_onClose)
        m_onClose();
}

void PlatformWindow::keepUnmaximizedGeometry()
{
    if (isMaximized() || isFullscreen())
        return;
    m_unmaximizedPosition.store(getPosition());
    m_unmaximizedSize.store(getSize());
}
