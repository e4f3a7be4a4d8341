#pragma once

#include <framework/core/point.h>
#include <framework/core/size.h>

#include <string>
#include <vector>

using Display = struct _XDisplay;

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
    Point rootPosition(unsigned long window) const;
    Size size(unsigned long window) const;
    std::string windowClass(unsigned long window) const;
    // The names of the atoms in the window's _NET_WM_STATE.
    std::vector<std::string> windowState(unsigned long window) const;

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
    Display* m_display = nullptr;
    unsigned int m_savedRepeatDelay = 0;
    unsigned int m_savedRepeatInterval = 0;
};
