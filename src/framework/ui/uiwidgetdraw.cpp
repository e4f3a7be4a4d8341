// The drawing walk: clipping, rotation and opacity around each widget, the
// parts of a widget in their order, and the debug boxes.

#include "uiwidget.h"

#include "uimanager.h"

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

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
    // Read once, so that saving and restoring the clip stay paired even if the switch changes
    // while the children are drawn.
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
        // Narrowed only after drawSelf, since the widget's own parts may reach into the padding
        // that its children are kept out of.
        if (clipping)
            current->setClipRect(visibleRect.intersection(getPaddingRect()));
        drawChildren(visibleRect, pool);
    }

    // Undone in the reverse order of setup. There is no return between push and pop; an early exit
    // added there would leave the matrix on the stack for later widgets.
    if (rotated)
        current->popTransformMatrix();
    if (clipping)
        current->setClipRect(savedClip);
}

void UIWidget::drawSelf(DrawPoolType pool)
{
    // Own parts go to the foreground pool alone; for other pools draw still sets the clip and
    // visits the children.
    if (pool != DrawPoolType::ForegroundUI)
        return;
    drawBackground(m_rect);
    drawImage(m_rect);
    drawIcon(m_rect);
    drawText(m_rect);
    drawBorder(m_rect);
}

void UIWidget::drawChildren(const Rect& visibleRect, DrawPoolType pool)
{
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    const bool debugBoxes = pool == DrawPoolType::ForegroundUI && g_ui.isDrawingDebugBoxes();
    for (const UIWidgetPtr& child : m_children) {
        if (!child || !child->isExplicitlyVisible() || child->m_opacity <= kMinDrawnAlpha || child->m_display == DisplayNone)
            continue;
        if (!child->m_htmlNode && !child->m_rect.isValid())
            continue;

        Rect childVisibleRect = child->m_rect.intersection(visibleRect);
        if (!childVisibleRect.isValid()) {
            // The child lies wholly outside. With m_overflow at 0 it is still entered, using the
            // parent's visible rectangle, because its own children may lie inside.
            if (m_overflow != 0)
                continue;
            childVisibleRect = visibleRect;
        }

        // Restored after each child, so a faint child does not dim its later siblings.
        const float savedOpacity = current->getOpacity();
        if (child->m_opacity < savedOpacity)
            current->setOpacity(child->m_opacity);
        child->draw(childVisibleRect, pool);
        current->setOpacity(savedOpacity);

        // Added after the child's subtree, so the box lies over it, and with the parent's opacity
        // already restored.
        if (debugBoxes)
            g_drawPool.addBoundingRect(child->m_rect, child->isFocused() ? kFocusedBoxColor : kBoxColor, 1);
    }
}

void UIWidget::drawBackground(const Rect&) {}
void UIWidget::drawImage(const Rect&) {}
void UIWidget::drawIcon(const Rect&) {}
void UIWidget::drawText(const Rect&) {}
void UIWidget::drawBorder(const Rect&) {}
