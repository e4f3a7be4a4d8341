// A widget's image and icon: their setters, and the drawing of the image
// from quads built once per screen rect.

#include "widgetimage.h"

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
    // The ratios below divide by both sides, so a destination without width or height takes the
    // whole texture.
    if (w == 0 || h == 0)
        return whole;
    // B is the width a full-height crop needs, computed in 64 bits so the product cannot overflow.
    // For a 100 x 50 texture and a 50 x 50 destination B is 50, and columns 25 to 74 are taken at
    // full height. For 200 x 50 B is 200, wider than the texture, so A rows at full width are used
    // instead: 25 of them, from row 12 to 36.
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

WidgetImage::WidgetImage() : m_coords(CoordsBuffer::borrow(m_coordsBuffer)) {}

// m_coords lends out this object's own buffer, so it is of use only while the object lives where
// it was built.
WidgetImage::WidgetImage(UIWidget& widget) : m_widget(&widget), m_coords(CoordsBuffer::borrow(m_coordsBuffer)) {}

const WidgetImage& WidgetImage::none()
{
    // Its m_widget is null, a pointer that both drawing methods and several setters follow
    // unchecked. The const reference leaves callers only the reading methods, which do not use it.
    static const WidgetImage empty;
    return empty;
}

// For the image setters. Those of the icon only repaint, since the cached quads hold nothing of
// the icon.
void WidgetImage::changed()
{
    invalidate();
    widgetimage::repaintImage();
}

void WidgetImage::setSource(std::string_view source, bool base64)
{
    UIWidget& widget = *m_widget;
    TexturePtr& texture = widget.m_imageTexture;
    changed();
    if (source.empty()) {
        texture.reset();
        m_source.clear();
        return;
    }
    if (base64) {
        // Data that does not decode is no image; the source string stays.
        texture.reset();
        if (const std::optional<std::string> bytes = Base64::decode(source)) {
            std::istringstream stream(*bytes);
            texture = g_textures.loadTexture(stream);
        }
    } else {
        m_source = source;
        texture = g_textures.getTexture(m_source, widget.isImageSmooth());
    }
    // When nothing was loaded the widget has no image and keeps the size it had.
    if (!texture)
        return;

    // With individual animation the widget restarts its own clock and frame; otherwise the
    // texture's own animation restarts, for everything that draws the same texture object.
    if (texture->isAnimatedTexture()) {
        if (widget.hasFlag(UIWidget::FlagImageIndividualAnimation)) {
            m_animationTimer.restart();
            m_frame = 0;
        } else {
            static_cast<AnimatedTexture&>(*texture).restart();
        }
    }
    autoSizeToImage();
}

// Leaves m_source and the widget's animation clock as they are. Null removes the image without
// resizing the widget.
void WidgetImage::setTexture(const TexturePtr& texture)
{
    changed();
    m_widget->m_imageTexture = texture;
    if (texture)
        autoSizeToImage();
}

// Needs a texture in the widget, which both callers check. A valid widget rect stays unless auto
// resize is on; otherwise only sides without a size are taken from the texture. A widget 40 wide
// and 0 high with a 64 x 32 image asks for 40 x 32, or for 64 x 32 with auto resize.
void WidgetImage::autoSizeToImage()
{
    UIWidget& widget = *m_widget;
    const Texture& texture = *widget.m_imageTexture;
    const Rect& rect = widget.m_rect;
    const bool autoResize = widget.hasFlag(UIWidget::FlagImageAutoResize);
    if (rect.isValid() && !autoResize)
        return;
    const int width = rect.width() <= 0 || autoResize ? texture.getWidth() : rect.width();
    const int height = rect.height() <= 0 || autoResize ? texture.getHeight() : rect.height();
    if (!widget.setRect(Rect(rect.topLeft(), Size(width, height))) || !widget.m_htmlNode)
        return;
    widget.invalidateAutoHeightAncestors();
    const UIWidgetPtr& parent = widget.m_parent;
    if (parent && widget.m_positionType != 1 && (parent->m_display == DisplayFlex || parent->m_display == DisplayInlineFlex))
        parent->queueDeferredRefresh(UIWidget::kHtmlBoxLayoutRefresh);
    widget.updateAutoSizeAncestors(true);
}

