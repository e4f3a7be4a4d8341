/*
 * Keeps one offscreen GL context for the whole process and starts the graphics on it when asked. A
 * guard object notes which context is current and brings it back when it goes, with a new painter
 * if the graphics were running. Both work on the global graphics state and on EGL's current
 * context, which belongs to the calling thread.
 */
#include "softwarecontext.h"

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <optional>

namespace {

struct SurfacelessContext
{
    EGLDisplay display;
    EGLSurface surface;
    EGLContext context;
};

std::optional<SurfacelessContext> makeSurfacelessContext()
{
    // Set before EGL is first used, so that the driver is chosen with it; the 0 keeps a value the
    // user has already set.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return std::nullopt;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
        return std::nullopt;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, kSoftwareContextSize.width, EGL_HEIGHT, kSoftwareContextSize.height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    // Must come before eglCreateContext, which makes a context for whichever API is bound.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT)
        return std::nullopt;
    return SurfacelessContext{display, surface, context};
}

// Never destroyed: the objects made on it outlive the benchmarks that made them.
const SurfacelessContext* sharedContext()
{
    // Tried once: a failure is remembered too, and every later call returns null without another
    // attempt.
    static const std::optional<SurfacelessContext> shared = makeSurfacelessContext();
    return shared ? &*shared : nullptr;
}

}

bool makeSoftwareGraphicsContext()
{
    const SurfacelessContext* shared = sharedContext();
    if (!shared)
        return false;
    // With the context current and a painter there, nothing is done, so the painter and its
    // programs stay. In any other case the context is made current and the graphics start anew.
    if (eglGetCurrentContext() == shared->context && g_graphics.hasGlContext() && g_painter)
        return true;
    if (!eglMakeCurrent(shared->display, shared->surface, shared->surface, shared->context))
        return false;
    startMainThreadDispatcher();
    g_graphics.init(kSoftwareContextSize);
    return true;
}

// The static's initialiser runs on the first call only, so every place that needs the dispatcher
// may call this.
void startMainThreadDispatcher()
{
    static const bool started = [] {
        g_mainThreadDispatcher.init();
        return true;
    }();
    (void)started;
}

KeptGraphicsContext::KeptGraphicsContext()
    : m_display(eglGetCurrentDisplay()), m_draw(eglGetCurrentSurface(EGL_DRAW)), m_read(eglGetCurrentSurface(EGL_READ)),
      m_context(eglGetCurrentContext()), m_graphics(g_graphics.isInitialized()), m_viewportSize(g_graphics.getViewportSize())
{}

// Three cases: a context was current before and is bound again; none was, and the one left current
// is unbound; or there was none then and none now, and EGL is left alone.
KeptGraphicsContext::~KeptGraphicsContext()
{
    if (m_context != EGL_NO_CONTEXT)
        eglMakeCurrent(m_display, m_draw, m_read, m_context);
    else if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // A new painter: the one the holder drew with had its programs on its own context.
    if (m_graphics)
        g_graphics.init(kSoftwareContextSize);
    else
        g_graphics.terminate();
    // Comes last because init is given the software context's size, which may differ from the
    // viewport saved.
    g_graphics.setViewportSize(m_viewportSize);
}
