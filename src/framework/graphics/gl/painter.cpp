/*
 * Turns vertex batches into GL draw calls. Changes to blending, clipping and alpha writing go to
 * GL at once, while matrices, colour and opacity wait here until a draw picks its program and
 * hands them over, because uniforms belong to a program. The bound texture is recorded in the
 * shared GlState, which drawCoords asks before it draws a textured batch. The constructor sends
 * everything once without comparing, and the later comparisons rely on that.
 */
#include "painter.h"

#include "coordsbuffer.h"
#include "glfunctions.h"
#include "graphics.h"
#include "paintershaderprogram.h"
#include "paintershadersources.h"
#include "texture.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

// Builds one program from source pieces joined in the order given. A failed build is logged and
// the program still returned, so the caller's pointer is not null; the bind at each draw decides
// whether it can be used.
PainterShaderProgramPtr makeProgram(
    std::string_view name, std::initializer_list<std::string_view> vertexParts, std::initializer_list<std::string_view> fragmentParts)
{
    const auto join = [](std::initializer_list<std::string_view> parts) {
        std::string source;
        for (std::string_view part : parts)
            source += part;
        return source;
    };

    auto program = std::make_shared<PainterShaderProgram>();
    // The fragment source is not compiled once the vertex source has failed.
    const bool compiled = program->addShaderFromSourceCode(ShaderType::Vertex, join(vertexParts)) &&
        program->addShaderFromSourceCode(ShaderType::Fragment, join(fragmentParts));
    if (!compiled || !program->link())
        g_logger.error("unable to build the painter's {} shader program", name);
    return program;
}

}

Painter::Painter(const Size& resolution, GlContext context) : m_glState(g_graphics.getGlState())
{
    // This makes no GL call, so it runs without a context too. It must precede sendWholeState,
    // which takes the viewport and scissor sizes from it.
    storeResolution(resolution, Matrix3::kIdentity);
    if (context == GlContext::Missing)
        return;
    buildPrograms();
    sendWholeState();
}

Painter::~Painter() = default;

Matrix3 Painter::orthographicProjection(const Size& size)
{
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    // For 800 x 600 the cells are 2/800 and -2/600 with a move of (-1, 1): pixel (0, 0) lands on
    // (-1, 1) and (800, 600) on (1, -1). The negative height turns y downwards. Both sides divide,
    // so neither may be zero.
    return Matrix3(Matrix3::Cells{2.0f / width, 0, 0, 0, -2.0f / height, 0, -1, 1, 1});
}

void Painter::buildPrograms()
{
    using namespace PainterShaderSources;
    m_texturedProgram = makeProgram("textured", {kTexturedVertexMain, kPosition}, {kFragmentMain, kTexturedPixel});
    m_solidColorProgram = makeProgram("solid colour", {kPlainVertexMain, kPosition}, {kFragmentMain, kSolidPixel});
    m_alphaMaskProgram = makeProgram("alpha mask", {kTexturedVertexMain, kPosition}, {kFragmentMain, kAlphaMaskPixel});
    m_lineProgram = makeProgram("line", {kLineVertex}, {kLineFragment});
}

// Skips the usual comparisons, because what GL holds at this point need not match the defaults
// kept here.
void Painter::sendWholeState()
{
    ShaderProgram::release();
    g_gl.viewport(0, 0, m_resolution.width, m_resolution.height);
    applyCompositionMode();
    g_gl.blendEquation(static_cast<GLenum>(m_blendEquation));
    applyClipRect();
    m_glState.forgetBoundTexture();
    applyColorMask();
    g_gl.enableVertexAttribArray(PainterShaderProgram::kVertexAttribute);
    g_gl.enableVertexAttribArray(PainterShaderProgram::kTextureCoordAttribute);
    // Records the array just enabled. Left at false, the first untextured draw would take it for
    // disabled and not switch it off.
    m_textureCoordArrayEnabled = true;
}

bool Painter::storeResolution(const Size& resolution, const Matrix3& projection)
{
    // Only the size is compared: a projection passed with the current size is not stored.
    // setProjectionMatrix changes the projection alone.
    if (resolution == m_resolution)
        return false;
    m_projectionMatrix = projection == Matrix3::kIdentity ? orthographicProjection(resolution) : projection;
    m_resolution = resolution;
    return true;
}