void WidgetImage::setClip(const Rect& clip)
{
    m_clip = clip;
    changed();
}

// NOTE: an offset on one axis moves only the near edge: the image gets
// narrower rather than moving.
void WidgetImage::setOffsetX(int x)
{
    m_rect.x1 = x;
    changed();
}

void WidgetImage::setOffsetY(int y)
{
    m_rect.y1 = y;
    changed();
}

// Moves both edges of each axis and so keeps the size, unlike the setters for one axis.
void WidgetImage::setOffset(const Point& offset)
{
    m_rect.moveTopLeft(offset);
    changed();
}

void WidgetImage::setWidth(int width)
{
    m_rect.setWidth(width);
    changed();
}

void WidgetImage::setHeight(int height)
{
    m_rect.setHeight(height);
    changed();
}

void WidgetImage::setSize(const Size& size)
{
    m_rect.setSize(size);
    changed();
}

void WidgetImage::setRect(const Rect& rect)
{
    m_rect = rect;
    changed();
}

void WidgetImage::setColor(const Color& color)
{
    m_color = color;
    changed();
}

// Has an effect only on an image without a border, where the centred crop then replaces the clip.
void WidgetImage::setFixedRatio(bool fixedRatio)
{
    m_widget->setFlag(UIWidget::FlagImageFixedRatio, fixedRatio);
    changed();
}

void WidgetImage::setRepeated(bool repeated)
{
    m_widget->setFlag(UIWidget::FlagImageRepeated, repeated);
    changed();
}

// The bordered flag stays once set: a border of 0 still tiles.
void WidgetImage::setBorderTop(int border)
{
    m_border.top = border;
    m_widget->setFlag(UIWidget::FlagImageBorderSet, true);
    changed();
}

void WidgetImage::setBorderRight(int border)
{
    m_border.right = border;
    m_widget->setFlag(UIWidget::FlagImageBorderSet, true);
    changed();
}

void WidgetImage::setBorderBottom(int border)
{
    m_border.bottom = border;
    m_widget->setFlag(UIWidget::FlagImageBorderSet, true);
    changed();
}

void WidgetImage::setBorderLeft(int border)
{
    m_border.left = border;
    m_widget->setFlag(UIWidget::FlagImageBorderSet, true);
    changed();
}

void WidgetImage::setBorder(int border)
{
    m_border = {border, border, border, border};
    m_widget->setFlag(UIWidget::FlagImageBorderSet, true);
    changed();
}

void WidgetImage::draw(const Rect& screenRect)
{
    const UIWidget& widget = *m_widget;
    const TexturePtr& texture = widget.m_imageTexture;
    if (!texture || !screenRect.isValid() || !g_textureDrawTarget)
        return;
    const AtlasRegion* region = g_textureDrawTarget->getAtlasRegion(*texture);
    // The quads carry atlas coordinates, so a different region needs new ones. The invalidation
    // makes the comparison below fail and so brings the rebuild.
    if (region != m_atlasRegion) {
        m_atlasRegion = region;
        invalidate();
    }
    if (screenRect != m_cachedScreenRect) {
        m_cachedScreenRect = screenRect;
        // rebuildCoords only appends, so the old quads must go first.
        m_coords->clear();
        rebuildCoords(screenRect);
    }

    TexturePtr frame = texture;
    if (texture->isAnimatedTexture() && widget.hasFlag(UIWidget::FlagImageIndividualAnimation))
        frame = static_cast<const AnimatedTexture&>(*texture).getTextureAt(m_frame, m_animationTimer);
    if (!frame)
        return;

    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (pool)
        pool->setDrawOrder(widget.m_drawOrders.image);
    g_textureDrawTarget->addTexturedCoordsBuffer(frame, m_coords, m_color);
    // Put back so that what the pool records next does not inherit the image's order.
    if (pool)
        pool->setDrawOrder(DrawOrder::First);
}

