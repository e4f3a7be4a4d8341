/*
 * Gives a shader program the painter's uniforms and remembers the last value sent for each, so
 * that repeated draws upload only what changed. Shaders are added first; link() then fixes the
 * attribute slots, looks up the uniforms and sends the starting values, and the setters are of use
 * only after that. A setter compares, binds, uploads and then stores, in that order. Extra
 * textures come from one loader shared by all programs and are bound at draw time to the units
 * after the painter's own.
 */
#include "paintershaderprogram.h"

#include "glfunctions.h"
#include "texture.h"

#include <framework/core/clock.h>
#include <framework/core/logger.h>

namespace {

PainterShaderProgram::MultiTextureLoader& multiTextureLoader()
{
    // Made on first use, so it exists whenever a caller asks, even during static initialisation.
    // It stays empty until a loader is set.
    static PainterShaderProgram::MultiTextureLoader loader;
    return loader;
}

}

void PainterShaderProgram::setMultiTextureLoader(MultiTextureLoader loader)
{
    multiTextureLoader() = std::move(loader);
}

const PainterShaderProgram::MultiTextureLoader& PainterShaderProgram::getMultiTextureLoader()
{
    return multiTextureLoader();
}

PainterShaderProgram::PainterShaderProgram() : m_startTime(g_clock.seconds()) {}

PainterShaderProgram::~PainterShaderProgram() = default;

bool PainterShaderProgram::link()
{
    // A repeated call changes nothing, so the program's clock keeps running from the first link.
    if (isLinked())
        return true;

    m_startTime = g_clock.seconds();
    // GL applies attribute locations only when it links, so both come before
    // ShaderProgram::link(). The painter passes its arrays to these same two slots.
    bindAttributeLocation(kVertexAttribute, "a_Vertex");
    bindAttributeLocation(kTextureCoordAttribute, "a_TexCoord");
    if (!ShaderProgram::link())
        return false;

    // glUniform calls write to the program in use, so this one must be in use while the starting
    // values are sent.
    useProgram();
    bindUniforms();
    release();
    return true;
}

void PainterShaderProgram::bindUniforms()
{
    bindUniformLocation(ShaderUniform::TransformMatrix, "u_TransformMatrix");
    bindUniformLocation(ShaderUniform::ProjectionMatrix, "u_ProjectionMatrix");
    bindUniformLocation(ShaderUniform::TextureMatrix, "u_TextureMatrix");
    bindUniformLocation(ShaderUniform::Color, "u_Color");
    bindUniformLocation(ShaderUniform::Opacity, "u_Opacity");
    bindUniformLocation(ShaderUniform::Time, "u_Time");
    bindUniformLocation(ShaderUniform::Tex0, "u_Tex0");
    bindUniformLocation(ShaderUniform::Tex1, "u_Tex1");
    bindUniformLocation(ShaderUniform::Tex2, "u_Tex2");
    bindUniformLocation(ShaderUniform::Tex3, "u_Tex3");
    bindUniformLocation(ShaderUniform::Resolution, "u_Resolution");

    // A freshly linked program holds zeros: every cached value is sent once.
    const Matrix3& textureMatrix = m_textureMatrix ? *m_textureMatrix : Matrix3::kIdentity;
    g_gl.uniformMatrix3fv(getUniformLocation(ShaderUniform::TransformMatrix), 1, GL_FALSE, m_transformMatrix.data());
    g_gl.uniformMatrix3fv(getUniformLocation(ShaderUniform::ProjectionMatrix), 1, GL_FALSE, m_projectionMatrix.data());
    g_gl.uniformMatrix3fv(getUniformLocation(ShaderUniform::TextureMatrix), 1, GL_FALSE, textureMatrix.data());
    g_gl.uniform4f(getUniformLocation(ShaderUniform::Color), m_color.rF(), m_color.gF(), m_color.bF(), m_color.aF());
    g_gl.uniform1f(getUniformLocation(ShaderUniform::Opacity), m_opacity);
    g_gl.uniform1f(getUniformLocation(ShaderUniform::Time), m_time);
    // A sampler uniform holds a texture unit number, not a texture name. Unit 0 carries the
    // painter's texture and the following units those of bindMultiTextures; the numbers do not
    // change, so they are sent only here.
    g_gl.uniform1i(getUniformLocation(ShaderUniform::Tex0), 0);
    g_gl.uniform1i(getUniformLocation(ShaderUniform::Tex1), 1);
    g_gl.uniform1i(getUniformLocation(ShaderUniform::Tex2), 2);
    g_gl.uniform1i(getUniformLocation(ShaderUniform::Tex3), 3);
    g_gl.uniform2f(
        getUniformLocation(ShaderUniform::Resolution), static_cast<float>(m_resolution.width), static_cast<float>(m_resolution.height));
}

