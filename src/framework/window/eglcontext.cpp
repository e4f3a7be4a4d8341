#include "eglcontext.h"

#include <framework/core/logger.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <dlfcn.h>
#include <link.h>

#include <string_view>
#include <vector>

namespace {

// NOTE: EGL loads the GL driver (Mesa's "*_dri.so") when a display is
// initialised and unloads it when the last display is terminated. Unloaded,
// the driver takes with it the only references to the caches it keeps for
// compiled shaders, which LeakSanitizer then reports as leaks of an unknown
// module; and every new window would load it again (tens of megabytes with
// LLVM). Once loaded it stays, for the rest of the process.
void keepGlDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

constexpr EGLint kConfigAttributes[] = {
    EGL_RENDERABLE_TYPE,
    EGL_OPENGL_ES3_BIT,
    EGL_RED_SIZE,
    8,
    EGL_GREEN_SIZE,
    8,
    EGL_BLUE_SIZE,
    8,
    EGL_ALPHA_SIZE,
    8,
    EGL_NONE,
};

constexpr EGLint kContextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};

unsigned long nativeVisualOf(EGLDisplay display, EGLConfig config)
{
    EGLint visual = 0;
    eglGetConfigAttrib(display, config, EGL_NATIVE_VISUAL_ID, &visual);
    return static_cast<unsigned long>(visual);
}

}

unsigned long EglContext::chooseConfig(void* xDisplay, unsigned long windowVisual)
{
    m_display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, xDisplay, nullptr);
    if (m_display == EGL_NO_DISPLAY)
        g_logger.fatal("EGL not supported");
    if (!eglInitialize(m_display, nullptr, nullptr))
        g_logger.fatal("Unable to initialize EGL");
    keepGlDriverLoaded();
    eglBindAPI(EGL_OPENGL_ES_API);

    m_config = windowVisual ? chooseConfigOfVisual(windowVisual) : chooseFirstConfig();
    return nativeVisualOf(m_display, m_config);
}

void* EglContext::chooseFirstConfig()
{
    EGLint count = 0;
    if (!eglGetConfigs(m_display, nullptr, 0, &count))
        g_logger.fatal("No valid GL configurations");
    EGLConfig config = nullptr;
    // NOTE: no matching configuration at all leaves nothing to make a surface with.
    if (!eglChooseConfig(m_display, kConfigAttributes, &config, 1, &count) || count < 1)
        g_logger.fatal("Failed to choose EGL config");
    return config;
}

void* EglContext::chooseConfigOfVisual(unsigned long visual)
{
    EGLint count = 0;
    if (!eglGetConfigs(m_display, nullptr, 0, &count) || count < 1)
        g_logger.fatal("No valid GL configurations");
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(m_display, kConfigAttributes, configs.data(), count, &count) || count < 1)
        g_logger.fatal("Failed to choose EGL config");
    configs.resize(static_cast<size_t>(count));
    for (EGLConfig config : configs) {
        if (nativeVisualOf(m_display, config) == visual)
            return config;
    }
    g_logger.warning("Didn't got the exact EGL config");
    return configs.front();
}

void EglContext::createContext(unsigned long window)
{
    m_surface = eglCreateWindowSurface(m_display, m_config, static_cast<EGLNativeWindowType>(window), nullptr);
    if (m_surface == EGL_NO_SURFACE)
        g_logger.fatal("Unable to create EGL surface: {}", eglGetError());
    m_context = eglCreateContext(m_display, m_config, EGL_NO_CONTEXT, kContextAttributes);
    if (m_context == EGL_NO_CONTEXT)
        g_logger.fatal("Unable to create EGL context: {}", eglGetError());
    makeCurrent();
}

void EglContext::makeCurrent()
{
    if (m_context && !eglMakeCurrent(m_display, m_surface, m_surface, m_context))
        g_logger.fatal("Unable to make current EGL context");
}

void EglContext::swapBuffers()
{
    if (m_context)
        eglSwapBuffers(m_display, m_surface);
}

bool EglContext::setSwapInterval(int interval)
{
    return m_context && eglSwapInterval(m_display, interval);
}

void EglContext::terminate()
{
    if (!m_display)
        return;
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context)
        eglDestroyContext(m_display, m_context);
    if (m_surface)
        eglDestroySurface(m_display, m_surface);
    eglTerminate(m_display);
    m_context = nullptr;
    m_surface = nullptr;
    m_config = nullptr;
    m_display = nullptr;
}
