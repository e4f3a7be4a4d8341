// The painter's state cache against sending the same state to the driver
// every time, and a call through the GL table against a direct call.

#include <framework/core/eventdispatcher.h>
#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/glfunctions.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>

#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

namespace {

// A software GL context current on the benchmark thread, for the whole run.
bool makeSoftwareContext()
{
    // The static runs the setup once, on the first call, and keeps a failure as well, so later
    // benchmarks neither retry nor make a second context.
    static const bool made = [] {
        // The last argument 0 leaves a value already in the environment alone. It has to be set
        // before EGL loads a driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Mesa's surfaceless platform needs no window system, so this also runs without a display
        // server.
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
            return false;
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig succeeds even when nothing matches, so the count has to be checked too.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
            return false;
        // The same 64 x 64 that g_graphics is given below.
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 64, EGL_HEIGHT, 64, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        // eglCreateContext makes a context for the API bound at that moment, so the binding comes
        // first.
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (!eglMakeCurrent(display, surface, surface, context))
            return false;
        // Both run after eglMakeCurrent, so GL calls made during their setup find a current
        // context.
        g_mainThreadDispatcher.init();
        g_graphics.init(Size(64, 64));
        return true;
    }();
    return made;
}

void BM_BaselineStateSentEveryTime(benchmark::State& state)
{
    if (!makeSoftwareContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        glEnable(GL_SCISSOR_TEST);
        glScissor(10, 10, 20, 20);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Name 1 needs no glGenTextures: in OpenGL ES, binding an unused name creates the texture
        // object.
        glBindTexture(GL_TEXTURE_2D, 1);
    }
}

void BM_PainterStateCacheHits(benchmark::State& state)
{
    if (!makeSoftwareContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    Painter& painter = *g_painter;
    for (auto _ : state) {
        painter.setCompositionMode(CompositionMode::Multiply);
        painter.setBlendEquation(BlendEquation::Add);
        // The baseline's scissor box counted from the top: GL measures y from the bottom, and on
        // the 64-pixel-high surface 64 - 34 - 20 = 10.
        painter.setClipRect(Rect(10, 34, 20, 20));
        painter.setAlphaWriting(true);
        painter.setTexture(1, nullptr);
    }
    // Clears the mode and the clip from the shared painter, so that later benchmarks do not draw
    // with them.
    painter.resetState();
}

// A repeated draw of one state, as a replayed batch list has: the baseline
// sends the program and its uniforms before every draw.
void BM_BaselineDrawWithFullState(benchmark::State& state)
{
    if (!makeSoftwareContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    CoordsBuffer coords;
    coords.addRect(Rect(0, 0, 2, 2));
    // A draw through the painter leaves its program current, so the query below finds the one that
    // the cached run uses as well.
    g_painter->drawCoords(coords);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // The locations are looked up by name once, outside the timing. A name the program does not
    // have gives -1, which glUniform calls ignore without an error, so a renamed uniform would
    // quietly make this baseline cheaper.
    const GLint transform = glGetUniformLocation(static_cast<GLuint>(program), "u_TransformMatrix");
    const GLint projection = glGetUniformLocation(static_cast<GLuint>(program), "u_ProjectionMatrix");
    const GLint color = glGetUniformLocation(static_cast<GLuint>(program), "u_Color");
    const GLint opacity = glGetUniformLocation(static_cast<GLuint>(program), "u_Opacity");
    const Matrix3& projectionMatrix = g_painter->getProjectionMatrix();
    for (auto _ : state) {
        glUseProgram(static_cast<GLuint>(program));
        glUniformMatrix3fv(transform, 1, GL_FALSE, Matrix3::kIdentity.data());
        glUniformMatrix3fv(projection, 1, GL_FALSE, projectionMatrix.data());
        glUniform4f(color, 1, 1, 1, 1);
        glUniform1f(opacity, 1);
        // Two tightly packed floats per vertex for attribute 0. The last argument is an address in
        // client memory only while no buffer is bound to GL_ARRAY_BUFFER.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, coords.getVertexArray());
        glDrawArrays(GL_TRIANGLES, 0, coords.getVertexCount());
    }
    // The loop times handing over the draws; this waits for those still queued, so that they do
    // not run on into the next benchmark.
    glFinish();
}

void BM_PainterDrawWithCachedState(benchmark::State& state)
{
    if (!makeSoftwareContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    CoordsBuffer coords;
    coords.addRect(Rect(0, 0, 2, 2));
    // There is no draw before the timing, so the first pass also pays for any state not yet sent;
    // the later ones repeat it unchanged.
    for (auto _ : state)
        g_painter->drawCoords(coords);
    glFinish();
}

void BM_BaselineDirectGlCall(benchmark::State& state)
{
    if (!makeSoftwareContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
        glBlendEquation(GL_FUNC_ADD);
}

void BM_GlTableCall(benchmark::State& state)
{
    if (!makeSoftwareContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    // The same call and argument as in the direct run, so the difference is the cost of going
    // through the pointer in g_gl.
    for (auto _ : state)
        g_gl.blendEquation(GL_FUNC_ADD);
}

// By default they run in this order, in one process and on one context, so GL state left by one is
// still there for the next.
BENCHMARK(BM_BaselineStateSentEveryTime);
BENCHMARK(BM_PainterStateCacheHits);
BENCHMARK(BM_BaselineDrawWithFullState);
BENCHMARK(BM_PainterDrawWithCachedState);
BENCHMARK(BM_BaselineDirectGlCall);
BENCHMARK(BM_GlTableCall);

} // namespace