void Painter::setResolution(const Size& resolution, const Matrix3& projection)
{
    if (storeResolution(resolution, projection))
        g_gl.viewport(0, 0, m_resolution.width, m_resolution.height);
}

// The setters that reach GL compare first, so resetting a state already at these values costs no
// GL call. Resolution, projection and texture are left as they are.
void Painter::resetState()
{
    setColor(Color::white);
    setOpacity(1.0f);
    setCompositionMode(CompositionMode::Normal);
    setBlendEquation(BlendEquation::Add);
    setClipRect({});
    setShaderProgram(nullptr);
    setAlphaWriting(false);
    setTransformMatrix(Matrix3::kIdentity);
}

void Painter::clear(const Color& color)
{
    // glClear obeys the scissor and the colour mask, so both must be opened before it. Neither is
    // put back afterwards; a caller that needs them sets them again.
    setClipRect({});
    setAlphaWriting(true);
    g_gl.clearColor(color.rF(), color.gF(), color.bF(), color.aF());
    g_gl.clear(GL_COLOR_BUFFER_BIT);
}

void Painter::setCompositionMode(CompositionMode mode)
{
    if (mode == m_compositionMode)
        return;
    m_compositionMode = mode;
    applyCompositionMode();
}

void Painter::applyCompositionMode()
{
    switch (m_compositionMode) {
    // Colour is mixed by source alpha, but alpha is summed: source alpha 0.5 over target alpha
    // 0.25 mixes the colours half and half and gives alpha 0.75, if alpha writing is on.
    case CompositionMode::Normal: g_gl.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE); break;
    case CompositionMode::Multiply: g_gl.blendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA); break;
    case CompositionMode::Add: g_gl.blendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR); break;
    case CompositionMode::Replace: g_gl.blendFunc(GL_ONE, GL_ZERO); break;
    // The target's alpha decides: where it is 1 the target stays, where it is 0 the source
    // replaces it.
    case CompositionMode::DestinationBlending: g_gl.blendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA); break;
    case CompositionMode::Light: g_gl.blendFunc(GL_ZERO, GL_SRC_COLOR); break;
    }
}

void Painter::setBlendEquation(BlendEquation equation)
{
    if (equation == m_blendEquation)
        return;
    m_blendEquation = equation;
    g_gl.blendEquation(static_cast<GLenum>(equation));
}

void Painter::setClipRect(const Rect& clipRect)
{
    if (clipRect == m_clipRect)
        return;
    m_clipRect = clipRect;
    applyClipRect();
}

void Painter::applyClipRect()
{
    if (m_clipRect.isValid()) {
        // GL counts rows from the bottom of the target.
        g_gl.enable(GL_SCISSOR_TEST);
        // y2 is the last row inside the rect, hence the extra 1. With height 600 and rows 10 to
        // 29, the box starts at 600 - 29 - 1 = 570 and its 20 rows reach 589, which is row 10 from
        // the top.
        g_gl.scissor(m_clipRect.x1, m_resolution.height - m_clipRect.y2 - 1, m_clipRect.width(), m_clipRect.height());
    } else {
        g_gl.scissor(0, 0, m_resolution.width, m_resolution.height);
        g_gl.disable(GL_SCISSOR_TEST);
    }
}

void Painter::setAlphaWriting(bool enable)
{
    if (enable == m_alphaWriting)
        return;
    m_alphaWriting = enable;
    applyColorMask();
}

void Painter::applyColorMask()
{
    g_gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, m_alphaWriting ? GL_TRUE : GL_FALSE);
}

// Only the matrix's address is kept, so the matrix must live as long as draws may use it.
void Painter::setTexture(uint32_t glName, const Matrix3* textureMatrix)
{
    if (glName == 0) {
        // GL itself keeps its texture bound; the record turns to 0, which makes drawCoords drop
        // textured batches.
        m_glState.forgetBoundTexture();
        return;
    }
    // The matrix follows even when the name is the bound one: a texture
    // resized in place keeps its name but not its matrix.
    m_textureMatrix = textureMatrix;
    m_glState.bindTexture(glName);
}

