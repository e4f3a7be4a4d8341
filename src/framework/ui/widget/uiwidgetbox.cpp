// Margins, paddings and the CSS position values, with the layout updates
// each change owes.

#include "uiwidget.h"

#include <framework/ui/layouts/uilayout.h>

// Stores margins and paddings and passes each change to the layout it affects. A margin matters to
// the parent, so its setters call updateParentLayout(), while a padding moves the widget's own
// content and calls updateLayout(). Each side has a number and an auto flag: setting the number
// clears the flag.
void UIWidget::setMarginTop(int margin)
{
    m_margin.top = margin;
    m_marginAuto.top = false;
    updateParentLayout();
    refreshFlexParent();
}

void UIWidget::setMarginRight(int margin)
{
    m_margin.right = margin;
    m_marginAuto.right = false;
    updateParentLayout();
    refreshFlexParent();
}

void UIWidget::setMarginBottom(int margin)
{
    m_margin.bottom = margin;
    m_marginAuto.bottom = false;
    updateParentLayout();
    refreshFlexParent();
}

void UIWidget::setMarginLeft(int margin)
{
    m_margin.left = margin;
    m_marginAuto.left = false;
    updateParentLayout();
    refreshFlexParent();
}

void UIWidget::setMargin(int margin)
{
    m_margin = {margin, margin, margin, margin};
    m_marginAuto = {};
    updateParentLayout();
    refreshFlexParent();
}

void UIWidget::setMarginHorizontal(int margin)
{
    m_margin.left = m_margin.right = margin;
    m_marginAuto.left = m_marginAuto.right = false;
    updateParentLayout();
    refreshFlexParent();
}

void UIWidget::setMarginVertical(int margin)
{
    m_margin.top = m_margin.bottom = margin;
    m_marginAuto.top = m_marginAuto.bottom = false;
    updateParentLayout();
    refreshFlexParent();
}

void UIWidget::setMarginTopAuto()
{
    // Only the flag changes here; the number stays in m_margin, which getMarginRect() goes on
    // using.
    m_marginAuto.top = true;
    updateParentLayout();
    refreshFlexParent();
}

void UIWidget::setMarginBottomAuto()
{
    m_marginAuto.bottom = true;
    updateParentLayout();
    refreshFlexParent();
}

void UIWidget::setMarginLeftAuto()
{
    m_marginAuto.left = true;
    updateParentLayout();
}

void UIWidget::setMarginRightAuto()
{
    m_marginAuto.right = true;
    updateParentLayout();
}

void UIWidget::setPaddingTop(int padding)
{
    m_padding.top = padding;
    updateLayout();
}

void UIWidget::setPaddingRight(int padding)
{
    m_padding.right = padding;
    updateLayout();
}

void UIWidget::setPaddingBottom(int padding)
{
    m_padding.bottom = padding;
    updateLayout();
}

void UIWidget::setPaddingLeft(int padding)
{
    m_padding.left = padding;
    updateLayout();
}

void UIWidget::setPadding(int padding)
{
    setPadding(padding, padding, padding, padding);
}

void UIWidget::setPaddingHorizontal(int padding)
{
    m_padding.left = m_padding.right = padding;
    updateLayout();
}

void UIWidget::setPaddingVertical(int padding)
{
    m_padding.top = m_padding.bottom = padding;
    updateLayout();
}

void UIWidget::setPadding(int top, int right, int bottom, int left)
{
    // The braces fill the sides by position, clockwise from the top as in CSS.
    m_padding = {top, right, bottom, left};
    updateLayout();
}

Rect UIWidget::getMarginRect() const
{
    Rect rect = m_rect;
    rect.expand(m_margin.top, m_margin.right, m_margin.bottom, m_margin.left);
    return rect;
}

UIWidgetPtr UIWidget::getContainingBlock() const
{
    // Only position type 1 looks beyond the parent; other types get the parent, which is null for
    // a widget without one.
    if (m_positionType != 1)
        return m_parent;
    UIWidgetPtr ancestor = m_parent;
    // Climbs past ancestors of position type 0 and stops at the first of another type: above a
    // widget whose ancestors have types 0, 0 and 2, the third is returned. The test of m_parent
    // ends the climb at the topmost ancestor instead of running on to null.
    while (ancestor && ancestor->m_positionType == 0 && ancestor->m_parent)
        ancestor = ancestor->m_parent;
    return ancestor;
}
