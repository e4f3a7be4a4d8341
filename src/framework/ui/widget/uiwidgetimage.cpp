// A widget's image: its source (a file or base64 data), the setters of how
// it is placed, and its drawing: stretched, tiled, cropped to the widget's
// aspect ratio or nine-sliced, from quads built once per screen rect.

#include "uiwidget.h"

#include <framework/core/base64.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/animatedtexture.h>
#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturedrawtarget.h>
#include <framework/graphics/gl/texturemanager.h>

#include <sstream>

namespace widgetimage {
namespace {

void repaintImage()
{
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

// The centred crop of a W x H texture with the aspect ratio of w x h.
Rect fixedRatioSource(const Size& texture, const Size& dest)
{
    const int W = texture.width;
    const int H = texture.height;
    const int w = dest.width;
    const int h = dest.height;
    const Rect whole(Point(0, 0), Point(W - 1, H - 1));
    if (w == 0 || h == 0)
        return whole;
    const int B = static_cast<int>(static_cast<int64_t>(w) * H / h);
    if (B > W) {
        const int A = static_cast<int>(static_cast<int64_t>(h) * W / w);
        if (A < H)
            return Rect(Point(0, (H - A) / 2), Point(W - 1, (H - A) / 2 + A - 1));
        return Rect(Point(0, 0), Point(W - 1, A - 1));
    }
    if (B < W) {
        const int X = (W - B) / 2;
        return Rect(Point(X, 0), Point(X + B - 1, H - 1));
    }
    return whole;
}

}
}

void UIWidget::setImageSource(std::string_view source, bool base64)
{
    invalidateImage();
    widgetimage::repaintImage();
    if (source.empty()) {
        m_imageTexture.reset();
        m_imageSource.clear();
        return;
    }
    if (base64) {
        // Data that does not decode is no image; the source string stays.
        m_imageTexture.reset();
        if (const std::optional<std::string> bytes = Base64::decode(source)) {
            std::istringstream stream(*bytes);
            m_imageTexture = g_textures.loadTexture(stream);
        }
    } else {
        m_imageSource = source;
        m_imageTexture = g_textures.getTexture(m_imageSource, isImageSmooth());
    }
    if (!m_imageTexture)
        return;

    if (m_imageTexture->isAnimatedTexture()) {
        if (hasFlag(FlagImageIndividualAnimation)) {
            m_imageAnimationTimer.restart();
            m_imageFrame = 0;
        } else {
            static_cast<AnimatedTexture&>(*m_imageTexture).restart();
        }
    }
    autoSizeToImage();
}

void UIWidget::setImageTexture(const TexturePtr& texture)
{
    invalidateImage();
    widgetimage::repaintImage();
    m_imageTexture = texture;
    if (m_imageTexture)
        autoSizeToImage();
}

void UIWidget::autoSizeToImage()
{
    const bool autoResize = hasFlag(FlagImageAutoResize);
    if (m_rect.isValid() && !autoResize)
        return;
    const int width = m_rect.width() <= 0 || autoResize ? m_imageTexture->getWidth() : m_rect.width();
    const int height = m_rect.height() <= 0 || autoResize ? m_imageTexture->getHeight() : m_rect.height();
    if (!setRect(Rect(m_rect.topLeft(), Size(width, height))) || !m_htmlNode)
        return;
    invalidateAutoHeightAncestors();
    if (m_parent && m_positionType != 1 && (m_parent->m_display == DisplayFlex || m_parent->m_display == DisplayInlineFlex))
        m_parent->queueDeferredRefresh(kHtmlBoxLayoutRefresh);
    updateAutoSizeAncestors(true);
}

int UIWidget::getImageTextureWidth() const
{
    return m_imageTexture ? m_imageTexture->getWidth() : 0;
}

int UIWidget::getImageTextureHeight() const
{
    return m_imageTexture ? m_imageTexture->getHeight() : 0;
}

void UIWidget::setImageClip(const Rect& clip)
{
    m_imageClip = clip;
    invalidateImage();
    widgetimage::repaintImage();
}

// NOTE: an offset on one axis moves only the near edge: the image gets
// narrower rather than moving.
void UIWidget::setImageOffsetX(int x)
{
    m_imageRect.x1 = x;
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageOffsetY(int y)
{
    m_imageRect.y1 = y;
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageOffset(const Point& offset)
{
    m_imageRect.moveTopLeft(offset);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageWidth(int width)
{
    m_imageRect.setWidth(width);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageHeight(int height)
{
    m_imageRect.setHeight(height);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageSize(const Size& size)
{
    m_imageRect.setSize(size);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageRect(const Rect& rect)
{
    m_imageRect = rect;
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageColor(const Color& color)
{
    m_imageColor = color;
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageFixedRatio(bool fixedRatio)
{
    setFlag(FlagImageFixedRatio, fixedRatio);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageRepeated(bool repeated)
{
    setFlag(FlagImageRepeated, repeated);
    invalidateImage();
    widgetimage::repaintImage();
}

// The bordered flag stays once set: a border of 0 still tiles.
void UIWidget::setImageBorderTop(int border)
{
    m_imageBorder.top = border;
    setFlag(FlagImageBorderSet, true);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageBorderRight(int border)
{
    m_imageBorder.right = border;
    setFlag(FlagImageBorderSet, true);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageBorderBottom(int border)
{
    m_imageBorder.bottom = border;
    setFlag(FlagImageBorderSet, true);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageBorderLeft(int border)
{
    m_imageBorder.left = border;
    setFlag(FlagImageBorderSet, true);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::setImageBorder(int border)
{
    m_imageBorder = {border, border, border, border};
    setFlag(FlagImageBorderSet, true);
    invalidateImage();
    widgetimage::repaintImage();
}

void UIWidget::drawImage(const Rect& screenRect)
{
    if (!m_imageTexture || !screenRect.isValid() || !g_textureDrawTarget)
        return;
    const AtlasRegion* region = g_textureDrawTarget->getAtlasRegion(*m_imageTexture);
    if (region != m_imageAtlasRegion) {
        m_imageAtlasRegion = region;
        invalidateImage();
    }
    if (screenRect != m_imageCachedScreenRect) {
        m_imageCachedScreenRect = screenRect;
        m_imageCoords->clear();
        rebuildImageCoords(screenRect);
    }

    TexturePtr frame = m_imageTexture;
    if (m_imageTexture->isAnimatedTexture() && hasFlag(FlagImageIndividualAnimation))
        frame = static_cast<const AnimatedTexture&>(*m_imageTexture).getTextureAt(m_imageFrame, m_imageAnimationTimer);
    if (!frame)
        return;

    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (pool)
        pool->setDrawOrder(m_imageDrawOrder);
    g_textureDrawTarget->addTexturedCoordsBuffer(frame, m_imageCoords, m_imageColor);
    if (pool)
        pool->setDrawOrder(DrawOrder::First);
}

void UIWidget::rebuildImageCoords(const Rect& screenRect)
{
    Rect dest = screenRect.translated(m_imageRect.topLeft());
    if (m_imageRect.isValid()) {
        dest.x2 = screenRect.x1 + m_imageRect.x2;
        dest.y2 = screenRect.y1 + m_imageRect.y2;
    }
    const Size textureSize = m_imageTexture->getSize();
    const Rect clip = m_imageClip.isValid() ? m_imageClip : Rect(Point(0, 0), Point(textureSize.width - 1, textureSize.height - 1));
    const Point atlasOffset = m_imageAtlasRegion ? Point(m_imageAtlasRegion->x, m_imageAtlasRegion->y) : Point();
    const bool tiled = hasFlag(FlagImageBorderSet) || hasFlag(FlagImageRepeated);
    CoordsBuffer& coords = *m_imageCoords;
    const auto addPiece = [&](const Rect& pieceDest, const Rect& source) {
        if (!pieceDest.isValid() || !source.isValid())
            return;
        const Rect src = source.translated(atlasOffset);
        if (tiled)
            coords.addRepeatedRects(pieceDest, src);
        else
            coords.addRect(pieceDest, src);
    };

    if (!hasFlag(FlagImageBorderSet)) {
        const Rect source = hasFlag(FlagImageFixedRatio) ? widgetimage::fixedRatioSource(textureSize, dest.size()) : clip;
        addPiece(dest, source);
        return;
    }

    const auto& [t, r, b, l] = m_imageBorder;
    const Rect& D = dest;
    const Rect& C = clip;
    const int cw = D.width() - l - r;
    const int ch = D.height() - t - b;
    if (cw > 0 && ch > 0)
        addPiece(Rect(Point(D.x1 + l, D.y1 + t), Point(D.x2 - r, D.y2 - b)), Rect(Point(C.x1 + l, C.y1 + t), Point(C.x2 - r, C.y2 - b)));
    const int right = D.x1 + l + cw;
    const int bottom = D.y1 + t + ch;
    addPiece(Rect(Point(D.x1, D.y1), Point(D.x1 + l - 1, D.y1 + t - 1)), Rect(Point(C.x1, C.y1), Point(C.x1 + l - 1, C.y1 + t - 1)));
    addPiece(Rect(Point(D.x1 + l, D.y1), Point(right - 1, D.y1 + t - 1)), Rect(Point(C.x1 + l, C.y1), Point(C.x2 - r, C.y1 + t - 1)));
    addPiece(Rect(Point(right, D.y1), Point(right + r - 1, D.y1 + t - 1)), Rect(Point(C.x2 - r + 1, C.y1), Point(C.x2, C.y1 + t - 1)));
    addPiece(Rect(Point(D.x1, D.y1 + t), Point(D.x1 + l - 1, bottom - 1)), Rect(Point(C.x1, C.y1 + t), Point(C.x1 + l - 1, C.y2 - b)));
    addPiece(Rect(Point(right, D.y1 + t), Point(right + r - 1, bottom - 1)), Rect(Point(C.x2 - r + 1, C.y1 + t), Point(C.x2, C.y2 - b)));
    addPiece(Rect(Point(D.x1, bottom), Point(D.x1 + l - 1, bottom + b - 1)), Rect(Point(C.x1, C.y2 - b + 1), Point(C.x1 + l - 1, C.y2)));
    addPiece(Rect(Point(D.x1 + l, bottom), Point(right - 1, bottom + b - 1)), Rect(Point(C.x1 + l, C.y2 - b + 1), Point(C.x2 - r, C.y2)));
    addPiece(Rect(Point(right, bottom), Point(right + r - 1, bottom + b - 1)), Rect(Point(C.x2 - r + 1, C.y2 - b + 1), Point(C.x2, C.y2)));
}
