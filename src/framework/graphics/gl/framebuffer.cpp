/*
 * Lets the painter draw into a texture and later draw that texture elsewhere. resize() makes the
 * texture, its projection and the quad used for clearing; bind() redirects the painter there, and
 * release() puts back what bind() saved. There is one slot for that saved state, so a second
 * bind() of the same object before release() would overwrite it. prepare() fills the quad that
 * draw() paints, so it comes first. Deletion and screenshots pass through the main thread's event
 * queue, and PNG encoding goes on to the thread pool.
 */
#include "framebuffer.h"

#include "glfunctions.h"
#include "graphics.h"
#include "painter.h"
#include "texture.h"
#include <framework/graphics/image/image.h>

#include <framework/core/logger.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>

#include <exception>
#include <vector>

namespace {

constexpr size_t kRgbaBytes = 4;

// Encodes on a worker what a screenshot read, bottom row first as GL reads it.
void savePixels(const std::string& file, const Size& size, std::vector<uint8_t>&& pixels)
{
    // The lambda owns the pixels, and mutable lets it move them on into the image instead of
    // copying them.
    g_threadPool.submit([file, size, pixels = std::move(pixels)]() mutable {
        try {
            Image image(size, std::move(pixels));
            image.flipVertically();
            uint8_t* bytes = image.getPixelData();
            // Alpha is the fourth byte of a pixel, at 3, 7, 11 and so on; setting it to 255 makes
            // the saved picture opaque whatever alpha the target held.
            for (size_t alpha = 3; alpha < image.getPixelCount() * kRgbaBytes; alpha += kRgbaBytes)
                bytes[alpha] = 255;
            image.savePNG(file);
        } catch (const std::exception& e) {
            g_logger.error("Can't do map screenshot: {}", e.what());
        }
    });
}

}

FrameBuffer::FrameBuffer()
{
    if (!g_graphics.hasGlContext())
        return;
    g_gl.genFramebuffers(1, &m_frameBuffer);
    if (m_frameBuffer == 0)
        g_logger.warning("Unable to create framebuffer object");
}

FrameBuffer::~FrameBuffer()
{
    if (m_frameBuffer == 0 || !g_graphics.isInitialized())
        return;
    // The event captures the GL name by value because this object is gone when it runs, and checks
    // again because the graphics may have shut down in between.
    g_mainThreadDispatcher.addEvent([frameBuffer = m_frameBuffer] {
        if (g_graphics.isInitialized())
            g_gl.deleteFramebuffers(1, &frameBuffer);
    });
}

uint32_t FrameBuffer::getBoundName()
{
    return g_graphics.getGlState().getBoundFrameBuffer();
}

Size FrameBuffer::getSize() const
{
    return m_texture ? m_texture->getSize() : Size();
}

bool FrameBuffer::resize(const Size& size)
{
    // After setSmooth() there is no texture, so even an unchanged size gets past this check and
    // builds a new one.
    if (m_texture && m_texture->getSize() == size)
        return false;

    m_texture = std::make_shared<Texture>(size);
    m_texture->setSmooth(m_smooth);
    // GL keeps the rows of a frame buffer bottom first.
    m_texture->setUpsideDown(true);
    m_projection = Painter::orthographicProjection(size);
    m_clearCoords.clear();
    m_clearCoords.addRect(Rect(0, 0, size.width, size.height));
    if (m_frameBuffer != 0)
        attachTexture();
    return true;
}

void FrameBuffer::attachTexture()
{
    // The earlier target is bound again at the end, so a resize while another frame buffer is
    // bound does not redirect its drawing.
    const uint32_t previous = g_graphics.getGlState().bindFrameBuffer(m_frameBuffer);
    g_gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->getGlName(), 0);
    if (g_gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        g_logger.warning("Unable to setup framebuffer object");
    g_graphics.getGlState().bindFrameBuffer(previous);
}

void FrameBuffer::bind()
{
    if (!g_painter)
        return;
    m_previousFrameBuffer = g_graphics.getGlState().bindFrameBuffer(m_frameBuffer);
    if (m_resetPainterOnBind)
        g_painter->resetState();
    m_savedResolution = g_painter->getResolution();
    m_savedProjection = g_painter->getProjectionMatrix();
    g_painter->setResolution(getSize(), m_projection);
    g_painter->setAlphaWriting(m_alphaWriting);
    // Comes after setResolution(), because clearing to a visible colour draws a quad that needs
    // this target's projection.
    if (m_clearOnBind)
        clearTarget();
}

