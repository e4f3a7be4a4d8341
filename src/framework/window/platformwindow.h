#pragma once

#include "windowinput.h"

#include <framework/core/point.h>
#include <framework/core/size.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Color;
struct CursorFrame;
struct WindowImage;

// The native identity of the window, for a renderer that builds its own
// surface on it.
struct NativeWindowHandle
{
    void* display = nullptr;
    unsigned long window = 0;
};

// The program's one native window with its drawing surface, and the state
// that the rest of the program reads of it: size, position, visibility,
// focus, the keyboard and the mouse. A platform realises it.
//
// The main thread owns the native window: it alone calls init, poll,
// swapBuffers and terminate, and input, resizes and close requests reach the
// program through the callbacks, from inside poll. The operations that
// change the native window are posted to g_mainThreadDispatcher, so a call
// from the logic thread returns before the window has changed (and a call
// from the main thread takes effect at once); show, hide, the mouse
// visibility, the clipboard reads, the creation of cursors and the getters
// run on the calling thread. Fields that one thread writes while the other
// reads are atomic.
//
// The window takes pictures (icons, cursors) as pixels: it sits below the
// image files, which the layers above read for it.
//
// Until init the window is only state: nothing native exists, and a program
// that never calls init runs without a window.
class PlatformWindow
{
public:
    using OnCloseCallback = std::function<void()>;
    using OnResizeCallback = std::function<void(const Size&)>;
    using OnInputEventCallback = WindowInput::InputCallback;
    // Names the renderer that the graphics settings chose ("gl", "vulkan").
    using RenderBackendSource = std::function<std::string()>;
    // Installed by the Vulkan renderer: while it runs, rebuilds its swap chain
    // at the size, so that a changed vertical sync takes effect.
    using VulkanSwapChainResize = std::function<void(const Size&)>;

    static constexpr Size kDefaultSize{600, 480};
    // What a reported client size is clamped to.
    static constexpr Size kSmallestClientSize{32, 32};
    static constexpr Size kLargestClientSize{7680, 4320};
    static constexpr std::string_view kVulkanBackend = "vulkan";

    PlatformWindow();
    virtual ~PlatformWindow() = default;
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    virtual void init() = 0;
    virtual void terminate() = 0;
    virtual NativeWindowHandle getWindowHandle() const { return {}; }
    virtual void move(const Point& position) = 0;
    // Sizes below the minimum size, in either dimension, are ignored.
    virtual void resize(const Size& size) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void maximize() = 0;
    // Runs the key repeat and handles every pending native message.
    virtual void poll() = 0;
    virtual void swapBuffers() = 0;
    virtual bool hasGLContext() const { return true; }
    // Makes a GL context when init made none (the Vulkan renderer gave up).
    virtual void ensureGLContext() {}
    virtual void showMouse() = 0;
    virtual void hideMouse() = 0;
    // Shows the text of a fatal error before the process ends; never waits.
    virtual void displayFatalError(std::string_view message) { (void)message; }
    virtual Size getDisplaySize() const = 0;
    virtual std::string getPlatformType() const = 0;
    // Told after the display density has changed.
    virtual void displayDensityChanged(float density) { (void)density; }

    // A cursor of the frames, each shown for its duration in turn, with the
    // hot spot in image pixels. Answers its id, or -1 (logged) when the window
    // system refuses it. Runs at once; the id stays valid until terminate.
    virtual int createMouseCursor(const std::vector<CursorFrame>& frames, const Point& hotSpot) = 0;
    // Ids that name no loaded cursor are ignored.
    virtual void setMouseCursor(int cursorId) = 0;
    // The system's arrow again, unless nothing was set.
    virtual void restoreMouseCursor() = 0;
    // A cursor of the system by its name ("hand", "text", ...); other names
    // give the arrow.
    virtual void setSystemCursor(const std::string& name) { (void)name; }
    virtual void setTitle(std::string_view title) = 0;
    // Limits what the user may drag the window to, and resize; the size
    // stays as it is.
    virtual void setMinimumSize(const Size& size) = 0;
    // The flag changes at once, the window later.
    virtual void setFullscreen(bool fullscreen) = 0;
    // The flag changes at once; hasVerticalSyncApplied follows once the
    // swap interval took it.
    virtual void setVerticalSync(bool enabled) = 0;
    // The small and the big icon.
    virtual void setIcon(const WindowImage& icon) = 0;
    // Text in and out of the clipboard is Latin-1, the interface's own.
    virtual void setClipboardText(std::string_view text) = 0;
    virtual std::string getClipboardText() const = 0;
    virtual void setTitleBarColor(const Color& color) { (void)color; }