void WidgetImage::rebuildCoords(const Rect& screenRect)
{
    const UIWidget& widget = *m_widget;
    // Without a valid m_rect the whole screen rect is shifted by the offset. A valid one sets all
    // four edges relative to the widget's corner: (4,4) to (19,19) at a corner of (100,50) gives
    // (104,54) to (119,69).
    Rect dest = screenRect.translated(m_rect.topLeft());
    if (m_rect.isValid()) {
        dest.x2 = screenRect.x1 + m_rect.x2;
        dest.y2 = screenRect.y1 + m_rect.y2;
    }
    const Size textureSize = widget.m_imageTexture->getSize();
    const Rect clip = m_clip.isValid() ? m_clip : Rect(Point(0, 0), Point(textureSize.width - 1, textureSize.height - 1));
    const Point atlasOffset = m_atlasRegion ? Point(m_atlasRegion->x, m_atlasRegion->y) : Point();
    const bool bordered = widget.hasFlag(UIWidget::FlagImageBorderSet);
    const bool tiled = bordered || widget.hasFlag(UIWidget::FlagImageRepeated);
    CoordsBuffer& coords = *m_coords;
    // Corners are inclusive, so a border of 0 yields a piece whose far edge lies before its near
    // one, and the test drops it. The atlas offset is added here alone, which lets the code below
    // work in texture coordinates.
    const auto addPiece = [&](const Rect& pieceDest, const Rect& source) {
        if (!pieceDest.isValid() || !source.isValid())
            return;
        const Rect src = source.translated(atlasOffset);
        if (tiled)
            coords.addRepeatedRects(pieceDest, src);
        else
            coords.addRect(pieceDest, src);
    };

    if (!bordered) {
        const Rect source = widget.hasFlag(UIWidget::FlagImageFixedRatio) ? widgetimage::fixedRatioSource(textureSize, dest.size()) : clip;
        addPiece(dest, source);
        return;
    }

    const auto& [t, r, b, l] = m_border;
    const Rect& D = dest;
    const Rect& C = clip;
    const int cw = D.width() - l - r;
    const int ch = D.height() - t - b;
    if (cw > 0 && ch > 0)
        addPiece(Rect(Point(D.x1 + l, D.y1 + t), Point(D.x2 - r, D.y2 - b)), Rect(Point(C.x1 + l, C.y1 + t), Point(C.x2 - r, C.y2 - b)));
    // Where the right and bottom borders start. With D from column 0 to 99, l 10 and r 20, cw is
    // 70 and the right border starts at 80. With 20 columns and borders of 15, cw is -10: the
    // centre is left out and the right border starts at 5, overlapping the left one but still
    // ending at the destination's edge.
    const int right = D.x1 + l + cw;
    const int bottom = D.y1 + t + ch;
    // Corners have the border's size in both texture and destination, so they show once, while the
    // edges and the centre tile to fill their length. The rows follow from top to bottom.
    addPiece(Rect(Point(D.x1, D.y1), Point(D.x1 + l - 1, D.y1 + t - 1)), Rect(Point(C.x1, C.y1), Point(C.x1 + l - 1, C.y1 + t - 1)));
    addPiece(Rect(Point(D.x1 + l, D.y1), Point(right - 1, D.y1 + t - 1)), Rect(Point(C.x1 + l, C.y1), Point(C.x2 - r, C.y1 + t - 1)));
    addPiece(Rect(Point(right, D.y1), Point(right + r - 1, D.y1 + t - 1)), Rect(Point(C.x2 - r + 1, C.y1), Point(C.x2, C.y1 + t - 1)));
    addPiece(Rect(Point(D.x1, D.y1 + t), Point(D.x1 + l - 1, bottom - 1)), Rect(Point(C.x1, C.y1 + t), Point(C.x1 + l - 1, C.y2 - b)));
    addPiece(Rect(Point(right, D.y1 + t), Point(right + r - 1, bottom - 1)), Rect(Point(C.x2 - r + 1, C.y1 + t), Point(C.x2, C.y2 - b)));
    addPiece(Rect(Point(D.x1, bottom), Point(D.x1 + l - 1, bottom + b - 1)), Rect(Point(C.x1, C.y2 - b + 1), Point(C.x1 + l - 1, C.y2)));
    addPiece(Rect(Point(D.x1 + l, bottom), Point(right - 1, bottom + b - 1)), Rect(Point(C.x1 + l, C.y2 - b + 1), Point(C.x2 - r, C.y2)));
    addPiece(Rect(Point(right, bottom), Point(right + r - 1, bottom + b - 1)), Rect(Point(C.x2 - r + 1, C.y2 - b + 1), Point(C.x2, C.y2)));
}