void Painter::setTexture(const TexturePtr& texture)
{
    if (!texture) {
        setTexture(0, nullptr);
        return;
    }
    // Name and matrix are read after the upload, so the draws use them as the upload leaves them.
    texture->uploadPending();
    setTexture(texture->getGlName(), texture->getTextureMatrix());
}

void Painter::setTextureCoordArrayEnabled(bool enabled)
{
    if (enabled == m_textureCoordArrayEnabled)
        return;
    m_textureCoordArrayEnabled = enabled;
    if (enabled)
        g_gl.enableVertexAttribArray(PainterShaderProgram::kTextureCoordAttribute);
    else
        g_gl.disableVertexAttribArray(PainterShaderProgram::kTextureCoordAttribute);
}

bool Painter::prepareProgram(PainterShaderProgram& program)
{
    if (!program.bind())
        return false;
    // Each setter compares with this program's own cache, so values that changed while another
    // program was drawing are caught up here, and unchanged ones cost no GL call.
    program.setTransformMatrix(m_transformMatrix);
    program.setProjectionMatrix(m_projectionMatrix);
    program.setOpacity(m_opacity);
    program.setColor(m_color);
    program.setResolution(m_resolution);
    program.updateTime();
    return true;
}

void Painter::drawCoords(const CoordsBuffer& coords, DrawMode mode)
{
    const int vertexCount = coords.getVertexCount();
    if (vertexCount == 0)
        return;
    const bool textured = coords.isTextured();
    if (textured && getTexture() == 0)
        return;

    // A program that was set serves textured and untextured batches alike; only the built-in
    // choice depends on the batch.
    PainterShaderProgram* program = m_shaderProgram;
    if (!program)
        program = textured ? m_texturedProgram.get() : m_solidColorProgram.get();
    // Stored before the bind, so it names the chosen program even if the draw is then dropped.
    m_activeProgram = program;
    if (!program || !prepareProgram(*program))
        return;

    if (textured) {
        program->setTextureMatrix(m_textureMatrix);
        program->bindMultiTextures();
        setTextureCoordArrayEnabled(true);
        g_gl.vertexAttribPointer(PainterShaderProgram::kTextureCoordAttribute, 2, GL_FLOAT, GL_FALSE, 0, coords.getTextureCoordArray());
    } else {
        // glDrawArrays reads every enabled array, and this one would still point at an earlier
        // batch's coordinates, which may be gone or too short.
        setTextureCoordArrayEnabled(false);
    }
    // Stride 0 means tightly packed pairs of floats. GL reads this client memory during
    // glDrawArrays, so the buffer must stay unchanged until that call returns.
    g_gl.vertexAttribPointer(PainterShaderProgram::kVertexAttribute, 2, GL_FLOAT, GL_FALSE, 0, coords.getVertexArray());
    g_gl.drawArrays(static_cast<GLenum>(mode), 0, vertexCount);
}

void Painter::drawLine(const std::vector<float>& vertices, int count, int width)
{
    // Never more vertices than the array holds: GL would read past its end.
    const int vertexCount = std::min(count, static_cast<int>(vertices.size() / 2));
    // Seven floats hold three whole vertices, so a count of 5 draws 3. A zero or negative count
    // draws nothing.
    if (vertexCount <= 0 || !m_lineProgram || !m_lineProgram->bind())
        return;
    // Lines use their own program even when another was set with setShaderProgram, and the
    // painter's opacity is not passed to it.
    m_activeProgram = m_lineProgram.get();
    m_lineProgram->setTransformMatrix(m_transformMatrix);
    m_lineProgram->setProjectionMatrix(m_projectionMatrix);
    m_lineProgram->setColor(m_color);
    g_gl.lineWidth(static_cast<GLfloat>(width));
    setTextureCoordArrayEnabled(false);
    g_gl.vertexAttribPointer(PainterShaderProgram::kVertexAttribute, 2, GL_FLOAT, GL_FALSE, 0, vertices.data());
    g_gl.drawArrays(GL_LINE_STRIP, 0, vertexCount);
}
