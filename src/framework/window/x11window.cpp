/*
 * Opens the X connection, creates the window and keeps it in step with the window manager and the
 * program. init builds everything in a fixed order, since the visual must be known before the
 * window exists, and the properties, cursor, keyboard and input method need the window or its
 * connection. move, resize and maximize are queued to the main thread and look at m_window when
 * they run, while show and hide act at once on the calling thread. poll drains the event queue on
 * the main thread, and terminate releases what init made, with the connection last.
 */
#include "x11window.h"

#include <framework/platform/platformidentity.h>

#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/core/statszone.h>
#include <framework/core/unicode.h>
#include <framework/events/eventdispatcher.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {

// StructureNotifyMask brings the size, map and unmap events, and PropertyChangeMask the window
// manager's changes to the window's state property. openInputMethod selects events again and must
// repeat this mask.
constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask |
    FocusChangeMask | PropertyChangeMask;

// The source of a request: a normal application.
constexpr long kApplicationSource = 1;

// Xlib ignores the return value and carries on after the failed request. Errors arrive
// asynchronously, so the logged one may belong to a request made well before the current call.
int logXError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text));
    g_logger.error("X error: {} (request {}, resource {})", text, static_cast<int>(error->request_code), error->resourceid);
    return 0;
}

// Xlib ends the process if this handler returns, so nothing can be recovered here.
int endOnLostDisplay(Display*)
{
    g_logger.fatal("Lost the connection to the X display");
    return 0;
}

void initXlibThreads()
{
    static std::once_flag once;
    // The handlers are global to the process, so one installation serves every window and
    // connection.
    std::call_once(once, [] {
        // Has to come before any other Xlib call, or connections opened earlier would lack the
        // locks that calls from several threads depend on.
        XInitThreads();
        // Xlib's own handlers end the process on any error of any request.
        XSetErrorHandler(logXError);
        XSetIOErrorHandler(endOnLostDisplay);
    });
}

// The client area centred on the display, as the truncated float halves of
// the space around it.
Point centredPosition(const Size& display, const Size& window)
{
    // The cast cuts towards zero: a display 1920 wide and a window 801 wide leave 1119, half is
    // 559.5, and x is 559. A window larger than the display gets a negative position: 800 less
    // 1025 gives -112.
    return {static_cast<int>(static_cast<float>(display.width - window.width) * 0.5f),
        static_cast<int>(static_cast<float>(display.height - window.height) * 0.5f)};
}

}

void X11Window::init()
{
    openDisplay();

    const bool withGL = getRenderBackend() != kVulkanBackend;
    // A window's visual is fixed at creation, so for OpenGL the EGL configuration is chosen first
    // and the window built to match it. Vulkan takes the screen's default visual.
    const unsigned long visual =
        withGL ? m_egl.chooseConfig(m_display) : XVisualIDFromVisual(DefaultVisual(m_display, DefaultScreen(m_display)));
    createWindow(visual);
    setWindowProperties();
    setUpCursor();
    setUpKeyboard();
    openInputMethod();

    if (!withGL) {
        g_logger.info("renderBackend=vulkan: skipping OpenGL context creation");
        return;
    }
    m_egl.createContext(m_window);
}

void X11Window::openDisplay()
{
    initXlibThreads();
    // A null name makes Xlib use the DISPLAY environment variable; XDisplayName resolves it the
    // same way for the message.
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        g_logger.fatal("Unable to open the X display '{}'", XDisplayName(nullptr));
}

void X11Window::createWindow(unsigned long visual)
{
    XVisualInfo wanted{};
    wanted.visualid = visual;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(m_display, VisualIDMask, &wanted, &count);
    if (!found)
        g_logger.fatal("Unable to find the X visual {}", visual);
    // Kept so that ensureGLContext can later choose an EGL configuration that fits this window.
    m_visual = visual;

    const ::Window root = DefaultRootWindow(m_display);
    // The visual may differ from the root window's. The server then refuses a window that inherits
    // its parent's colormap or border, so both are given explicitly here and in the attributes.
    m_colormap = XCreateColormap(m_display, root, found->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = m_colormap;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = kEventMask;

    const Size size = getSize();
    const Point position = centredPosition(getDisplaySize(), size);
    m_position.store(position);
    m_configuredSize = size;
    // A window that starts maximized or fullscreen leaves the stored normal geometry alone, since
    // this size is not the one to return to.
    if (!isMaximized() && !isFullscreen()) {
        m_unmaximizedPosition.store(position);
        m_unmaximizedSize.store(size);
    }

    // Created unmapped: the window stays hidden until show.
    m_window = XCreateWindow(m_display, root, position.x, position.y, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height),
        0, found->depth, InputOutput, found->visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    // The visual info supplies the depth and visual for the call above, so it is freed only now.
    XFree(found);
    if (!m_window)
        g_logger.fatal("Unable to create window");
}

void X11Window::setWindowProperties()
{
    char* names[] = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"), const_cast<char*>("_NET_WM_STATE"),
        const_cast<char*>("_NET_WM_STATE_MAXIMIZED_VERT"), const_cast<char*>("_NET_WM_STATE_MAXIMIZED_HORZ"),
        const_cast<char*>("_NET_WM_STATE_FULLSCREEN"), const_cast<char*>("_NET_WM_PID"), const_cast<char*>("_NET_WM_NAME"),
        const_cast<char*>("_NET_WM_ICON"), const_cast<char*>("UTF8_STRING")};
    // The atoms come back in the order of the names and fill m_atoms by position: names[2],
    // _NET_WM_STATE, lands in windowState. A new name must take the same place in the list, in the
    // initializer and in the struct.
    Atom atoms[std::size(names)] = {};
    XInternAtoms(m_display, names, static_cast<int>(std::size(names)), False, atoms);
    m_atoms = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7], atoms[8], atoms[9]};

    XClassHint classHint{const_cast<char*>(kWindowClass), const_cast<char*>(kWindowClass)};
    XSetClassHint(m_display, m_window, &classHint);
    // With this protocol declared, the window manager asks for a close by a client message instead
    // of cutting the connection.
    XSetWMProtocols(m_display, m_window, &m_atoms.deleteWindow, 1);
    // A long, not a pid_t: Xlib reads properties of format 32 as an array of longs, even where a
    // long has 64 bits.
    const long processId = getpid();
    XChangeProperty(
        m_display, m_window, m_atoms.processId, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&processId), 1);
    writeNormalHints();
    m_clipboard.init(m_display, m_window);
}

