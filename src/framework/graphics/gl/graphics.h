#pragma once

#include "declarations.h"
#include "glstate.h"

#include <framework/core/size.h>

#include <atomic>
#include <memory>
#include <string>

// The GL context as the rest of the program sees it: the driver's strings,
// the largest texture it takes, the size of the window's drawable area, what
// the context has bound, and the painter, the one object that draws.
//
// Until init() runs it makes no GL call, so that a program or a test without
// a window leaves GL alone. init() must run on the thread whose GL context is
// current (the main thread); it finds the context by asking EGL.
class Graphics
{
public:
    Graphics();
    ~Graphics();

    // Describes the current GL context, when there is one, and makes the
    // painter with the given drawable size. Without a context the painter
    // keeps its defaults and builds no shader programs.
    void init(const Size& drawableSize = {});
    // Destroys the painter; the GL context must still be current.
    void releasePainter();
    // Releases the painter if it still exists and marks the context gone: GL
    // objects dropped from now on forget their names instead of deleting them.
    void terminate();

    bool isInitialized() const { return m_initialized; }
    // Whether init() found a current GL context (false without a window, or
    // when another renderer drives the window).
    bool hasGlContext() const { return m_hasGlContext; }

    // Copies: scripts read them on the logic thread.
    std::string getVendor() const { return m_vendor; }
    std::string getRenderer() const { return m_renderer; }
    std::string getVersion() const { return m_version; }
    std::string getExtensions() const { return m_extensions; }

    // What the current context has bound (main thread).
    GlState& getGlState() { return m_glState; }

    // -1 until init(); the driver's limit, or a smaller one set before init().
    int getMaxTextureSize() const { return m_maxTextureSize; }
    void setMaxTextureSize(int size) { m_maxTextureSize = size; }

    // Set by the application's resize on the logic thread, read by the main
    // thread's replay and screenshots.
    Size getViewportSize() const { return m_viewportSize.load(std::memory_order_relaxed); }
    void setViewportSize(const Size& size) { m_viewportSize.store(size, std::memory_order_relaxed); }

    // Without a GL context the limit every texture is held to.
    static constexpr int kMaxTextureSizeWithoutGl = 16384;

private:
    void readDriverDescription();

    bool m_initialized = false;
    bool m_hasGlContext = false;
    std::string m_vendor;
    std::string m_renderer;
    std::string m_version;
    std::string m_extensions;
    int m_maxTextureSize = -1;
    std::atomic<Size> m_viewportSize{Size()};
    GlState m_glState;
    std::unique_ptr<Painter> m_painter;
};

extern Graphics g_graphics;
