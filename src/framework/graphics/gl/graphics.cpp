#include "graphics.h"

#include "framebuffer.h"
#include "glfunctions.h"
#include "painter.h"
#include "shaderprogram.h"
#include "texturemanager.h"

#include <framework/core/logger.h>

#include <EGL/egl.h>

namespace {

// The driver's text, kept only when the driver gives one; the answer is
// what it gave, empty for none.
std::string readGlString(GLenum name, std::string& kept)
{
    const GLubyte* text = g_gl.getString(name);
    if (!text)
        return {};
    kept = reinterpret_cast<const char*>(text);
    return kept;
}

}

Graphics::Graphics() = default;

Graphics::~Graphics() = default;

void Graphics::init(const Size& drawableSize)
{
    m_hasGlContext = eglGetCurrentContext() != EGL_NO_CONTEXT;
    if (m_hasGlContext) {
        readDriverDescription();
        g_gl.enable(GL_BLEND);
        GLint driverLimit = 0;
        g_gl.getIntegerv(GL_MAX_TEXTURE_SIZE, &driverLimit);
        if (m_maxTextureSize == -1 || driverLimit < m_maxTextureSize)
            m_maxTextureSize = driverLimit;
        // Whatever the context draws into now is the target that frame
        // buffers give back when the outermost one is released.
        GLint boundFrameBuffer = 0;
        g_gl.getIntegerv(GL_FRAMEBUFFER_BINDING, &boundFrameBuffer);
        m_glState.adoptContext(static_cast<uint32_t>(boundFrameBuffer));
    } else if (m_maxTextureSize == -1) {
        m_maxTextureSize = kMaxTextureSizeWithoutGl;
    }
    m_initialized = true;
    g_textures.init();

    releasePainter();
    m_painter = std::make_unique<Painter>(drawableSize, m_hasGlContext ? Painter::GlContext::Current : Painter::GlContext::Missing);
    g_painter = m_painter.get();
}

void Graphics::readDriverDescription()
{
    readGlString(GL_VENDOR, m_vendor);
    const std::string renderer = readGlString(GL_RENDERER, m_renderer);
    const std::string version = readGlString(GL_VERSION, m_version);
    readGlString(GL_EXTENSIONS, m_extensions);
    g_logger.info("GPU {}", renderer);
    g_logger.info("OpenGL {}", version);
}

void Graphics::releasePainter()
{
    g_painter = nullptr;
    m_painter.reset();
}

void Graphics::terminate()
{
    releasePainter();
    m_initialized = false;
    m_hasGlContext = false;
}
