// The GL contexts of the graphics benchmarks.
//
// The benchmarks that draw offscreen share one surfaceless llvmpipe GLES
// context, made once and kept for the whole run, so that the GL objects kept
// between benchmarks (fonts, cached textures) stay valid. A benchmark that
// draws on a context of its own (a window's) holds a KeptGraphicsContext
// around it, so that the benchmarks after it find the shared context as they
// left it.
#pragma once

#include <framework/core/size.h>

// The painter's drawable size on the shared context.
inline constexpr Size kSoftwareContextSize(64, 64);

// Makes the shared context current on the calling thread, with the graphics
// started on it, made the first time and again whenever another context was
// current in between; false when no context can be made.
bool makeSoftwareGraphicsContext();

// The main-thread dispatcher started, once for the run: each start adds its
// queues anew.
void startMainThreadDispatcher();

// Notes the context current when it is made (the shared one, or none), with
// the graphics state, and makes that context current again on the way out,
// with a new painter when the graphics ran before, or with the graphics
// marked as having no context when they did not.
//
// Before it goes the holder has dropped what it made on its own contexts
// (the painter, the pools' frame buffers, textures) while they were current,
// and destroyed them.
class KeptGraphicsContext
{
public:
    KeptGraphicsContext();
    ~KeptGraphicsContext();
    KeptGraphicsContext(const KeptGraphicsContext&) = delete;
    KeptGraphicsContext& operator=(const KeptGraphicsContext&) = delete;

private:
    // EGL's handles, untyped so that this header need not include EGL's.
    void* m_display;
    void* m_draw;
    void* m_read;
    void* m_context;
    bool m_graphics;
    Size m_viewportSize;
};
