#include "x11peer.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

X11ServerLock::X11ServerLock()
{
    // One lock per server: the display name with its separators made safe.
    std::string name = XDisplayName(nullptr);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == ':'; }, '_');
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("zembra-x-server" + name + ".lock");
    m_file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_file >= 0)
        ::flock(m_file, LOCK_EX);
}

X11ServerLock::~X11ServerLock()
{
    if (m_file >= 0)
        ::close(m_file);
}

X11Peer::X11Peer()
{
    if (!std::getenv("DISPLAY"))
        return;
    // A server without -noreset resets when its last client leaves (the
    // previous test program) and refuses connections for a moment.
    for (int attempt = 0; attempt < 100 && !m_display; ++attempt) {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

X11Peer::~X11Peer()
{
    if (!m_display)
        return;
    if (m_savedRepeatDelay)
        XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, m_savedRepeatDelay, m_savedRepeatInterval);
    XCloseDisplay(m_display);
}

bool X11Peer::isViewable(unsigned long window) const
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
}

Point X11Peer::rootPosition(unsigned long window) const
{
    Point position;
    ::Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &position.x, &position.y, &child);
    return position;
}

Size X11Peer::size(unsigned long window) const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    return {attributes.width, attributes.height};
}

std::string X11Peer::windowClass(unsigned long window) const
{
    XClassHint hint{};
    if (!XGetClassHint(m_display, window, &hint))
        return {};
    std::string name = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

std::vector<std::string> X11Peer::windowState(unsigned long window) const
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
    std::vector<std::string> names;
    if (XGetWindowProperty(m_display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining, &data) != Success)
        return names;
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        char* name = XGetAtomName(m_display, atoms[i]);
        names.emplace_back(name);
        XFree(name);
    }
    if (data)
        XFree(data);
    return names;
}

void X11Peer::requestClose(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XSync(m_display, False);
}

void X11Peer::focus(unsigned long window)
{
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

void X11Peer::pressKey(unsigned long keySym)
{
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keySym), True, CurrentTime);
    XSync(m_display, False);
}

void X11Peer::releaseKey(unsigned long keySym)
{
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keySym), False, CurrentTime);
    XSync(m_display, False);
}

void X11Peer::movePointer(const Point& rootPosition)
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootPosition.x, rootPosition.y, CurrentTime);
    XSync(m_display, False);
}

void X11Peer::pressButton(unsigned int button)
{
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XSync(m_display, False);
}

void X11Peer::releaseButton(unsigned int button)
{
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XSync(m_display, False);
}

void X11Peer::setKeyRepeat(unsigned int delay, unsigned int interval)
{
    if (!m_savedRepeatDelay)
        XkbGetAutoRepeatRate(m_display, XkbUseCoreKbd, &m_savedRepeatDelay, &m_savedRepeatInterval);
    XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, delay, interval);
    XSync(m_display, False);
}
