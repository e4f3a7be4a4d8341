/*
 * Carries finished light-map pixels to the GPU and draws them over the map. handOver() parks a
 * buffer under the lock; draw() uploads it if it is new, rebuilds the textured quad if its
 * geometry changed, and multiplies the texture over the picture. Until create() has run, draw()
 * returns at once and the pixels keep waiting.
 */
#include "lightmaptexture.h"

#include <framework/graphics/gl/compositionmode.h>
#include <framework/graphics/gl/glfunctions.h>
#include <framework/graphics/gl/matrix.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/texture.h>

#include <framework/core/color.h>

#include <GLES2/gl2.h>

#include <memory>
#include <mutex>

void LightMapTexture::create(const Size& size)
{
    m_texture = std::make_shared<Texture>(size.width > 0 && size.height > 0 ? size : Size(1, 1));
    m_texture->setSmooth(true);
    // Stored last, with release order, so a thread that reads true through isCreated() also sees
    // the finished texture setup.
    m_created.store(true, std::memory_order_release);
}

void LightMapTexture::handOver(std::vector<uint8_t>& pixels, const Size& size)
{
    const std::lock_guard lock(m_lock);
    // Swapping keeps the lock short. A second hand-over before the next draw replaces the waiting
    // pixels, which are then never uploaded.
    m_front.swap(pixels);
    m_frontSize = size;
    m_pixelsReady = true;
}

void LightMapTexture::draw(const Rect& dest, const Rect& src, uint16_t tileSize)
{
    if (!m_texture || tileSize == 0)
        return;
    uploadWaitingPixels();
    if (dest != m_dest || src != m_src || tileSize != m_quadTileSize)
        rebuildQuad(dest, src, tileSize);
    if (!g_painter)
        return;
    g_painter->setCompositionMode(CompositionMode::Multiply);
    g_painter->setTransformMatrix(Matrix3::kIdentity);
    g_painter->setColor(Color::white);
    g_painter->setTexture(m_texture);
    g_painter->drawCoords(m_quad);
}

void LightMapTexture::uploadWaitingPixels()
{
    const std::lock_guard lock(m_lock);
    if (!m_pixelsReady)
        return;
    // Cleared before the checks, so a buffer that cannot be uploaded is dropped and not retried on
    // each draw.
    m_pixelsReady = false;
    const Size size = m_frontSize;
    // The upload reads four bytes per texel, so a shorter buffer would be read past its end.
    if (size.width <= 0 || size.height <= 0 || m_front.size() < static_cast<size_t>(size.area()) * 4 || !m_texture->setupSize(size))
        return;
    if (m_texture->getGlName() == 0 || !g_painter)
        return;
    // Through the painter, which keeps what GL has bound.
    g_painter->setTexture(m_texture);
    g_gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_front.data());
}

void LightMapTexture::rebuildQuad(const Rect& dest, const Rect& src, uint16_t tileSize)
{
    // Remembered even for invalid rectangles, whose quad stays empty until the geometry changes
    // again.
    m_dest = dest;
    m_src = src;
    m_quadTileSize = tileSize;
    m_quad.clear();
    if (!dest.isValid() || !src.isValid())
        return;
    const auto tile = static_cast<float>(tileSize);
    // One texel covers one tile, so a source starting at pixel 48 with tiles of 32 starts at texel
    // 1.5.
    const float left = static_cast<float>(src.x1) / tile;
    const float top = static_cast<float>(src.y1) / tile;
    // The texel quad's far corner, one past the last texel read.
    const float right = static_cast<float>(src.width() + src.x1) / tile;
    const float bottom = static_cast<float>(src.height() + src.y1) / tile;
    m_quad.addTexturedRect(dest, left, top, right, bottom);
}
