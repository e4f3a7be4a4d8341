#pragma once

#include "compositionmode.h"
#include "declarations.h"
#include "glstate.h"
#include "matrix.h"

#include <framework/core/color.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <cstdint>
#include <vector>

// The one object that issues OpenGL ES draw calls. It keeps every piece of
// GL state it sets (matrices, colour, opacity, blend function and equation,
// scissor, bound texture, program, alpha writing) and sends a value to GL
// only when it differs from the kept one. Batches are drawn from client
// memory with glDrawArrays.
//
// Main thread only. The kept state is right only while nothing else changes
// GL state behind the painter's back: code that must (frame buffers) goes
// through the painter or through the shared program-in-use record.
class Painter
{
public:
    enum class GlContext : uint8_t {
        Missing,
        Current,
    };

    enum class DrawMode : uint32_t {
        Triangles = 0x0004,
        TriangleStrip = 0x0005,
    };

    // With a current context, builds the built-in programs and sends the
    // whole kept state to GL, so that GL and the painter agree from the start.
    Painter(const Size& resolution, GlContext context);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // A projection equal to the identity stands for the orthographic
    // projection of the size, which maps pixel (0, 0) to the top left.
    void setResolution(const Size& resolution, const Matrix3& projection = Matrix3::kIdentity);
    // Back to the state every recorded frame starts from.
    void resetState();

    void setCompositionMode(CompositionMode mode);
    void setBlendEquation(BlendEquation equation);
    // A valid rect clips the following draws to it; an invalid one clips nothing.
    void setClipRect(const Rect& clipRect);
    void setAlphaWriting(bool enable);
    // Binds the GL texture of the following textured draws, with the matrix
    // that turns its texel coordinates into GL's (none: the identity). Name 0
    // only forgets the binding: textured draws are then dropped.
    void setTexture(uint32_t glName, const Matrix3* textureMatrix);
    // Binds the texture with its matrix; a texture whose image is still
    // pending is uploaded first, so that it reaches the GPU on first use.
    // Null, or a texture without GL storage, forgets the binding.
    void setTexture(const TexturePtr& texture);
    void setOpacity(float opacity) { m_opacity = opacity; }
    void setColor(const Color& color) { m_color = color; }
    void setTransformMatrix(const Matrix3& matrix) { m_transformMatrix = matrix; }
    void setProjectionMatrix(const Matrix3& matrix) { m_projectionMatrix = matrix; }
    // The program of the following draws instead of the built-in one; null
    // for the built-in one again.
    void setShaderProgram(PainterShaderProgram* program) { m_shaderProgram = program; }

    // Fills the whole bound target with the colour, alpha included: the clip
    // rect is dropped and alpha writing turned on first.
    void clear(const Color& color);
    void drawCoords(const CoordsBuffer& coords, DrawMode mode = DrawMode::Triangles);
    // A line strip of count vertices (two floats each) in the painter's colour.
    void drawLine(const std::vector<float>& vertices, int count, int width);

    CompositionMode getCompositionMode() const { return m_compositionMode; }
    BlendEquation getBlendEquation() const { return m_blendEquation; }
    const Rect& getClipRect() const { return m_clipRect; }
    bool getAlphaWriting() const { return m_alphaWriting; }
    // The texture GL has bound for the painter's draws; 0 for none.
    uint32_t getTexture() const { return m_glState.getBoundTexture(); }
    const Matrix3* getTextureMatrix() const { return m_textureMatrix; }
    float getOpacity() const { return m_opacity; }
    const Color& getColor() const { return m_color; }
    const Matrix3& getTransformMatrix() const { return m_transformMatrix; }
    const Matrix3& getProjectionMatrix() const { return m_projectionMatrix; }
    const Size& getResolution() const { return m_resolution; }
    PainterShaderProgram* getShaderProgram() const { return m_shaderProgram; }
    // The program the last draw used.
    PainterShaderProgram* getActiveProgram() const { return m_activeProgram; }
    // The built-in program that fills a texture's opaque texels with the draw
    // colour; shader-setting code selects it as a state's program.
    PainterShaderProgram* getReplaceColorShader() const { return m_alphaMaskProgram.get(); }

    static Matrix3 orthographicProjection(const Size& size);

private:
    // Stores a new resolution and its projection; false when it is the current one.
    bool storeResolution(const Size& resolution, const Matrix3& projection);
    void buildPrograms();
    void sendWholeState();
    void applyCompositionMode();
    void applyClipRect();
    void applyColorMask();
    // Binds the program and sends what differs from its own cache.
    bool prepareProgram(PainterShaderProgram& program);
    // Array 1 (texture coordinates) is switched only between a textured and
    // an untextured draw.
    void setTextureCoordArrayEnabled(bool enabled);

    Matrix3 m_transformMatrix;
    Matrix3 m_projectionMatrix;
    // The graphics context's, which outlives every painter.
    GlState& m_glState;
    const Matrix3* m_textureMatrix = nullptr;
    BlendEquation m_blendEquation = BlendEquation::Add;
    bool m_alphaWriting = false;
    float m_opacity = 1.0f;
    PainterShaderProgram* m_shaderProgram = nullptr;
    CompositionMode m_compositionMode = CompositionMode::Normal;
    Color m_color = Color::white;
    Size m_resolution;
    Rect m_clipRect;
    PainterShaderProgram* m_activeProgram = nullptr;
    bool m_textureCoordArrayEnabled = false;
    PainterShaderProgramPtr m_texturedProgram;
    PainterShaderProgramPtr m_solidColorProgram;
    PainterShaderProgramPtr m_alphaMaskProgram;
    PainterShaderProgramPtr m_lineProgram;
};

// Set while the graphics context holds a painter; null before init and
// after the painter was released.
extern Painter* g_painter;
