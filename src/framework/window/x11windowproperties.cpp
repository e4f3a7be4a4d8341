// How the X11 window changes its look and behaviour when asked: title, icon,
// clipboard, fullscreen, vertical sync, minimum size and title-bar colour.

#include "x11window.h"

#include "windowimage.h"

#include <framework/core/color.h>
#include <framework/core/logger.h>
#include <framework/core/unicode.h>
#include <framework/events/eventdispatcher.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The icon as _NET_WM_ICON holds it: width, height, then one ARGB word per
// pixel, each in a long as Xlib hands 32-bit properties over.
std::vector<long> iconProperty(const WindowImage& icon)
{
    std::vector<long> words;
    words.reserve(2 + icon.pixels.size() / 4);
    words.push_back(icon.size.width);
    words.push_back(icon.size.height);
    for (size_t pixel = 0; pixel < icon.pixels.size(); pixel += 4) {
        const uint8_t* rgba = &icon.pixels[pixel];
        words.push_back(static_cast<long>(static_cast<unsigned long>(rgba[3]) << 24 | static_cast<unsigned long>(rgba[0]) << 16 |
            static_cast<unsigned long>(rgba[1]) << 8 | rgba[2]));
    }
    return words;
}

// Whether one request carries that many 32-bit words, with room for its header.
bool fitsOneRequest(Display* display, size_t words)
{
    long units = XExtendedMaxRequestSize(display);
    if (units == 0)
        units = XMaxRequestSize(display);
    return words + 16 <= static_cast<size_t>(units);
}

}

void X11Window::setTitle(std::string_view title)
{
    g_mainThreadDispatcher.addEvent([this, title = std::string(title)] {
        if (!m_window)
            return;
        // WM_NAME is Latin-1 by the conventions, the interface's own text;
        // newer window managers read the UTF-8 name.
        XStoreName(m_display, m_window, title.c_str());
        const std::string utf8 = stdext::latin1_to_utf8(title);
        XChangeProperty(m_display, m_window, m_atoms.name, m_atoms.utf8String, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
        XFlush(m_display);
    });
}

void X11Window::setIcon(const WindowImage& icon)
{
    g_mainThreadDispatcher.addEvent([this, icon] {
        if (!m_window)
            return;
        if (!icon.holdsItsSize()) {
            g_logger.error("The app icon holds no picture of its size {}x{}", icon.size.width, icon.size.height);
            return;
        }
        const std::vector<long> words = iconProperty(icon);
        if (!fitsOneRequest(m_display, words.size())) {
            g_logger.error("The app icon of {}x{} is too large for the window system", icon.size.width, icon.size.height);
            return;
        }
        // One property holds the small and the big icon: window managers
        // scale it to what they show.
        XChangeProperty(m_display, m_window, m_atoms.icon, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(words.data()), static_cast<int>(words.size()));
        XFlush(m_display);
    });
}

void X11Window::setClipboardText(std::string_view text)
{
    g_mainThreadDispatcher.addEvent([this, text = std::string(text)] { m_clipboard.setText(text); });
}

std::string X11Window::getClipboardText() const
{
    return m_clipboard.getText();
}

void X11Window::setFullscreen(bool fullscreen)
{
    if (m_fullscreen.exchange(fullscreen) == fullscreen)
        return;
    g_mainThreadDispatcher.addEvent([this, fullscreen] { applyFullscreen(fullscreen); });
}

void X11Window::applyFullscreen(bool fullscreen)
{
    // A hidden window has no window manager to ask: show writes the state,
    // and the window manager takes it from there, the way back included.
    if (!m_window || m_hidden.load())
        return;
    requestWindowState(fullscreen ? StateChange::Add : StateChange::Remove, m_atoms.fullscreen, 0);
    XFlush(m_display);
}

void X11Window::setVerticalSync(bool enabled)
{
    m_verticalSync.store(enabled);
    m_verticalSyncApplied.store(false);
    g_mainThreadDispatcher.addEvent([this, enabled] { applyVerticalSync(enabled); });
}

void X11Window::applyVerticalSync(bool enabled)
{
    if (!hasGLContext()) {
        applyVulkanVerticalSync(enabled);
        return;
    }
    if (!m_egl.setSwapInterval(enabled ? 1 : 0)) {
        g_logger.error("Error while setting vsync");
        return;
    }
    m_verticalSyncApplied.store(enabled);
}

void X11Window::setMinimumSize(const Size& size)
{
    g_mainThreadDispatcher.addEvent([this, size] {
        m_minimumSize.store(size);
        if (!m_window)
            return;
        writeNormalHints();
        XFlush(m_display);
    });
}

void X11Window::setTitleBarColor(const Color& color)
{
    g_mainThreadDispatcher.addEvent([this, color] {
        if (!m_window) {
            g_logger.warning("Window not created yet, cannot set title bar color");
            return;
        }
        // The window manager draws the title bar in its own theme's colours;
        // X has no way to ask it for another.
        g_logger.debug("No title bar color on X11: RGB({}, {}, {}) left to the window manager", color.r(), color.g(), color.b());
    });
}
