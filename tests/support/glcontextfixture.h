#pragma once

#include <framework/core/color.h>
#include <framework/core/size.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The pixels of the bound frame buffer's lower-left area of this size, rows
// from the top.
std::vector<Color> readBoundPixels(const Size& size);

// An OpenGL ES 3 context of Mesa's software renderer (llvmpipe), current on
// the calling thread for the object's life. It has no surface: it draws into
// a frame buffer object of its own with one RGBA8 colour buffer of the given
// size, bound from the start. It needs no display server.
//
// NOTE: frame buffer 0 is no target here. Code that binds other frame
// buffers must go back to frameBuffer(). (Mesa 22's surfaceless pbuffers
// were no help: after a read-back, later draws into them came out with
// their channels scrambled.)
class GlContext
{
public:
    explicit GlContext(const Size& size);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // False, with the reason in error(), when EGL gave no context.
    bool isValid() const { return m_context && m_error.empty(); }
    const std::string& error() const { return m_error; }
    const Size& size() const { return m_size; }
    unsigned frameBuffer() const { return m_frameBuffer; }

    // The pixel of the currently bound frame buffer at (x, y), counted from
    // the top left as the painter's projection places it.
    Color pixelAt(int x, int y) const;
    // Every pixel of the bound frame buffer, rows from the top.
    std::vector<Color> readPixels() const;
    // Fills the bound frame buffer with one colour.
    void clear(const Color& color) const;

private:
    Size m_size;
    std::string m_error;
    void* m_context = nullptr;
    unsigned m_frameBuffer = 0;
    unsigned m_colorBuffer = 0;
};

// Makes g_mainThreadDispatcher take events, which it then runs at once when
// they are posted from the main thread; once per test program.
void prepareMainThreadDispatcher();

// A current GL context with g_graphics initialised on it (so the painter
// exists and its programs are built), and the main-thread dispatcher running
// posted work at once. Everything GL is released before the context goes:
// the shader registry is cleared and g_graphics terminated.
class ScopedGlGraphics
{
public:
    explicit ScopedGlGraphics(const Size& size);
    ~ScopedGlGraphics();
    ScopedGlGraphics(const ScopedGlGraphics&) = delete;
    ScopedGlGraphics& operator=(const ScopedGlGraphics&) = delete;

    GlContext& context() { return m_context; }

private:
    GlContext m_context;
};

// A test on ScopedGlGraphics over a 64 x 64 surface.
class GlContextFixture : public testing::Test
{
protected:
    static constexpr Size kSurfaceSize{64, 64};

    void SetUp() override;
    void TearDown() override;

    Color pixelAt(int x, int y) const { return m_graphics->context().pixelAt(x, y); }
    void clearSurface(const Color& color) const { m_graphics->context().clear(color); }
    // How many pixels of the surface have exactly this colour.
    int countPixels(const Color& color) const;
    // Each channel of the pixel within the tolerance of the expected byte.
    testing::AssertionResult pixelNear(int x, int y, const Color& expected, int tolerance = 1) const;

    std::unique_ptr<ScopedGlGraphics> m_graphics;
};
