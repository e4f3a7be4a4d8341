/*
 * The header's inline setters come here only when a name changes, while the forget calls alter
 * just the record, so that the next bind of a non-zero name reaches GL.
 */
#include "glstate.h"

#include "glfunctions.h"

void GlState::adoptContext(uint32_t boundFrameBuffer)
{
    m_programInUse = 0;
    m_boundFrameBuffer = boundFrameBuffer;
    m_boundTexture = 0;
}

void GlState::switchProgram(uint32_t program)
{
    g_gl.useProgram(program);
    m_programInUse = program;
}

void GlState::forgetProgram(uint32_t program)
{
    // If program 7 were deleted while recorded, a new program given name 7 would look already in
    // use and useProgram would skip it.
    if (m_programInUse == program)
        m_programInUse = 0;
}

uint32_t GlState::bindFrameBuffer(uint32_t name)
{
    const uint32_t previous = m_boundFrameBuffer;
    if (name != previous) {
        g_gl.bindFramebuffer(GL_FRAMEBUFFER, name);
        m_boundFrameBuffer = name;
    }
    return previous;
}

void GlState::switchTexture(uint32_t name)
{
    g_gl.bindTexture(GL_TEXTURE_2D, name);
    m_boundTexture = name;
}

void GlState::forgetTexture(uint32_t name)
{
    if (m_boundTexture == name)
        m_boundTexture = 0;
}
