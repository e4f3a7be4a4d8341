#pragma once

#include <framework/window/platformwindow.h>
#include <framework/window/windowimage.h>

#include <string>
#include <vector>

// A window without a window system: the platform-free part of the window,
// driven as a platform's message handling drives it, and a record of what
// was asked of it natively. Everything runs at once on the calling thread.
class FakeWindow : public PlatformWindow
{
public:
    struct CreatedCursor
    {
        std::vector<CursorFrame> frames;
        Point hotSpot;
    };

    void init() override {}
    void terminate() override {}
    void move(const Point&) override {}
    void resize(const Size&) override {}
    void show() override {}
    void hide() override {}
    void maximize() override {}
    void poll() override {}
    void swapBuffers() override {}
    void showMouse() override {}
    void hideMouse() override {}
    Size getDisplaySize() const override { return {1920, 1080}; }
    std::string getPlatformType() const override { return "fake"; }

    // Cursor ids count from 0, as the window's do.
    int createMouseCursor(const std::vector<CursorFrame>& frames, const Point& hotSpot) override;
    void setMouseCursor(int cursorId) override;
    void restoreMouseCursor() override;
    void setSystemCursor(const std::string& name) override { systemCursor = name; }
    void setTitle(std::string_view title) override { this->title = title; }
    void setMinimumSize(const Size& size) override { m_minimumSize.store(size); }
    void setFullscreen(bool fullscreen) override { m_fullscreen.store(fullscreen); }
    void setVerticalSync(bool enabled) override { m_verticalSync.store(enabled); }
    void setIcon(const WindowImage& icon) override { icons.push_back(icon); }
    void setClipboardText(std::string_view text) override { clipboard = text; }
    std::string getClipboardText() const override { return clipboard; }

    using PlatformWindow::handleCloseRequest;
    using PlatformWindow::handleFocusChange;
    using PlatformWindow::handleMouseMove;
    using PlatformWindow::handleSizeChange;
    using PlatformWindow::isBelowMinimumSize;
    using PlatformWindow::keepUnmaximizedGeometry;
    using PlatformWindow::SizeChange;
    WindowInput& input() { return m_input; }

    // The cursor shown now: an id, or -1 for the system's arrow.
    int shownCursor = -1;
    // The system cursor last asked for; emptied when the default comes back.
    std::string systemCursor;
    std::vector<CreatedCursor> createdCursors;
    std::vector<WindowImage> icons;
    std::string title;
    std::string clipboard;
    int contextsMadeCurrent = 0;

protected:
    void makeGLContextCurrent() override { ++contextsMadeCurrent; }
};