    Size getSize() const { return m_size.load(); }
    int getWidth() const { return getSize().width; }
    int getHeight() const { return getSize().height; }
    Size getMinimumSize() const { return m_minimumSize.load(); }
    Point getPosition() const { return m_position.load(); }
    int getX() const { return getPosition().x; }
    int getY() const { return getPosition().y; }
    // The geometry of the last poll that found the window neither maximized
    // nor fullscreen; the size is (-1, -1) until then.
    Size getUnmaximizedSize() const { return m_unmaximizedSize.load(); }
    Point getUnmaximizedPos() const { return m_unmaximizedPosition.load(); }
    int getDisplayWidth() const { return getDisplaySize().width; }
    int getDisplayHeight() const { return getDisplaySize().height; }

    // Shown and not minimized: frames are drawn only then.
    bool isVisible() const { return m_visible.load(); }
    bool hasFocus() const { return m_focused.load(); }
    bool isMaximized() const { return m_maximized.load(); }
    bool isFullscreen() const { return m_fullscreen.load(); }
    // The vertical sync last asked for, and whether it took effect.
    bool vsyncEnabled() const { return m_verticalSync.load(); }
    bool hasVerticalSyncApplied() const { return m_verticalSyncApplied.load(); }

    // Window pixels per interface unit; mouse positions are divided by it.
    float getDisplayDensity() const { return m_displayDensity.load(); }
    void setDisplayDensity(float density) { m_displayDensity.store(density); }

    Point getMousePosition() const { return m_input.getMousePosition(); }
    int32_t getKeyboardModifiers() const { return m_input.getKeyboardModifiers(); }
    bool isKeyPressed(Fw::Key key) const { return m_input.isKeyPressed(key); }
    bool isMouseButtonPressed(Fw::MouseButton button) const { return m_input.isMouseButtonPressed(button); }
    uint32_t getMousePressCount(Fw::MouseButton button) const { return m_input.getPressCount(button); }
    void confirmMouseRelease(Fw::MouseButton button, uint32_t pressCount) { m_input.confirmRelease(button, pressCount); }
    void setKeyDelay(Fw::Key key, uint8_t delay) { m_input.setKeyDelay(key, delay); }

    // Each replaces the callback installed before; install them before the
    // first poll.
    void setOnClose(OnCloseCallback callback) { m_onClose = std::move(callback); }
    void setOnResize(OnResizeCallback callback) { m_onResize = std::move(callback); }
    void setOnInputEvent(OnInputEventCallback callback) { m_input.setOnInputEvent(std::move(callback)); }
    void addInputListener(OnInputEventCallback listener) { m_input.addInputListener(std::move(listener)); }

    // Until a source is set, the renderer is "gl".
    void setRenderBackendSource(RenderBackendSource source) { m_renderBackendSource = std::move(source); }
    void setVulkanSwapChainResize(VulkanSwapChainResize resize) { m_vulkanSwapChainResize = std::move(resize); }
    const VulkanSwapChainResize& getVulkanSwapChainResize() const { return m_vulkanSwapChainResize; }

protected:
    // How the window system reports a change of the client size.
    enum class SizeChange {
        Restored, // shown or restored: reported even when unchanged
        Minimized, // not visible, nothing to report
        Maximized, // reported even when unchanged
        Other, // reported when changed
    };

    std::string getRenderBackend() const;
    bool isBelowMinimumSize(const Size& size) const;
    // The vertical sync of a window without GL context: the Vulkan renderer's.
    void applyVulkanVerticalSync(bool enabled);

    // The platform's message handling ends in these.
    void handleSizeChange(SizeChange change, const Size& clientSize);
    void handleMove(const Point& position) { m_position.store(position); }
    // The pointer in window pixels; outside the window while a button holds
    // the pointer it is kept to the window's edges.
    void handleMouseMove(const Point& windowPosition);
    void handleFocusChange(bool focused);
    void handleCloseRequest();
    void keepUnmaximizedGeometry();
    // The GL context becomes current again whenever the surface was resized.
    virtual void makeGLContextCurrent() {}

    WindowInput m_input;
    std::atomic<Size> m_size{kDefaultSize};
    std::atomic<Size> m_minimumSize{kDefaultSize};
    std::atomic<Point> m_position{Point()};
    std::atomic<Size> m_unmaximizedSize{Size()};
    std::atomic<Point> m_unmaximizedPosition{Point()};
    std::atomic<bool> m_visible{false};
    std::atomic<bool> m_focused{false};
    std::atomic<bool> m_fullscreen{false};
    std::atomic<bool> m_maximized{false};
    std::atomic<bool> m_verticalSync{false};
    std::atomic<bool> m_verticalSyncApplied{false};
    std::atomic<float> m_displayDensity{1.0f};

private:
    OnCloseCallback m_onClose;
    OnResizeCallback m_onResize;
    RenderBackendSource m_renderBackendSource;
    VulkanSwapChainResize m_vulkanSwapChainResize;
};

extern PlatformWindow& g_window;
