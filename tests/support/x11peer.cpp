/*
 * Acts as a second X client beside the program under test: it looks at that program's windows,
 * feeds it keys and pointer input, and plays the other side of clipboard transfers. The queries
 * and input share one connection, opened in the constructor and null without a reachable server,
 * so a caller checks for it before anything else. Clipboard work also shares one small window,
 * made on demand. Pasting sends a conversion request and pumps events until the answer is stored
 * on that window; copying takes ownership and answers requests until told to stop. A file lock
 * keeps test processes on the same server from running over each other.
 */
#include "x11peer.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

X11ServerLock::X11ServerLock()
{
    // One lock per server: the display name with its separators made safe.
    std::string name = XDisplayName(nullptr);
    // A display of ":0" becomes "_0" and the file "zembra-x-server_0.lock"; a slash left in would
    // be taken for a directory.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == ':'; }, '_');
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("zembra-x-server" + name + ".lock");
    m_file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Blocks until the process holding the lock lets go. O_CLOEXEC above matters here: a program
    // the test starts would otherwise inherit the descriptor and keep the lock held.
    if (m_file >= 0)
        ::flock(m_file, LOCK_EX);
}

X11ServerLock::~X11ServerLock()
{
    // Closing the descriptor releases the lock. The file itself stays, so that the next process
    // locks the same one.
    if (m_file >= 0)
        ::close(m_file);
}

X11Peer::X11Peer()
{
    // m_display stays null here, and most methods hand it to Xlib unchecked.
    if (!std::getenv("DISPLAY"))
        return;
    // A server without -noreset resets when its last client leaves (the
    // previous test program) and refuses connections for a moment.
    for (int attempt = 0; attempt < 100 && !m_display; ++attempt) {
        // 100 attempts 20 ms apart give the server about two seconds; after that m_display is left
        // null.
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

X11Peer::~X11Peer()
{
    if (!m_display)
        return;
    if (m_window)
        XDestroyWindow(m_display, m_window);
    // The repeat rate belongs to the server and outlives this connection, so it has to be put back
    // before closing. A saved delay of zero means setKeyRepeat has saved nothing.
    if (m_savedRepeatDelay)
        XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, m_savedRepeatDelay, m_savedRepeatInterval);
    XCloseDisplay(m_display);
}

// IsViewable requires the window and its ancestors to be mapped; a mapped window inside an
// unmapped parent gives false.
bool X11Peer::isViewable(unsigned long window) const
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
}

// Searches the direct children of the root and returns 0 when none fits. The visibility test
// passes over unmapped helper windows that carry the same process id.
unsigned long X11Peer::windowOfProcess(long pid) const
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return 0;
    const std::unique_ptr<::Window, int (*)(void*)> ownedChildren(children, XFree);
    for (unsigned int index = 0; index < count; ++index) {
        // A window without the property gives an empty list, which is unequal to the one-element
        // list even for a pid of 0.
        if (cardinalProperty(children[index], "_NET_WM_PID") == std::vector<long>{pid} && isViewable(children[index]))
            return children[index];
    }
    return 0;
}

