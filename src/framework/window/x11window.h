#pragma once

#include "eglcontext.h"
#include "loadedcursors.h"
#include "platformwindow.h"
#include "x11clipboard.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

// Xlib's declarations, repeated so that this header need not include Xlib.
using Display = struct _XDisplay;
using XEvent = union _XEvent;
using XIM = struct _XIM*;
using XIC = struct _XIC*;

// The window on an X server, drawn through EGL with OpenGL ES 3.
//
// The window lives on one X connection, opened by init on the main thread;
// Xlib runs in its thread-safe mode, so that the operations that run at once
// on the logic thread (show, hide, the mouse visibility) may use the same
// connection while the main thread polls. Everything else touches the
// connection on the main thread only. Image cursors are made at once on the
// calling thread too, and shown from the main thread.
//
// Without a window manager (a virtual X server) nobody maximizes the window:
// the window still asks for it, as window managers expect, and keeps the flag.
class X11Window : public PlatformWindow
{
public:
    // The window's WM_CLASS, by which other programs find it.
    static constexpr const char* kWindowClass = "BASED_ON_MORVANE_GAME_ENGINE";

    void init() override;
    void terminate() override;
    NativeWindowHandle getWindowHandle() const override;
    void move(const Point& position) override;
    void resize(const Size& size) override;
    void show() override;
    void hide() override;
    void maximize() override;
    void poll() override;
    void swapBuffers() override;
    bool hasGLContext() const override { return m_egl.hasContext(); }
    void ensureGLContext() override;
    void showMouse() override;
    void hideMouse() override;
    void displayFatalError(std::string_view message) override;
    Size getDisplaySize() const override;
    std::string getPlatformType() const override;

    int createMouseCursor(const std::vector<CursorFrame>& frames, const Point& hotSpot) override;
    void setMouseCursor(int cursorId) override;
    void restoreMouseCursor() override;
    void setSystemCursor(const std::string& name) override;
    void setTitle(std::string_view title) override;
    void setMinimumSize(const Size& size) override;
    void setFullscreen(bool fullscreen) override;
    void setVerticalSync(bool enabled) override;
    void setIcon(const WindowImage& icon) override;
    void setClipboardText(std::string_view text) override;
    std::string getClipboardText() const override;
    void setTitleBarColor(const Color& color) override;

    // How long a clipboard read waits for the clipboard's owner to answer.
    void setClipboardReadTimeout(std::chrono::milliseconds timeout) { m_clipboard.setReadTimeout(timeout); }

protected:
    void makeGLContextCurrent() override { m_egl.makeCurrent(); }

private:
    struct Atoms
    {
        unsigned long protocols = 0;
        unsigned long deleteWindow = 0;
        unsigned long windowState = 0;
        unsigned long maximizedVertically = 0;
        unsigned long maximizedHorizontally = 0;
        unsigned long fullscreen = 0;
        unsigned long processId = 0;
        unsigned long name = 0;
        unsigned long icon = 0;
        unsigned long utf8String = 0;
    };

    void openDisplay();
    void createWindow(unsigned long visual);
    void setWindowProperties();
    // The position and the minimum size, as window managers read them.
    void writeNormalHints();
    void setUpKeyboard();
    void setUpCursor();
    void openInputMethod();
    // The window state a window manager reads when the window is mapped.
    void writeWindowState();
    // Asks the window manager to change the state of the mapped window.
    enum class StateChange {
        Remove = 0,
        Add = 1,
    };
    void requestWindowState(StateChange change, unsigned long first, unsigned long second);
    bool readMaximizedState();
    void applyFullscreen(bool fullscreen);
    void applyVerticalSync(bool enabled);

    // The cursor the window shows now, unless the mouse is hidden.
    void defineShownCursor();
    void showCursor(unsigned long cursor);
    void animateCursor();
    // A cursor of X's cursor font, made once; 0 when the server refuses it.
    unsigned long systemCursor(unsigned int shape);
    void releaseCursors();

    void handleEvent(XEvent& event);
    void handleKeyPress(XEvent& event);
    void handleKeyRelease(XEvent& event);
    void handleButtonPress(XEvent& event);
    void handleButtonRelease(XEvent& event);
    void handleConfigure(XEvent& event);
    void handleFocus(XEvent& event);
    void handleClientMessage(XEvent& event);
    void handleWindowStateChange();
    void typeText(XEvent& event);
    void readModifiers(unsigned int state);
    unsigned long keySymOf(XEvent& event) const;

    Display* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_visual = 0;
    unsigned long m_colormap = 0;
    unsigned long m_blankCursor = 0;
    // The system's arrow, the window's cursor until another is set.
    unsigned long m_arrowCursor = 0;
    LoadedCursors m_cursors;
    // Shown by the main thread, defined again by showMouse on any thread.
    std::atomic<unsigned long> m_shownCursor{0};
    // Guards the hidden flag and the definition of the window's cursor, which
    // showMouse and hideMouse change from any thread.
    std::mutex m_cursorDefinition;
    bool m_mouseHidden = false;
    // Font shapes and their cursors; main thread only.
    std::vector<std::pair<unsigned int, unsigned long>> m_systemCursors;
    X11Clipboard m_clipboard;
    XIM m_inputMethod = nullptr;
    XIC m_inputContext = nullptr;
    Atoms m_atoms;
    unsigned int m_numLockMask = 0;
    // The client size of the last configuration, reported again when the
    // window is shown.
    Size m_configuredSize = kDefaultSize;
    // Follows show and hide alone; visible also goes false while minimized.
    std::atomic<bool> m_hidden{true};
    EglContext m_egl;
};
