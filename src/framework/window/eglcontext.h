#pragma once

// The window's EGL side: the EGL display on the window's X connection, one
// configuration (OpenGL ES 3, RGBA 8888, no depth, stencil or multisampling),
// the window surface and an OpenGL ES 3 context. The context is made current
// on the main thread only, where all GL work happens.
//
// Every failure while setting up is fatal; releasing never fails. Release
// with terminate before the X display closes.
class EglContext
{
public:
    EglContext() = default;
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Opens EGL on the X display and chooses the configuration. Answers the
    // X visual that a window must be created with for its surface. With a
    // window visual given, a configuration of that visual is preferred.
    unsigned long chooseConfig(void* xDisplay, unsigned long windowVisual = 0);
    // The surface on the window and the context, made current.
    void createContext(unsigned long window);
    void makeCurrent();
    void swapBuffers();
    // Answers whether EGL took the interval.
    bool setSwapInterval(int interval);
    void terminate();

    bool hasDisplay() const { return m_display != nullptr; }
    bool hasContext() const { return m_context != nullptr; }

private:
    void* chooseFirstConfig();
    void* chooseConfigOfVisual(unsigned long visual);

    // EGL's handles are pointers; kept untyped so that this header need not
    // include EGL's, which pull in Xlib.
    void* m_display = nullptr;
    void* m_config = nullptr;
    void* m_surface = nullptr;
    void* m_context = nullptr;
};
