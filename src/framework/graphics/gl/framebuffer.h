#pragma once

#include "compositionmode.h"
#include "coordsbuffer.h"
#include "declarations.h"
#include "matrix.h"

#include <framework/core/color.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <cstdint>
#include <memory>
#include <string>

// An off-screen render target: a GL frame buffer object with one colour
// texture. While bound, the painter draws into it at its size; draw() then
// puts its texture into the target that is bound at that time.
//
// Main thread only, and always held by a shared pointer. Every bind() is
// paired with a release() by the same code path before that path binds
// another target: nested frame buffers give the target back to each other
// through the name each one saw bound before it.
//
// NOTE: the name of the bound target is one process-wide value, so frame
// buffers must be the only code that binds GL frame buffers, once the
// graphics context has read which one the window (or a test) drew into.
class FrameBuffer : public std::enable_shared_from_this<FrameBuffer>
{
public:
    // How draw() maps the texture onto its destination.
    enum class Flip : uint8_t {
        None = 0,
        MirrorLeftRight = 1,
        UpsideDown = 2,
    };

    // With a GL context a frame buffer name is made at once.
    FrameBuffer();
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // False when the texture has this size already; otherwise a new texture
    // of the size becomes the target.
    bool resize(const Size& size);
    void bind();
    // Gives the target back to the one bound before bind(), with the
    // painter's resolution and projection of that time.
    void release();
    // The quad draw() draws: src of the texture onto dest; an invalid rect
    // stands for the whole texture. The colour becomes the clear colour.
    void prepare(const Rect& dest, const Rect& src, const Color& color, Flip flip = Flip::None);
    void draw();
    // Saves what the frame buffer holds as a PNG file: posted to the main
    // thread, encoded on a worker. The offsets trim the left and top.
    void doScreenshot(std::string file, uint16_t x, uint16_t y);

    // Drops the texture, so that the next resize makes one with the new filter.
    void setSmooth(bool smooth);
    bool isSmooth() const { return m_smooth; }
    void setCompositionMode(CompositionMode mode) { m_compositionMode = mode; }
    // Whether the painter writes alpha while the frame buffer is bound.
    void setAlphaWriting(bool enable) { m_alphaWriting = enable; }
    // Whether draw() copies the texture with blending off.
    void setBlendingOnDraw(bool enable) { m_noBlendingOnDraw = !enable; }
    // Whether bind() resets the painter's state first.
    void setResetPainterOnBind(bool reset) { m_resetPainterOnBind = reset; }
    // Whether bind() clears the target to the clear colour.
    void setClearOnBind(bool clear) { m_clearOnBind = clear; }
    void setClearColor(const Color& color) { m_color = color; }

    const TexturePtr& getTexture() const { return m_texture; }
    // The texture's size; invalid before the first resize.
    Size getSize() const;
    uint32_t getGlName() const { return m_frameBuffer; }
    const Color& getClearColor() const { return m_color; }
    bool isValid() const { return m_texture != nullptr; }

    // The name of the frame buffer GL draws into now.
    static uint32_t getBoundName();

private:
    void attachTexture();
    void clearTarget();
    void readPixelsAndSave(const std::string& file, uint16_t x, uint16_t y);

    Color m_color = Color::transparent;
    Size m_savedResolution;
    Matrix3 m_projection;
    Matrix3 m_savedProjection;
    TexturePtr m_texture;
    uint32_t m_frameBuffer = 0;
    uint32_t m_previousFrameBuffer = 0;
    CompositionMode m_compositionMode = CompositionMode::Normal;
    bool m_smooth = true;
    bool m_alphaWriting = true;
    bool m_noBlendingOnDraw = false;
    bool m_resetPainterOnBind = false;
    bool m_clearOnBind = true;
    CoordsBuffer m_drawCoords;
    CoordsBuffer m_clearCoords;
};
