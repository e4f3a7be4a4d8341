/*
 * Compiles GLSL into a GL shader object and fetches the driver's messages about it. Both compile
 * paths end in compileSourceCode(), and a caller reads log() after a false result. Without a GL
 * context at construction the GL name stays 0, and the destructor then has nothing to delete.
 */
#include "shader.h"

#include "glfunctions.h"
#include "graphics.h"

#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/resources/resourcemanager.h>

static_assert(Shader::kPrecisionHeader.size() == 87);

Shader::Shader(ShaderType type) : m_type(type)
{
    // Without a GL context there is nothing to make the object in.
    if (!g_graphics.hasGlContext())
        return;
    m_shaderId = g_gl.createShader(static_cast<GLenum>(type));
    if (m_shaderId == 0)
        g_logger.fatal("Unable to create GL shader");
}

Shader::~Shader()
{
    if (m_shaderId == 0 || !g_graphics.isInitialized())
        return;
    // The id is copied because this object is gone by the time the event runs.
    g_mainThreadDispatcher.addEvent([shaderId = m_shaderId] { g_gl.deleteShader(shaderId); });
}

bool Shader::compileSourceCode(std::string_view source)
{
    std::string text;
    text.reserve(kPrecisionHeader.size() + source.size());
    text.append(kPrecisionHeader).append(source);
    // No length is passed below, so GL reads up to the terminating null, which a string_view need
    // not have.
    const GLchar* textStart = text.c_str();
    g_gl.shaderSource(m_shaderId, 1, &textStart, nullptr);
    g_gl.compileShader(m_shaderId);

    GLint status = GL_FALSE;
    g_gl.getShaderiv(m_shaderId, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

bool Shader::compileSourceFile(const std::string& path)
{
    std::string source;
    try {
        source = g_resources.readFileContents(path);
    } catch (const std::exception& e) {
        g_logger.error("unable to load shader source form file '{}': {}", path, e.what());
        return false;
    }
    return compileSourceCode(source);
}

std::string Shader::log() const
{
    GLint length = 0;
    g_gl.getShaderiv(m_shaderId, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating null, so 1 is an empty log.
    if (length <= 1)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    g_gl.getShaderInfoLog(m_shaderId, length, &written, text.data());
    text.resize(static_cast<size_t>(written));
    return text;
}
