// What a widget of an HTML document asks of the HTML layer: its deferred
// refresh, the re-measuring of content-sized ancestors, and the document
// operations that scripts call through the widget.

#include "uiwidget.h"

#include "html/htmllayout.h"
#include "html/htmlnode.h"
#include "htmlrefreshqueue.h"
#include "uimanager.h"

#include <unordered_set>

void UIWidget::queueDeferredRefresh(uint32_t flags)
{
    if (!m_htmlNode || (flags != kHtmlAlignRefresh && flags != kHtmlBoxLayoutRefresh))
        return;
    // A widget that carries either bit is queued already.
    if (!hasFlag(FlagHtmlAlignRefreshPending) && !hasFlag(FlagHtmlTextRefreshPending))
        g_htmlRefreshQueue.push(self());
    m_flags |= flags;
}

void UIWidget::runHtmlRefresh()
{
    const bool boxLayout = hasFlag(FlagHtmlTextRefreshPending);
    const bool placement = hasFlag(FlagHtmlAlignRefreshPending);
    setFlag(FlagHtmlTextRefreshPending, false);
    setFlag(FlagHtmlAlignRefreshPending, false);
    if (boxLayout) {
        if (HtmlLayout* layout = htmlLayout())
            layout->updateBoxLayout(*this);
    }
    if (placement) {
        if (HtmlLayout* layout = htmlLayout())
            layout->updateFlowPlacement(*this);
    }
}

void UIWidget::updateAutoSizeAncestors(bool markSiblings)
{
    if (!m_htmlNode || !m_parent)
        return;
    UIWidgetPtr outermostWidth;
    UIWidgetPtr outermostHeight;
    for (UIWidgetPtr ancestor = m_parent; ancestor && ancestor->m_htmlNode; ancestor = ancestor->m_parent) {
        if (ancestor->m_cssWidth.unit == CssLength::FitContent)
            outermostWidth = ancestor;
        if (ancestor->m_cssHeight.unit == CssLength::FitContent)
            outermostHeight = ancestor;
    }
    // Each re-applies its own size, whose walk starts above it: no content-sized
    // ancestor of the same size lies there.
    if (outermostWidth)
        outermostWidth->applyCssSize(true, outermostWidth->m_cssWidth.unit, outermostWidth->m_cssWidth.value);
    if (outermostHeight)
        outermostHeight->applyCssSize(false, outermostHeight->m_cssHeight.unit, outermostHeight->m_cssHeight.value);
    if (markSiblings && m_parent && m_parent != g_ui.getRootWidget()) {
        const UIWidgetList siblings = m_parent->m_children;
        for (const UIWidgetPtr& sibling : siblings)
            sibling->queueDeferredRefresh(kHtmlAlignRefresh);
    }
}

void UIWidget::invalidateAutoHeightAncestors()
{
    for (UIWidgetPtr ancestor = m_parent; ancestor && ancestor->m_htmlNode && ancestor->m_cssHeight.unit == CssLength::FitContent;
         ancestor = ancestor->m_parent) {
        ancestor->m_cssHeight.needsComputing = true;
        ancestor->m_cssHeight.stamp = 0;
        ancestor->queueDeferredRefresh(kHtmlBoxLayoutRefresh);
    }
}

UIWidgetPtr UIWidget::querySelector(std::string_view selector) const
{
    if (!m_htmlNode)
        return nullptr;
    const HtmlNodePtr node = m_htmlNode->querySelector(selector);
    return node ? node->getWidget() : nullptr;
}

UIWidgetList UIWidget::querySelectorAll(std::string_view selectorList) const
{
    UIWidgetList found;
    if (!m_htmlNode)
        return found;
    std::unordered_set<const HtmlNode*> seen;
    for (const HtmlNode::NodeList& nodes : m_htmlNode->querySelectorLists(selectorList)) {
        for (const HtmlNodePtr& node : nodes) {
            if (!node || node == m_htmlNode || !seen.insert(node.get()).second)
                continue;
            if (UIWidgetPtr widget = node->getWidget())
                found.push_back(std::move(widget));
        }
    }
    return found;
}

UIWidgetPtr UIWidget::insert(int index, std::string_view html)
{
    if (!m_htmlNode)
        return nullptr;
    m_pendingInsertIndex = index;
    return append(html);
}

UIWidgetPtr UIWidget::append(std::string_view html)
{
    HtmlLayout* layout = htmlLayout();
    if (!m_htmlNode || !layout)
        return nullptr;
    return layout->createWidgetFromHtml(html, self(), m_htmlDocumentId);
}

UIWidgetPtr UIWidget::html(std::string_view html)
{
    if (!m_htmlNode)
        return nullptr;
    destroyChildren();
    return append(html);
}

int UIWidget::remove(std::string_view selectorList)
{
    int destroyed = 0;
    for (const UIWidgetPtr& widget : querySelectorAll(selectorList)) {
        // A widget inside one destroyed before it went with it.
        if (widget->isDestroyed())
            continue;
        widget->destroy();
        ++destroyed;
    }
    return destroyed;
}
