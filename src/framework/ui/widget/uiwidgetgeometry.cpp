// Placing and sizing a widget, and the one geometry event per pass.

#include "uiwidget.h"

#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/uimanager.h>

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/window/platformwindow.h>

#include <algorithm>
#include <limits>

namespace {

// Changes a widget's rect through setRect(), which applies the size limits, stores the result,
// updates the layout at once and defers one event for the callbacks. When that event runs,
// onGeometryChange() rewraps text and binds the unanchored visible children to the new rect, which
// sends them through setRect() too, so a change travels down the tree.
constexpr int64_t kMaxExtent = std::numeric_limits<int32_t>::max();

// The far corner of a side that starts at `start`, computed in 64 bits and
// kept within the integer range: scripts may pass any coordinates.
int farCorner(int start, int64_t extent)
{
    // Corners are inclusive: a side that starts at 10 with extent 5 ends at 14, and with extent 0
    // at 9.
    const int64_t corner = static_cast<int64_t>(start) + extent - 1;
    return static_cast<int>(std::clamp<int64_t>(corner, std::numeric_limits<int32_t>::min(), kMaxExtent));
}

int64_t limitExtent(int64_t extent, int minimum, int maximum)
{
    // A negative minimum counts as 0 and a negative maximum as no limit. The maximum is applied
    // last and wins: minimum 50 with maximum 30 gives 30.
    const int64_t lower = std::max(minimum, 0);
    const int64_t upper = maximum >= 0 ? maximum : kMaxExtent;
    return std::min(std::max(extent, lower), upper);
}

} // namespace

bool UIWidget::setRect(const Rect& requested)
{
    Rect rect = requested;
    const bool limited = m_minSize != Size(-1, -1) || m_maxSize != Size(-1, -1);
    if (limited) {
        // Widened before subtracting, since the distance between two extreme coordinates doesn't
        // fit in 32 bits.
        const int64_t width = static_cast<int64_t>(requested.x2) - requested.x1 + 1;
        const int64_t height = static_cast<int64_t>(requested.y2) - requested.y1 + 1;
        rect.x2 = farCorner(rect.x1, limitExtent(width, m_minSize.width, m_maxSize.width));
        rect.y2 = farCorner(rect.y1, limitExtent(height, m_minSize.height, m_maxSize.height));
    }

    // Runs before the equality test, so a pixel size is brought in line with the limited rect even
    // when the rect itself stays the same.
    if (!m_htmlNode) {
        if (m_cssWidth.unit == CssLength::Pixels)
            m_cssWidth.specified = rect.width();
        if (m_cssHeight.unit == CssLength::Pixels)
            m_cssHeight.specified = rect.height();
    }

    if (rect == m_rect)
        return false;
    const Rect oldRect = m_rect;
    m_rect = rect;

    updateLayout();
    // While an event is pending, later changes post no other, and the pending one keeps the first
    // old rect: widths 10, 20, 30 in one pass are reported as 10 to 30.
    if (!hasFlag(FlagGeometryEventPending))
        postGeometryEvent(oldRect);
    return true;
}

void UIWidget::postGeometryEvent(const Rect& oldRect)
{
    setFlag(FlagGeometryEventPending, true);
    g_dispatcher.deferEvent([self = self(), oldRect] {
        // Cleared before the callbacks, so that a resize made inside them posts an event of its
        // own.
        self->setFlag(FlagGeometryEventPending, false);
        const Rect newRect = self->m_rect;
        // A widget that was moved and put back before the event ran reports nothing.
        if (newRect == oldRect)
            return;
        if (newRect.contains(g_ui.getWindow().getMousePosition()))
            g_ui.updateHoveredWidget();
        if (oldRect.width() != newRect.width())
            self->callLuaField("onWidthChange", newRect.width(), oldRect.width());
        if (oldRect.height() != newRect.height())
            self->callLuaField("onHeightChange", newRect.height(), oldRect.height());
        // Mind the argument order: onResize gets the old rect first, the Lua onGeometryChange the
        // new one.
        self->callLuaField("onResize", oldRect, newRect);
        self->onGeometryChange(oldRect, newRect);
    });
}

bool UIWidget::setPixelWidth(int width)
{
    Rect rect = m_rect;
    rect.x2 = farCorner(rect.x1, width);
    return setRect(rect);
}

bool UIWidget::setPixelHeight(int height)
{
    Rect rect = m_rect;
    rect.y2 = farCorner(rect.y1, height);
    return setRect(rect);
}

void UIWidget::bindRectToParent()
{
    if (isDestroyed())
        return;
    Rect rect = m_rect;
    if (m_parent)
        rect.bind(m_parent->getPaddingRect());
    setRect(rect);
}

void UIWidget::setVirtualOffset(const Point& offset)
{
    m_virtualOffset = offset;
    if (m_layout && m_layout->getParentWidget() && !m_layout->isUpdateDisabled()) {
        // A layout that is already updating is asked to run again later, not re-entered.
        if (m_layout->isUpdating())
            m_layout->updateLater();
        else
            m_layout->updateNow();
    }
}

void UIWidget::setMinSize(const Size& size)
{
    m_minSize = size;
    flexItemChanged();
    // Passes the current rect through the new limits; if it already fits, setRect() returns
    // without a layout or an event.
    setRect(m_rect);
}

void UIWidget::setMaxSize(const Size& size)
{
    m_maxSize = size;
    flexItemChanged();
    setRect(m_rect);
}

bool UIWidget::isAnchored() const
{
    const UIAnchorLayoutPtr layout = getAnchoredLayout();
    return layout && layout->hasAnchors(std::const_pointer_cast<UIWidget>(std::static_pointer_cast<const UIWidget>(shared_from_this())));
}

void UIWidget::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    if (hasFlag(FlagTextWrap) &&
        (oldRect.width() != newRect.width() || oldRect.height() != newRect.height() || textView().wrapWidth() != newRect.width()))
        updateText();
    const UIAnchorLayoutPtr anchors = m_layout && m_layout->isUIAnchorLayout() ? std::static_pointer_cast<UIAnchorLayout>(m_layout) : nullptr;
    // A copy is walked, so the loop stays valid if binding a child alters the list.
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& child : children) {
        // Anchored children are left to the anchor layout, which places them itself.
        if ((!anchors || !anchors->hasAnchors(child)) && !child->isHidden())
            child->bindRectToParent();
    }
    callLuaField("onGeometryChange", newRect, oldRect);
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}
