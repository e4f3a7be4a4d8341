// The drawing walk: clipping, rotation and opacity around each widget, the
// parts of a widget in their order, and the debug boxes.

#include "uiwidget.h"

#include <framework/ui/uimanager.h>

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/paintershaderprogram.h>

#include <algorithm>

namespace {

constexpr float kMinDrawnAlpha = 0.003f;
constexpr double kRadiansPerDegree = 0.017453292519943295;

constexpr Color kFocusedBoxColor(255, 255, 0);
constexpr Color kBoxColor(0, 255, 0);

} // namespace

void UIWidget::draw(const Rect& visibleRect, DrawPoolType pool)
{
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    const bool clipping = isClipping();
    Rect savedClip;
    if (clipping) {
        savedClip = current->getClipRect();
        current->setClipRect(visibleRect);
    }
    const bool rotated = m_rotation != 0.0f;
    if (rotated) {
        current->pushTransformMatrix();
        const Point center((m_rect.x1 + m_rect.x2) / 2, (m_rect.y1 + m_rect.y2) / 2);
        g_drawPool.rotate(center, static_cast<float>(m_rotation * kRadiansPerDegree));
    }

    drawSelf(pool);

    if (!m_children.empty()) {
        if (clipping)
            current->setClipRect(visibleRect.intersection(getPaddingRect()));
        drawChildren(visibleRect, pool);
    }

    if (rotated)
        current->popTransformMatrix();
    if (clipping)
        current->setClipRect(savedClip);
}

void UIWidget::drawSelf(DrawPoolType pool)
{
    if (pool != DrawPoolType::ForegroundUI)
        return;
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    if (m_shader)
        current->setShaderProgram(m_shader.get());
    // Each part is asked first whether it draws anything: most widgets draw
    // one or two of the five, and the walk passes every widget each frame.
    if (m_backgroundColor.aF() > kMinDrawnAlpha)
        drawBackground(m_rect);
    if (m_imageTexture)
        drawImage(m_rect);
    if (m_icon)
        drawIcon(m_rect);
    if (!m_drawnText.text.empty())
        drawText(m_rect);
    if (hasBorder())
        drawBorder(m_rect);
    if (m_shader)
        current->resetShaderProgram();
}

void UIWidget::prefetchDrawnFields(const UIWidget& widget)
{
    // Every line the walk reads of a steady widget: those of the first group
    // and the children it tests, then the drawing group's. The pool's copies
    // of the quads between two widgets push them out of the cache.
    __builtin_prefetch(&widget.m_rect);
    __builtin_prefetch(&widget.m_htmlNode);
    __builtin_prefetch(&widget.m_borderWidth);
    __builtin_prefetch(&widget.m_children);
    __builtin_prefetch(&widget.m_opacity);
    __builtin_prefetch(&widget.m_drawnText.font);
    __builtin_prefetch(&widget.m_drawnText.coordsBuffer);
}

void UIWidget::drawChildren(const Rect& visibleRect, DrawPoolType pool)
{
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    const bool debugBoxes = pool == DrawPoolType::ForegroundUI && g_ui.isDrawingDebugBoxes();
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        const UIWidgetPtr& child = *it;
        // Children are separate allocations that the walk touches in turn:
        // fetching the next one's fields while this one draws hides the miss.
        if (const auto next = std::next(it); next != m_children.end() && *next)
            prefetchDrawnFields(**next);
        if (!child || !child->isExplicitlyVisible() || child->m_opacity <= kMinDrawnAlpha || child->m_display == DisplayNone)
            continue;
        if (!child->m_rect.isValid() && !child->m_htmlNode)
            continue;

        Rect childVisibleRect = child->m_rect.intersection(visibleRect);
        if (!childVisibleRect.isValid()) {
            if (m_overflow != 0)
                continue;
            childVisibleRect = visibleRect;
        }

        const float savedOpacity = current->getOpacity();
        if (child->m_opacity < savedOpacity)
            current->setOpacity(child->m_opacity);
        child->draw(childVisibleRect, pool);
        // NOTE: compared, not assumed: a child's drawing may leave another
        // opacity behind, which must not pass to its next sibling.
        if (current->getOpacity() != savedOpacity)
            current->setOpacity(savedOpacity);

        if (debugBoxes)
            g_drawPool.addBoundingRect(child->m_rect, child->isFocused() ? kFocusedBoxColor : kBoxColor, 1);
    }
}

void UIWidget::drawBackground(const Rect& screenRect)
{
    if (m_backgroundColor.aF() <= 0.0f)
        return;
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    Rect rect = screenRect.translated(m_backgroundRect.topLeft());
    if (m_backgroundRect.isValid()) {
        rect.x2 = screenRect.x1 + m_backgroundRect.x2;
        rect.y2 = screenRect.y1 + m_backgroundRect.y2;
    }
    current->setDrawOrder(m_backgroundDrawOrder);
    g_drawPool.addFilledRect(rect, m_backgroundColor);
    current->setDrawOrder(DrawOrder::First);
}

void UIWidget::drawBorder(const Rect& screenRect)
{
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    const Rect& r = screenRect;
    const EdgeValues<int32_t>& width = m_borderWidth;
    if (!hasBorder())
        return;
    current->setDrawOrder(m_borderDrawOrder);
    // One opaque colour all round paints the same pixels as a frame of that
    // width, in one draw.
    const bool uniform = width.top == width.right && width.top == width.bottom && width.top == width.left &&
        m_borderColor.top == m_borderColor.right && m_borderColor.top == m_borderColor.bottom && m_borderColor.top == m_borderColor.left &&
        m_borderColor.top.a() == 255 && width.top * 2 <= std::min(r.width(), r.height());
    if (uniform) {
        g_drawPool.addBoundingRect(r, m_borderColor.top, static_cast<uint16_t>(width.top));
        current->setDrawOrder(DrawOrder::First);
        return;
    }
    if (m_borderWidth.top > 0)
        g_drawPool.addFilledRect(Rect(Point(r.x1, r.y1), Point(r.x2, r.y1 + m_borderWidth.top - 1)), m_borderColor.top);
    if (m_borderWidth.right > 0)
        g_drawPool.addFilledRect(Rect(Point(r.x2 - m_borderWidth.right + 1, r.y1), Point(r.x2, r.y2)), m_borderColor.right);
    if (m_borderWidth.bottom > 0)
        g_drawPool.addFilledRect(Rect(Point(r.x1, r.y2 - m_borderWidth.bottom + 1), Point(r.x2, r.y2)), m_borderColor.bottom);
    if (m_borderWidth.left > 0)
        g_drawPool.addFilledRect(Rect(Point(r.x1, r.y1), Point(r.x1 + m_borderWidth.left - 1, r.y2)), m_borderColor.left);
    current->setDrawOrder(DrawOrder::First);
}