void WidgetImage::setIconTexture(const TexturePtr& texture)
{
    m_widget->m_icon = texture;
    // A valid clip is kept when the texture changes; only without one is the whole texture taken.
    if (texture && !m_iconClip.isValid())
        m_iconClip = Rect(Point(0, 0), texture->getSize());
    widgetimage::repaintImage();
}

void WidgetImage::setIconColor(const Color& color)
{
    m_iconColor = color;
    widgetimage::repaintImage();
}

void WidgetImage::setIconOffsetX(int x)
{
    m_iconOffset.x = x;
    widgetimage::repaintImage();
}

void WidgetImage::setIconOffsetY(int y)
{
    m_iconOffset.y = y;
    widgetimage::repaintImage();
}

void WidgetImage::setIconOffset(const Point& offset)
{
    m_iconOffset = offset;
    widgetimage::repaintImage();
}

void WidgetImage::setIconWidth(int width)
{
    m_iconRect.setWidth(width);
    widgetimage::repaintImage();
}

void WidgetImage::setIconHeight(int height)
{
    m_iconRect.setHeight(height);
    widgetimage::repaintImage();
}

void WidgetImage::setIconSize(const Size& size)
{
    m_iconRect.resize(size);
    widgetimage::repaintImage();
}

void WidgetImage::setIconRect(const Rect& rect)
{
    m_iconRect = rect;
    widgetimage::repaintImage();
}

void WidgetImage::setIconClip(const Rect& rect)
{
    m_iconClip = rect;
    widgetimage::repaintImage();
}

Rect WidgetImage::iconDestination(const Rect& screenRect, Fw::AlignmentFlag iconAlign) const
{
    // A valid icon rect is relative to the widget's corner and sets the alignment aside.
    if (m_iconRect.isValid())
        return m_iconRect.translated(screenRect.topLeft());
    // One less than the size, as the corners are inclusive, so left + w is the last column. A clip
    // of columns 0 to 15 gives 15; in a widget from 100 to 199 the icon covers 184 to 199 when
    // right-aligned and 142 to 157 when centred.
    const int w = m_iconClip.x2 - m_iconClip.x1;
    const int h = m_iconClip.y2 - m_iconClip.y1;
    const Rect& r = screenRect;
    const int cx = (r.x1 + r.x2) / 2;
    const int cy = (r.y1 + r.y2) / 2;
    // NOTE: an alignment of other bits than the table's is placed by its
    // horizontal and vertical bits, centred on an axis without one, rather
    // than at the screen origin.
    const uint32_t align = iconAlign;
    int left = cx - w / 2;
    if ((align & Fw::AlignLeft) != 0)
        left = r.x1;
    else if ((align & Fw::AlignRight) != 0)
        left = r.x2 - w;
    int top = cy - h / 2;
    if ((align & Fw::AlignTop) != 0)
        top = r.y1;
    else if ((align & Fw::AlignBottom) != 0)
        top = r.y2 - h;
    return Rect(Point(left, top), Point(left + w, top + h));
}

void WidgetImage::drawIcon(const Rect& screenRect)
{
    const UIWidget& widget = *m_widget;
    if (!widget.m_icon)
        return;
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    // The offset is added after the placement, so it also moves an icon that has its own rect.
    const Rect destination = iconDestination(screenRect, widget.m_iconAlign).translated(m_iconOffset);
    current->setDrawOrder(widget.m_drawOrders.icon);
    if (!destination.isValid() || !m_iconClip.isValid())
        current->resetOnceState();
    else
        g_drawPool.addTexturedRect(destination, widget.m_icon, m_iconClip, m_iconColor);
    current->setDrawOrder(DrawOrder::First);
}