void X11Peer::raise(unsigned long window)
{
    // XSync returns once the server has handled the request, so the effect is in place for
    // whatever the test does next. The input methods below end the same way.
    XRaiseWindow(m_display, window);
    XSync(m_display, False);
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

// The point is relative to the window, which must be viewable for XGetImage to succeed; without an
// image the result is a default Rgb.
X11Peer::Rgb X11Peer::pixel(unsigned long window, const Point& point) const
{
    XImage* image = XGetImage(m_display, window, point.x, point.y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return {};
    const unsigned long value = XGetPixel(image, 0, 0);
    // Moves the mask down to bit 0 and the value with it: for mask 0x00FF00 and value 0x123456 the
    // shift is 8, leaving 0x1234 & 0xFF = 0x34. The zero check keeps an empty mask from looping
    // forever.
    const auto channel = [value](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<uint8_t>((value >> shift) & mask);
    };
    const Rgb rgb{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

std::string X11Peer::windowClass(unsigned long window) const
{
    XClassHint hint{};
    if (!XGetClassHint(m_display, window, &hint))
        return {};
    // WM_CLASS holds an instance name and a class; the class is returned, but both strings were
    // allocated by Xlib and need freeing.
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
    // Xlib delivers 32-bit items as longs, the size of an Atom, so the cast is valid. A window
    // without the property leaves the count at 0 and the loop is skipped.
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

// Asks for closing the way a window manager does: the program gets a message and decides for
// itself, unlike XDestroyWindow.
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

// The event enters the server like real input and goes to the focused window, so focus comes
// first. The key stays down, and may auto-repeat, until releaseKey. XTest takes a delay as its
// last argument; CurrentTime is 0, meaning at once.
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

// Takes root coordinates: add the window's rootPosition to a point inside it.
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
    // Saved on the first call alone. With a server at 660/40, calls for 200/20 and then 100/10
    // still leave 660/40 to restore; saving again would keep the test's own 200/20.
    if (!m_savedRepeatDelay)
        XkbGetAutoRepeatRate(m_display, XkbUseCoreKbd, &m_savedRepeatDelay, &m_savedRepeatInterval);
    XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, delay, interval);
    XSync(m_display, False);
}

namespace {

constexpr auto kAnswerTimeout = std::chrono::seconds(2);

using XMemory = std::unique_ptr<unsigned char, int (*)(void*)>;

}

unsigned long X11Peer::atom(const std::string& name) const
{
    return XInternAtom(m_display, name.c_str(), False);
}

// A missing property, or one not made of bytes, gives nullopt, while an existing empty one gives
// an empty string. The length limit counts 32-bit units, so up to 4 MiB is read.
std::optional<std::string> X11Peer::textProperty(unsigned long window, const std::string& name) const
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, atom(name), 0, 1 << 20, False, AnyPropertyType, &type, &format, &count, &remaining, &data) !=
        Success)
        return std::nullopt;
    const XMemory owned(data, XFree);
    if (type == None || format != 8)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(data), count);
}

std::vector<long> X11Peer::cardinalProperty(unsigned long window, const std::string& name) const
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, atom(name), 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) !=
        Success)
        return {};
    const XMemory owned(data, XFree);
    if (format != 32)
        return {};
    // Xlib hands 32-bit items over in longs, sign-extended; a CARDINAL is
    // unsigned.
    const auto* values = reinterpret_cast<const long*>(data);
    // Where long has 64 bits, 0xFFFFFFFF arrives as -1 and the mask turns it back into 4294967295.
    std::vector<long> cardinals;
    for (unsigned long item = 0; item < count; ++item)
        cardinals.push_back(values[item] & 0xFFFFFFFFL);
    return cardinals;
}

Size X11Peer::minimumSize(unsigned long window) const
{
    XSizeHints hints{};
    long supplied = 0;
    // The width and height mean something only when PMinSize is set; otherwise the answer is 0 by
    // 0.
    if (!XGetWMNormalHints(m_display, window, &hints, &supplied) || !(hints.flags & PMinSize))
        return {0, 0};
    return {hints.min_width, hints.min_height};
}

X11Peer::CursorImage X11Peer::cursorImage() const
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 1;
    int minor = 0;
    // XFixes expects a client to negotiate the version before its other requests, so this comes
    // before fetching the image.
    if (!XFixesQueryExtension(m_display, &eventBase, &errorBase) || !XFixesQueryVersion(m_display, &major, &minor))
        return {};
    XFixesCursorImage* image = XFixesGetCursorImage(m_display);
    if (!image)
        return {};
    CursorImage cursor{{image->width, image->height}, {image->xhot, image->yhot}, {}};
    // Xlib hands the 32-bit pixels over as longs.
    for (size_t pixel = 0; pixel < static_cast<size_t>(image->width) * image->height; ++pixel)
        cursor.pixels.push_back(static_cast<uint32_t>(image->pixels[pixel]));
    XFree(image);
    return cursor;
}