void FrameBuffer::clearTarget()
{
    // With ordinary alpha blending a quad of alpha 0 would leave the old pixels in place, so this
    // case overwrites them with a GL clear.
    if (m_color.a() == 0) {
        g_gl.clearColor(0, 0, 0, 0);
        g_gl.clear(GL_COLOR_BUFFER_BIT);
        return;
    }
    g_painter->setTexture(0, nullptr);
    g_painter->setColor(m_color);
    g_painter->drawCoords(m_clearCoords, Painter::DrawMode::TriangleStrip);
}

void FrameBuffer::release()
{
    if (!g_painter)
        return;
    g_graphics.getGlState().bindFrameBuffer(m_previousFrameBuffer);
    g_painter->setResolution(m_savedResolution, m_savedProjection);
}

void FrameBuffer::prepare(const Rect& dest, const Rect& src, const Color& color, Flip flip)
{
    const Rect whole(Point(0, 0), getSize());
    const Rect target = dest.isValid() ? dest : whole;
    const Rect source = src.isValid() ? src : whole;

    const float left = static_cast<float>(source.x1);
    const float top = static_cast<float>(source.y1);
    const float right = static_cast<float>(source.x2 + 1);
    const float bottom = static_cast<float>(source.y2 + 1);
    m_drawCoords.clear();
    switch (flip) {
    // Swapping the source edges mirrors the picture: for a source 64 wide, the left edge of the
    // target samples u = 64 and the right edge u = 0.
    case Flip::MirrorLeftRight: m_drawCoords.addTexturedRect(target, right, top, left, bottom); break;
    case Flip::UpsideDown: m_drawCoords.addTexturedRect(target, left, bottom, right, top); break;
    case Flip::None:
    default: m_drawCoords.addTexturedRect(target, left, top, right, bottom); break;
    }
    // Kept for the clear of a later bind(); draw() does not tint with it.
    if (color.rgba() != m_color.rgba())
        m_color = color;
}

void FrameBuffer::draw()
{
    if (!g_painter || !m_texture)
        return;
    if (m_noBlendingOnDraw)
        g_gl.disable(GL_BLEND);
    g_painter->setCompositionMode(m_compositionMode);
    g_painter->setTexture(m_texture);
    g_painter->drawCoords(m_drawCoords, Painter::DrawMode::TriangleStrip);
    // The mode is set to Normal, not to what it was before draw(), so a caller that wants another
    // mode sets it again afterwards.
    g_painter->setCompositionMode(CompositionMode::Normal);
    if (m_noBlendingOnDraw)
        g_gl.enable(GL_BLEND);
}

void FrameBuffer::setSmooth(bool smooth)
{
    m_smooth = smooth;
    m_texture.reset();
}

void FrameBuffer::doScreenshot(std::string file, uint16_t x, uint16_t y)
{
    // The captured shared pointer keeps the frame buffer alive until the event has run.
    g_mainThreadDispatcher.addEvent([self = shared_from_this(), file = std::move(file), x, y] { self->readPixelsAndSave(file, x, y); });
}

void FrameBuffer::readPixelsAndSave(const std::string& file, uint16_t x, uint16_t y)
{
    const Size size = getSize();
    const Size area(size.width - x, size.height - y);
    // An offset at or past the edge (or no texture yet) leaves nothing to read.
    if (area.width <= 0 || area.height <= 0) {
        g_logger.error("Can't do map screenshot: the area from {}x{} is outside the frame buffer of {}x{}", x, y, size.width, size.height);
        return;
    }

    // At four bytes a pixel each row is a multiple of GL's default pack alignment of 4, so the
    // rows follow each other without padding.
    std::vector<uint8_t> pixels(static_cast<size_t>(area.width) * static_cast<size_t>(area.height) * kRgbaBytes, 0);
    const uint32_t previous = g_graphics.getGlState().bindFrameBuffer(m_frameBuffer);
    g_gl.readPixels(x / 3, y * 2 / 3, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    g_graphics.getGlState().bindFrameBuffer(previous);
    savePixels(file, area, std::move(pixels));
}
