// A widget's entry points into its parent's anchor layout.

#include "uiwidget.h"

#include <framework/ui/layouts/uianchorlayout.h>

#include <framework/core/logger.h>

namespace {

// Forwards a widget's anchor requests to the layout that getAnchoredLayout() returns, passing the
// widget itself as the one concerned. Without such a layout, the calls that go through
// addAnchor(), fill() or centerIn() log an error, while breaking, resetting and reading anchors
// stay silent. Calls that add, remove or break anchors return at once on a destroyed widget,
// before they look for the layout.
void logNoAnchorLayout(const std::string& id)
{
    g_logger.traceError(fmt::format("cannot add anchors to widget '{}': the parent doesn't use anchors layout", id));
}

} // namespace

void UIWidget::addAnchor(Fw::AnchorEdge anchoredEdge, std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge)
{
    if (isDestroyed())
        return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->addAnchor(self(), anchoredEdge, hookedWidgetId, hookedEdge);
    else
        logNoAnchorLayout(m_id);
}

void UIWidget::removeAnchor(Fw::AnchorEdge anchoredEdge)
{
    // Removal is an addition hooked to "none" with AnchorNone, so it shares addAnchor()'s
    // destroyed check and its error log.
    addAnchor(anchoredEdge, "none", Fw::AnchorNone);
}

void UIWidget::fill(std::string_view hookedWidgetId)
{
    if (isDestroyed())
        return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->fill(self(), hookedWidgetId);
    else
        logNoAnchorLayout(m_id);
}

void UIWidget::centerIn(std::string_view hookedWidgetId)
{
    if (isDestroyed())
        return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->centerIn(self(), hookedWidgetId);
    else
        logNoAnchorLayout(m_id);
}

void UIWidget::breakAnchors()
{
    if (isDestroyed())
        return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->removeAnchors(self());
}

void UIWidget::resetAnchors()
{
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->resetAnchors(self());
}

std::vector<Fw::AnchorEdge> UIWidget::getAnchors()
{
    const UIAnchorLayoutPtr layout = getAnchoredLayout();
    // Having no anchor layout reads as an empty list, so callers needn't test for one.
    return layout ? layout->getAnchors(self()) : std::vector<Fw::AnchorEdge>{};
}

Fw::AnchorEdge UIWidget::getAnchorType(Fw::AnchorEdge anchoredEdge)
{
    const UIAnchorLayoutPtr layout = getAnchoredLayout();
    return layout ? layout->getAnchorType(self(), anchoredEdge) : Fw::AnchorNone;
}
