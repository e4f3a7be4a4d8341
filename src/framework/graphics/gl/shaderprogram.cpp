/*
 * Attaches compiled shaders to a GL program, links them and uploads uniforms to it. Uploads go
 * through bind(), which links when needed and makes the program current through the process-wide
 * GL state. A uniform's location has to be looked up after linking and before its value is set;
 * until then its slot holds kNoLocation.
 */
#include "shaderprogram.h"

#include "glfunctions.h"
#include "graphics.h"
#include "matrix.h"

#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>

ShaderProgram::ShaderProgram()
{
    // GL ignores uploads to location -1, while 0 can be a real uniform, so the slots must not
    // start at 0.
    m_uniformLocations.fill(kNoLocation);
    if (!g_graphics.hasGlContext())
        return;
    m_programId = g_gl.createProgram();
    if (m_programId == 0)
        g_logger.fatal("Unable to create GL shader program");
}

ShaderProgram::~ShaderProgram()
{
    if (m_programId == 0 || !g_graphics.isInitialized())
        return;
    g_mainThreadDispatcher.addEvent([programId = m_programId] {
        // GL may reuse a deleted name, so the tracked state drops it first; otherwise a new
        // program could be taken for the one already current.
        g_graphics.getGlState().forgetProgram(programId);
        g_gl.deleteProgram(programId);
    });
}

bool ShaderProgram::addShaderFromSourceCode(ShaderType type, std::string_view source)
{
    auto shader = std::make_shared<Shader>(type);
    if (!shader->compileSourceCode(source)) {
        g_logger.error("failed to compile shader: {}", shader->log());
        return false;
    }
    addShader(shader);
    return true;
}

void ShaderProgram::addShader(const ShaderPtr& shader)
{
    g_gl.attachShader(m_programId, shader->getShaderId());
    // A newly attached shader takes effect only at the next link, which bind() then makes.
    m_linked = false;
    m_shaders.push_back(shader);
    m_programHash = hashProgramName(m_programId);
}

bool ShaderProgram::link()
{
    if (m_linked)
        return true;

    g_gl.linkProgram(m_programId);
    GLint status = GL_FALSE;
    g_gl.getProgramiv(m_programId, GL_LINK_STATUS, &status);
    m_linked = status == GL_TRUE;
    if (!m_linked)
        g_logger.traceWarning(log());
    return m_linked;
}

bool ShaderProgram::bind()
{
    // link() is virtual, so a derived class's extra link work runs here too. After a failure
    // m_linked stays false and the next bind() tries again.
    if (!m_linked && !link())
        return false;
    useProgram();
    return true;
}

void ShaderProgram::useProgram()
{
    g_graphics.getGlState().useProgram(m_programId);
}

void ShaderProgram::release()
{
    g_graphics.getGlState().useProgram(0);
}

uint32_t ShaderProgram::getProgramInUse()
{
    return g_graphics.getGlState().getProgramInUse();
}

void ShaderProgram::bindAttributeLocation(int location, const char* name)
{
    // GL applies the location at the next link, so this has to come before link().
    g_gl.bindAttribLocation(m_programId, static_cast<GLuint>(location), name);
}

void ShaderProgram::bindUniformLocation(ShaderUniform uniform, const char* name)
{
    m_uniformLocations[static_cast<size_t>(uniform)] = g_gl.getUniformLocation(m_programId, name);
}

void ShaderProgram::setUniformValue(ShaderUniform uniform, int value)
{
    if (bind())
        g_gl.uniform1i(getUniformLocation(uniform), value);
}

void ShaderProgram::setUniformValue(ShaderUniform uniform, float value)
{
    if (bind())
        g_gl.uniform1f(getUniformLocation(uniform), value);
}

void ShaderProgram::setUniformValue(ShaderUniform uniform, float x, float y)
{
    if (bind())
        g_gl.uniform2f(getUniformLocation(uniform), x, y);
}

void ShaderProgram::setUniformValue(ShaderUniform uniform, const Matrix3& matrix)
{
    // GL_FALSE means no transposing: GL reads the nine floats column by column.
    if (bind())
        g_gl.uniformMatrix3fv(getUniformLocation(uniform), 1, GL_FALSE, matrix.data());
}

std::string ShaderProgram::log() const
{
    GLint length = 0;
    g_gl.getProgramiv(m_programId, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    g_gl.getProgramInfoLog(m_programId, length, &written, text.data());
    text.resize(static_cast<size_t>(written));
    return text;
}

uint64_t ShaderProgram::hashProgramName(uint32_t programId)
{
    uint64_t hash = programId;
    // Each step is reversible, so different names give different hashes, and 0 stays 0.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}
