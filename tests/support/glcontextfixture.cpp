/*
 * Gives tests a GL context without a window, and the graphics system on top of it. GlContext takes
 * the shared EGL display, makes a context current and binds a frame buffer of its own; a step that
 * fails leaves its reason in m_error. ScopedGlGraphics initialises g_graphics only on a valid
 * context, and GlContextFixture makes a new one for each test. Reading and clearing act on
 * whichever frame buffer is bound at the time.
 */
#include "glcontextfixture.h"

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/text/ttfloader.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

// One display for the whole test program: initialising EGL again per test
// only costs time.
EGLDisplay softwareDisplay(std::string& error)
{
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string initError;
    static std::once_flag once;
    std::call_once(once, [] {
        // Mesa reads this variable when it picks a driver, so it is set before EGL is initialised;
        // the 0 keeps a value the environment already has.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            initError = "no surfaceless EGL display: error " + std::to_string(eglGetError());
            // A display that failed to initialise is dropped, so callers have a single value to
            // test for both failures.
            display = EGL_NO_DISPLAY;
        }
    });
    // The block above runs once, so its failure is kept and handed to each later caller as well.
    error = initError;
    return display;
}

}

GlContext::GlContext(const Size& size) : m_size(size)
{
    const EGLDisplay display = softwareDisplay(m_error);
    if (display == EGL_NO_DISPLAY)
        return;

    // No surface is made from this configuration; it serves only to create the context.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8,
        EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // EGL can report success with no match at all, hence the test of the count.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount == 0) {
        m_error = "no RGBA8888 configuration";
        return;
    }
    // eglCreateContext makes a context for the API that is bound on the calling thread.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // The error is read before the context is destroyed, since each EGL call replaces the last
        // error.
        m_error = "no OpenGL ES context: error " + std::to_string(eglGetError());
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        return;
    }
    // Set only once the context is current: after an earlier return it is still null, and the
    // destructor has nothing to release. If the frame buffer turns out incomplete, it is set
    // although isValid() is false, so everything is still released.
    m_context = context;

    glGenRenderbuffers(1, &m_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, size.width, size.height);
    glGenFramebuffers(1, &m_frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        m_error = "the frame buffer is not complete";
}

GlContext::~GlContext()
{
    std::string error;
    const EGLDisplay display = softwareDisplay(error);
    if (display == EGL_NO_DISPLAY || !m_context)
        return;
    // The buffers belong to the context, so they go while it is still current. The display is not
    // terminated, because later contexts share it.
    glDeleteFramebuffers(1, &m_frameBuffer);
    glDeleteRenderbuffers(1, &m_colorBuffer);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, m_context);
}

// On a surface 64 high, y = 0 reads GL row 63 and y = 63 reads row 0. The height is that of this
// context's surface, even when another frame buffer is bound.
Color GlContext::pixelAt(int x, int y) const
{
    uint8_t rgba[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom.
    glReadPixels(x, m_size.height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

std::vector<Color> readBoundPixels(const Size& size)
{
    const size_t width = static_cast<size_t>(size.width);
    const size_t height = static_cast<size_t>(size.height);
    std::vector<uint8_t> bytes(width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Color> pixels;
    pixels.reserve(width * height);
    // GL keeps the bottom row first.
    for (size_t row = height; row-- > 0;) {
        // The loop tests the row before lowering it, so it runs from height - 1 down to 0 and not
        // at all for height 0. At 64 x 64, row 63 starts at byte 63 * 64 * 4 = 16128 and is copied
        // first.
        const uint8_t* pixel = bytes.data() + row * width * 4;
        for (size_t column = 0; column < width; ++column, pixel += 4)
            pixels.emplace_back(pixel[0], pixel[1], pixel[2], pixel[3]);
    }
    return pixels;
}

std::vector<Color> GlContext::readPixels() const
{
    return readBoundPixels(m_size);
}

void GlContext::clear(const Color& color) const
{
    // Clearing obeys the colour mask and the scissor: both are opened for it
    // and put back, so that GL keeps the state the painter believes it has.
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(color.rF(), color.gF(), color.bF(), color.aF());
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissored)
        glEnable(GL_SCISSOR_TEST);
}

void prepareMainThreadDispatcher()
{
    static std::once_flag dispatcherReady;
    std::call_once(dispatcherReady, [] { g_mainThreadDispatcher.init(); });
}

ScopedGlGraphics::ScopedGlGraphics(const Size& size) : m_context(size)
{
    prepareMainThreadDispatcher();
    // Without a context, g_graphics stays uninitialised and the reason can be read from
    // context().error().
    if (m_context.isValid()) {
        g_graphics.init(size);
        // As the application does beside the graphics context.
        TTFLoader::init();
    }
}

// This body runs before the member m_context is destroyed, so the context is still there while the
// GL objects are released.
ScopedGlGraphics::~ScopedGlGraphics()
{
    g_shaders.clear();
    g_graphics.terminate();
}

void GlContextFixture::SetUp()
{
    m_graphics = std::make_unique<ScopedGlGraphics>(kSurfaceSize);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test draws without a
    // context.
    ASSERT_TRUE(m_graphics->context().isValid()) << m_graphics->context().error();
}

void GlContextFixture::TearDown()
{
    m_graphics.reset();
}

int GlContextFixture::countPixels(const Color& color) const
{
    const std::vector<Color> pixels = m_graphics->context().readPixels();
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), color));
}

testing::AssertionResult GlContextFixture::pixelNear(int x, int y, const Color& expected, int tolerance) const
{
    const Color actual = pixelAt(x, y);
    // The differences keep their sign until std::abs. With tolerance 1, a channel of 254 passes
    // against 255 and 253 fails; alpha counts like the colours.
    const int differences[] = {actual.r() - expected.r(), actual.g() - expected.g(), actual.b() - expected.b(), actual.a() - expected.a()};
    for (const int difference : differences) {
        if (std::abs(difference) > tolerance)
            return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual << ", expected " << expected;
    }
    return testing::AssertionSuccess();
}