void X11Window::writeNormalHints()
{
    const Point position = getPosition();
    const Size minimum = getMinimumSize();
    XSizeHints hints{};
    // PPosition marks the position as the program's choice, not the user's, so a window manager
    // may still place the window elsewhere.
    hints.flags = PPosition | PMinSize;
    hints.x = position.x;
    hints.y = position.y;
    hints.min_width = minimum.width;
    hints.min_height = minimum.height;
    XSetWMNormalHints(m_display, m_window, &hints);
}

void X11Window::setUpKeyboard()
{
    // Without it a held key arrives as release and press pairs, which would
    // defeat the program's own key repeat.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_display, True, &supported);
    if (!supported)
        g_logger.warning("The X server cannot report held keys without releases; held keys will not repeat smoothly");
    // Num Lock has no fixed modifier bit, so the server's mapping is asked for it. The mask is 0
    // when no modifier carries the key.
    m_numLockMask = XkbKeysymToModifiers(m_display, XK_Num_Lock);
}

void X11Window::openInputMethod()
{
    m_inputMethod = XOpenIM(m_display, nullptr, nullptr, nullptr);
    if (m_inputMethod) {
        // These styles leave the display of unfinished text and status to the input method, so the
        // window draws neither.
        m_inputContext = XCreateIC(
            m_inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, m_window, XNFocusWindow, m_window, nullptr);
    }
    // Covers both failures, no input method and no context for it; the window works on without
    // either.
    if (!m_inputContext) {
        g_logger.warning("No X input method; typed text is limited to what the keys' symbols spell");
        return;
    }
    // The input method may need events of its own.
    long filterMask = 0;
    XGetICValues(m_inputContext, XNFilterEvents, &filterMask, nullptr);
    // XSelectInput replaces the whole mask, so the window's own events are included again beside
    // the input method's.
    XSelectInput(m_display, m_window, kEventMask | filterMask);
}

void X11Window::terminate()
{
    // Everything that uses the connection goes before XCloseDisplay: the EGL and clipboard parts,
    // the input context ahead of its input method, and the cursors while the window they are set
    // on still exists.
    m_egl.terminate();
    m_clipboard.terminate();
    if (m_display) {
        if (m_inputContext)
            XDestroyIC(m_inputContext);
        if (m_inputMethod)
            XCloseIM(m_inputMethod);
        releaseCursors();
        if (m_window)
            XDestroyWindow(m_display, m_window);
        if (m_colormap)
            XFreeColormap(m_display, m_colormap);
        XCloseDisplay(m_display);
    }
    m_inputContext = nullptr;
    m_inputMethod = nullptr;
    // Queued operations test m_window when they run, so those still waiting do nothing after this.
    // The null display likewise makes poll return at once.
    m_window = 0;
    m_colormap = 0;
    m_visual = 0;
    m_display = nullptr;
    m_hidden.store(true);
    m_visible.store(false);
    m_focused.store(false);
}

NativeWindowHandle X11Window::getWindowHandle() const
{
    return {m_display, m_window};
}

void X11Window::move(const Point& position)
{
    g_mainThreadDispatcher.addEvent([this, position] {
        // Tested inside the event, not at the call, because the window may be gone by the time the
        // main thread gets here.
        if (!m_window)
            return;
        XMoveWindow(m_display, m_window, position.x, position.y);
        XFlush(m_display);
    });
}

