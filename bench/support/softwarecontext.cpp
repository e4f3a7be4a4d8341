#include "softwarecontext.h"

#include <framework/core/size.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/graphics.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

namespace {

bool makeCurrentSurfacelessContext()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return false;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
        return false;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 64, EGL_HEIGHT, 64, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    return eglMakeCurrent(display, surface, surface, context);
}

} // namespace

bool makeSoftwareGraphicsContext()
{
    static const bool made = [] {
        if (eglGetCurrentContext() == EGL_NO_CONTEXT && !makeCurrentSurfacelessContext())
            return false;
        if (!g_graphics.isInitialized()) {
            g_mainThreadDispatcher.init();
            g_graphics.init(Size(64, 64));
        }
        return true;
    }();
    return made;
}
