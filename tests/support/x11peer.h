#pragma once

#include <framework/core/point.h>
#include <framework/core/size.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Display = struct _XDisplay;
using XEvent = union _XEvent;

// Holds the X server for one test: tests that show windows, type or move the
// pointer wait for each other, across test processes too, so that no other
// test's window covers theirs or takes their keys.
class X11ServerLock
{
public:
    X11ServerLock();
    ~X11ServerLock();
    X11ServerLock(const X11ServerLock&) = delete;
    X11ServerLock& operator=(const X11ServerLock&) = delete;

private:
    int m_file = -1;
};

// A second client of the X server named by DISPLAY: it looks at a window
// from outside and acts on it the way a window manager or the user would.
// Every request is complete when the call returns. Keep one open while
// windows come and go: the server then never resets in between.
class X11Peer
{
public:
    X11Peer();
    ~X11Peer();
    X11Peer(const X11Peer&) = delete;
    X11Peer& operator=(const X11Peer&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    bool isViewable(unsigned long window) const;
    // The viewable top-level window whose _NET_WM_PID names the process; 0
    // when it has none.
    unsigned long windowOfProcess(long pid) const;
    // Puts the window above its siblings: another test's window mapped
    // later must not take the pointer's clicks.
    void raise(unsigned long window);
    Point rootPosition(unsigned long window) const;
    Size size(unsigned long window) const;
    std::string windowClass(unsigned long window) const;
    // The names of the atoms in the window's _NET_WM_STATE.
    std::vector<std::string> windowState(unsigned long window) const;
    // The bytes of a text property (STRING, UTF8_STRING); nothing without it.
    std::optional<std::string> textProperty(unsigned long window, const std::string& name) const;
    // A CARDINAL property, its 32-bit values unsigned.
    std::vector<long> cardinalProperty(unsigned long window, const std::string& name) const;
    // The minimum size of the window's WM_NORMAL_HINTS, (0, 0) for none.
    Size minimumSize(unsigned long window) const;
    // What the server shows of the window at a point of it: red, green, blue.
    struct Rgb
    {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        bool operator==(const Rgb&) const = default;
    };
    Rgb pixel(unsigned long window, const Point& point) const;

    // The cursor the server shows where the pointer is: premultiplied ARGB.
    struct CursorImage
    {
        Size size;
        Point hotSpot;
        std::vector<uint32_t> pixels;
    };
    CursorImage cursorImage() const;

    // The CLIPBOARD selection as another program uses it. Asking for a
    // target polls its owner (pollOwner) until it answered, at most two
    // seconds; nothing when it refused or never answered.
    std::optional<std::string> readClipboard(const std::string& target, const std::function<void()>& pollOwner);
    // The names of the targets the owner offers, asked for as readClipboard does.
    std::vector<std::string> clipboardTargets(const std::function<void()>& pollOwner);
    // Takes the selection over without answering for it yet.
    void ownClipboard();
    // As the owner, hands the data of each target (and the list of targets)
    // to whoever asks, and refuses other targets, until `done` holds; at most
    // two seconds.
    void serveClipboard(const std::vector<std::pair<std::string, std::string>>& offers, const std::function<bool()>& done);

    // What a window manager sends when the user closes the window.
    void requestClose(unsigned long window);
    void focus(unsigned long window);

    // Input as if from the devices (XTest): keys by their X key symbol,
    // the pointer in root coordinates, buttons by X's numbers.
    void pressKey(unsigned long keySym);
    void releaseKey(unsigned long keySym);
    void movePointer(const Point& rootPosition);
    void pressButton(unsigned int button);
    void releaseButton(unsigned int button);
    // The server's own key repeat, in milliseconds; the server's setting
    // comes back when the peer closes.
    void setKeyRepeat(unsigned int delay, unsigned int interval);

private:
    struct Property
    {
        unsigned long type = 0;
        int format = 0;
        std::string bytes;
    };

    unsigned long atom(const std::string& name) const;
    // A window of the peer's own, for the selection's traffic.
    unsigned long ownWindow();
    std::optional<Property> convertClipboard(const std::string& target, const std::function<void()>& pollOwner);
    void answerRequest(const XEvent& event, const std::vector<std::pair<std::string, std::string>>& offers);

    Display* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned int m_savedRepeatDelay = 0;
    unsigned int m_savedRepeatInterval = 0;
};
