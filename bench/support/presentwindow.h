// A shown X11 window of the program's default size for the benchmarks that
// present their frames, vertical sync off. Needs an X server (DISPLAY).
//
// With the GL backend the window's EGL context is current while it lives and
// the graphics run on it (the painter and the viewport at the window's size).
// On the way out the painter goes while that context is still current, then
// the window with its context, and the context current before (the shared
// software one, see softwarecontext.h) is current again as it was. What the
// holder made on the window's context (textures, the pools' frame buffers) it
// drops first.
#pragma once

#include "softwarecontext.h"

#include <framework/window/x11window.h>

#include <string_view>

class PresentWindow
{
public:
    explicit PresentWindow(std::string_view backend);
    ~PresentWindow();
    PresentWindow(const PresentWindow&) = delete;
    PresentWindow& operator=(const PresentWindow&) = delete;

    // False when the window manager never reported it shown.
    bool isVisible() const { return m_window.isVisible(); }
    X11Window& window() { return m_window; }

private:
    // Declared first, so that it goes last: after the window's context.
    KeptGraphicsContext m_kept;
    X11Window m_window;
    bool m_withGl;
};