// Stays unmapped: a window need not be visible to own a selection or receive one.
unsigned long X11Peer::ownWindow()
{
    if (!m_window)
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    return m_window;
}

// The owner writes its data to a property on the peer's window and then sends SelectionNotify. A
// refusal and a timeout both give nullopt.
std::optional<X11Peer::Property> X11Peer::convertClipboard(const std::string& target, const std::function<void()>& pollOwner)
{
    const Atom property = atom("PEER_CLIPBOARD");
    XConvertSelection(m_display, atom("CLIPBOARD"), atom(target), property, ownWindow(), CurrentTime);
    XFlush(m_display);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Lets an owner driven by the test's own thread handle the request; without it the answer
        // could not come before the deadline.
        pollOwner();
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != SelectionNotify || event.xselection.requestor != m_window)
                continue;
            if (event.xselection.property == None)
                return std::nullopt;
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* data = nullptr;
            // Passing True deletes the property once it is read to the end, so that a later
            // conversion doesn't find old data.
            XGetWindowProperty(m_display, m_window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &remaining, &data);
            const XMemory owned(data, XFree);
            // The size in memory, not on the wire: with 64-bit longs, three atoms take 24 bytes
            // rather than 12. clipboardTargets divides by sizeof(Atom) to get the 3 back.
            const size_t size = format == 32 ? count * sizeof(long) : count * static_cast<size_t>(format / 8);
            return Property{type, format, std::string(reinterpret_cast<const char*>(data), data ? size : 0)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

std::optional<std::string> X11Peer::readClipboard(const std::string& target, const std::function<void()>& pollOwner)
{
    const std::optional<Property> answer = convertClipboard(target, pollOwner);
    if (!answer || answer->format != 8)
        return std::nullopt;
    return answer->bytes;
}

std::vector<std::string> X11Peer::clipboardTargets(const std::function<void()>& pollOwner)
{
    const std::optional<Property> answer = convertClipboard("TARGETS", pollOwner);
    std::vector<std::string> names;
    if (!answer || answer->format != 32 || answer->type != XA_ATOM)
        return names;
    const auto* atoms = reinterpret_cast<const Atom*>(answer->bytes.data());
    for (size_t i = 0; i < answer->bytes.size() / sizeof(Atom); ++i) {
        char* name = XGetAtomName(m_display, atoms[i]);
        names.emplace_back(name ? name : "");
        XFree(name);
    }
    return names;
}

void X11Peer::ownClipboard()
{
    XSetSelectionOwner(m_display, atom("CLIPBOARD"), ownWindow(), CurrentTime);
    XSync(m_display, False);
}

// Requests are answered only while this runs, up to the timeout; the peer remains the owner
// afterwards. Events of other kinds are dropped.
void X11Peer::serveClipboard(const std::vector<std::pair<std::string, std::string>>& offers, const std::function<bool()>& done)
{
    ownClipboard();
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionRequest)
                answerRequest(event, offers);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void X11Peer::answerRequest(const XEvent& event, const std::vector<std::pair<std::string, std::string>>& offers)
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor it was refused; it is replaced below once data has been stored for
    // the target.
    reply.xselection.property = None;
    if (request.target == atom("TARGETS")) {
        // The list names TARGETS itself too, so two offers give three atoms. Format 32 data must
        // be passed as longs, which Atom matches.
        std::vector<Atom> targets{atom("TARGETS")};
        for (const auto& [target, data] : offers)
            targets.push_back(atom(target));
        XChangeProperty(m_display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
        reply.xselection.property = request.property;
    }
    for (const auto& [target, data] : offers) {
        if (request.target != atom(target))
            continue;
        XChangeProperty(m_display, request.requestor, request.property, atom(target), 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        reply.xselection.property = request.property;
    }
    // Sent after the data is stored, since the requestor reads the property as soon as it is
    // notified.
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}
