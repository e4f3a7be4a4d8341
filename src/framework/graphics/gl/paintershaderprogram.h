#pragma once

#include "matrix.h"
#include "shaderprogram.h"

#include <framework/core/color.h>
#include <framework/core/size.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program of every draw: the painter's built-in programs and every
// program made from a script's shader. It binds the painter's vertex
// attributes to fixed locations, knows where the standard uniforms are, and
// remembers the last value it sent to each of them, so that a uniform is
// uploaded only when its value changed for this program.
class PainterShaderProgram : public ShaderProgram
{
public:
    static constexpr int kVertexAttribute = 0;
    static constexpr int kTextureCoordAttribute = 1;
    static constexpr size_t kMaxMultiTextures = 3;

    // Turns a texture file into a texture ready to bind (smooth, repeating,
    // uploaded); a file that gives no texture answers null. The program's
    // globals install the texture manager's
    // (loadMultiTextureFromTextureManager); until then none can be added.
    using MultiTextureLoader = std::function<TexturePtr(const std::string& file)>;
    static void setMultiTextureLoader(MultiTextureLoader loader);
    static const MultiTextureLoader& getMultiTextureLoader();

    PainterShaderProgram();
    ~PainterShaderProgram() override;

    // Binds the attribute locations, links, and on success sends every
    // cached uniform value once, leaving no program in use.
    bool link() override;
    // Looks up the standard uniforms and uploads the cached values.
    virtual void bindUniforms();

    // Each uploads only a value that differs from the one sent last.
    void setTransformMatrix(const Matrix3& matrix);
    void setProjectionMatrix(const Matrix3& matrix);
    // By pointer: one matrix is shared by every texture of a size; none is
    // the identity.
    void setTextureMatrix(const Matrix3* matrix);
    void setColor(const Color& color);
    void setOpacity(float opacity);
    void setResolution(const Size& resolution);
    // u_Time: the clock's seconds since the program was linked.
    void updateTime();

    // The textures a draw with this program binds to units 1..3 (u_Tex1..u_Tex3).
    void addMultiTexture(const std::string& file);
    const std::vector<TexturePtr>& getMultiTextures() const { return m_multiTextures; }
    // Binds the multi-textures to units 1..3 and returns to unit 0. Each
    // texture's name is read at the bind: an animated one names the frame
    // it shows now.
    void bindMultiTextures() const;

    // The 1-based place in the shader manager's list; 0 until registered.
    uint8_t getShaderId() const { return m_shaderId; }
    void setShaderId(uint8_t id) { m_shaderId = id; }
    // Whether things drawn with this program are drawn through a frame-buffer pass.
    bool isUseFramebuffer() const { return m_useFramebuffer; }
    void setUseFramebuffer(bool use) { m_useFramebuffer = use; }

private:
    uint8_t m_shaderId = 0;
    bool m_useFramebuffer = false;
    float m_startTime;
    float m_opacity = 1.0f;
    float m_time = 0;
    Color m_color = Color::white;
    Matrix3 m_transformMatrix;
    Matrix3 m_projectionMatrix;
    const Matrix3* m_textureMatrix = nullptr;
    Size m_resolution;
    std::vector<TexturePtr> m_multiTextures;
};