void PainterShaderProgram::setTransformMatrix(const Matrix3& matrix)
{
    // The comparison comes first, so an unchanged matrix does not even bind. If the bind fails the
    // cache keeps its old value, and the next call tries again; the other setters follow the same
    // pattern.
    if (matrix == m_transformMatrix || !bind())
        return;
    g_gl.uniformMatrix3fv(getUniformLocation(ShaderUniform::TransformMatrix), 1, GL_FALSE, matrix.data());
    m_transformMatrix = matrix;
}

void PainterShaderProgram::setProjectionMatrix(const Matrix3& matrix)
{
    if (matrix == m_projectionMatrix || !bind())
        return;
    g_gl.uniformMatrix3fv(getUniformLocation(ShaderUniform::ProjectionMatrix), 1, GL_FALSE, matrix.data());
    m_projectionMatrix = matrix;
}

void PainterShaderProgram::setTextureMatrix(const Matrix3* matrix)
{
    // Addresses are compared here, not cells: the same matrix object costs no second upload, and
    // new cells at an unchanged address are not sent. Null stands for the identity.
    if (matrix == m_textureMatrix || !bind())
        return;
    const Matrix3& uploaded = matrix ? *matrix : Matrix3::kIdentity;
    g_gl.uniformMatrix3fv(getUniformLocation(ShaderUniform::TextureMatrix), 1, GL_FALSE, uploaded.data());
    m_textureMatrix = matrix;
}

void PainterShaderProgram::setColor(const Color& color)
{
    if (color == m_color || !bind())
        return;
    g_gl.uniform4f(getUniformLocation(ShaderUniform::Color), color.rF(), color.gF(), color.bF(), color.aF());
    m_color = color;
}

void PainterShaderProgram::setOpacity(float opacity)
{
    if (opacity == m_opacity || !bind())
        return;
    g_gl.uniform1f(getUniformLocation(ShaderUniform::Opacity), opacity);
    m_opacity = opacity;
}

void PainterShaderProgram::setResolution(const Size& resolution)
{
    if (resolution == m_resolution || !bind())
        return;
    g_gl.uniform2f(
        getUniformLocation(ShaderUniform::Resolution), static_cast<float>(resolution.width), static_cast<float>(resolution.height));
    m_resolution = resolution;
}

void PainterShaderProgram::updateTime()
{
    // Seconds since the link: linked at 12.5 and drawn at 14.0 gives 1.5. Draws that read the same
    // clock value send it once.
    const float time = g_clock.seconds() - m_startTime;
    if (time == m_time || !bind())
        return;
    g_gl.uniform1f(getUniformLocation(ShaderUniform::Time), time);
    m_time = time;
}

void PainterShaderProgram::addMultiTexture(const std::string& file)
{
    // Checked before loading, so a refused file is never read.
    if (m_multiTextures.size() >= kMaxMultiTextures) {
        g_logger.error("cannot add more multi textures to shader, the max is {}", kMaxMultiTextures);
        return;
    }
    const MultiTextureLoader& loader = getMultiTextureLoader();
    if (!loader)
        return;
    TexturePtr texture = loader(file);
    // The position in this list decides the unit. A file that fails to load takes no place, and
    // the next one that loads moves up into its unit.
    if (texture)
        m_multiTextures.push_back(std::move(texture));
}

void PainterShaderProgram::bindMultiTextures() const
{
    if (m_multiTextures.empty())
        return;
    for (size_t unit = 0; unit < m_multiTextures.size(); ++unit) {
        // Index 0 goes to unit 1 and index 2 to unit 3, matching the numbers given to u_Tex1 and
        // u_Tex3.
        g_gl.activeTexture(static_cast<GLenum>(GL_TEXTURE1 + unit));
        // Calls GL directly because GlState records unit 0 alone; going through it would overwrite
        // the record of the painter's texture.
        g_gl.bindTexture(GL_TEXTURE_2D, m_multiTextures[unit]->getGlName());
    }
    // Later binds through GlState act on the active unit and are recorded as unit 0, so unit 0
    // must be active again.
    g_gl.activeTexture(GL_TEXTURE0);
}