void X11Window::resize(const Size& size)
{
    g_mainThreadDispatcher.addEvent([this, size] {
        // A size below the minimum is dropped whole, not clamped, so the window keeps the size it
        // has.
        if (!m_window || isBelowMinimumSize(size))
            return;
        XResizeWindow(m_display, m_window, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        XFlush(m_display);
    });
}

void X11Window::maximize()
{
    g_mainThreadDispatcher.addEvent([this] {
        // While hidden, show opens the window maximized.
        const bool mapped = !m_hidden.load() && m_window;
        // Set even when the window is hidden, because show writes the state property from this
        // flag.
        m_maximized.store(true);
        if (!mapped)
            return;
        requestWindowState(StateChange::Add, m_atoms.maximizedVertically, m_atoms.maximizedHorizontally);
        XFlush(m_display);
    });
}

void X11Window::show()
{
    m_hidden.store(false);
    m_visible.store(true);
    if (!m_window)
        return;
    // The property has to be in place before the map request, as that is when the window manager
    // reads it. Once mapped, changes go through requestWindowState instead.
    writeWindowState();
    XMapRaised(m_display, m_window);
    XFlush(m_display);
}

void X11Window::hide()
{
    m_hidden.store(true);
    m_visible.store(false);
    if (!m_window)
        return;
    // Withdrawing also tells the window manager, unlike a plain unmap. A manager may then clear
    // the state property, which is why show writes it afresh each time.
    XWithdrawWindow(m_display, m_window, DefaultScreen(m_display));
    XFlush(m_display);
}

void X11Window::writeWindowState()
{
    Atom states[3] = {};
    int count = 0;
    if (isMaximized()) {
        states[count++] = m_atoms.maximizedVertically;
        states[count++] = m_atoms.maximizedHorizontally;
    }
    if (isFullscreen())
        states[count++] = m_atoms.fullscreen;
    // A count of 0 writes an empty list and so clears old states; maximized and fullscreen
    // together give three atoms.
    XChangeProperty(
        m_display, m_window, m_atoms.windowState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(states), count);
}

void X11Window::requestWindowState(StateChange change, unsigned long first, unsigned long second)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = m_atoms.windowState;
    event.xclient.format = 32;
    // The message's layout is set by the window manager convention: the action, up to two states,
    // then the source. Sending both maximized atoms in one message makes them a single change.
    event.xclient.data.l[0] = static_cast<long>(change);
    event.xclient.data.l[1] = static_cast<long>(first);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = kApplicationSource;
    // Goes to the root window, where the window manager listens with these masks. It is only a
    // request; the outcome shows later in the window's state property.
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool X11Window::readMaximizedState()
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Reads at most 64 atoms. If the request fails, the known flag stands; a missing property
    // succeeds with a count of 0 and reads as not maximized.
    if (XGetWindowProperty(m_display, m_window, m_atoms.windowState, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining, &data) !=
        Success)
        return isMaximized();
    bool vertically = false;
    bool horizontally = false;
    // Xlib hands 32-bit properties over as longs.
    const auto* states = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; format == 32 && i < count; ++i) {
        vertically |= states[i] == m_atoms.maximizedVertically;
        horizontally |= states[i] == m_atoms.maximizedHorizontally;
    }
    if (data)
        XFree(data);
    // A window stretched in one direction only does not count as maximized.
    return vertically && horizontally;
}

void X11Window::poll()
{
    const StatsZone zone(StatsCategory::Polling, "PollWindow");
    if (!m_display)
        return;
    m_input.repeatHeldKeys(g_clock.millis());
    // XNextEvent blocks on an empty queue, so XPending is asked before each one. It also flushes
    // the requests still waiting to be sent.
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        // The input method takes the events it composes text from.
        if (XFilterEvent(&event, None) || m_clipboard.handleEvent(event))
            continue;
        handleEvent(event);
    }
    // Runs once the queue is drained, so it works after the whole batch of events and not between
    // two of them.
    keepUnmaximizedGeometry();
    animateCursor();
}

void X11Window::swapBuffers()
{
    m_egl.swapBuffers();
}

void X11Window::ensureGLContext()
{
    if (hasGLContext() || !m_window)
        return;
    // EGL has no display yet when init skipped OpenGL. The window exists by now, so the
    // configuration is picked for its visual rather than the other way round.
    if (!m_egl.hasDisplay())
        m_egl.chooseConfig(m_display, m_visual);
    m_egl.createContext(m_window);
}

void X11Window::displayFatalError(std::string_view message)
{
    // A desktop has no message box that every X server offers; the text goes
    // where the person who started the program reads it, without waiting.
    const std::string text = "FATAL ERROR: " + stdext::latin1_to_utf8(message) + "\n";
    // Writes by length, so a null character inside the message does not cut it short.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

Size X11Window::getDisplaySize() const
{
    if (!m_display)
        return {0, 0};
    const int screen = DefaultScreen(m_display);
    // The size of the whole X screen, which can span several monitors; createWindow centres the
    // window on that area.
    return {DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)};
}

std::string X11Window::getPlatformType() const
{
    return std::string(kPlatformType);
}
