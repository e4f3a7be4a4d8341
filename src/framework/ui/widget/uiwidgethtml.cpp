// What a widget of an HTML document asks of the HTML layer: its deferred
// refresh, the re-measuring of content-sized ancestors, and the document
// operations that scripts call through the widget.

#include "uiwidget.h"

#include <framework/ui/html/htmllayout.h>
#include <framework/ui/html/htmlnode.h>
#include <framework/ui/html/htmlrefreshqueue.h>
#include <framework/ui/uimanager.h>

#include <algorithm>
#include <limits>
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

std::optional<size_t> UIWidget::siblingNodePosition(size_t position, bool forward) const
{
    const auto nodePosition = [&](size_t at) -> std::optional<size_t> {
        const HtmlNodePtr& node = m_children[at]->m_htmlNode;
        return node ? m_htmlNode->findChild(*node) : std::nullopt;
    };
    if (forward) {
        for (size_t at = position + 1; at < m_children.size(); ++at) {
            if (const std::optional<size_t> found = nodePosition(at))
                return found;
        }
    } else {
        for (size_t at = position; at-- > 0;) {
            if (const std::optional<size_t> found = nodePosition(at))
                return found;
        }
    }
    return std::nullopt;
}

void UIWidget::placeChildNode(const UIWidgetPtr& child)
{
    const std::optional<size_t> position = findChildPosition(child);
    if (!m_htmlNode || !child->m_htmlNode || !position)
        return;
    // Where the child's node stands among the nodes of the other children
    // decides, not the child's index: nodes without a widget sit between
    // theirs.
    const std::optional<size_t> current = m_htmlNode->findChild(*child->m_htmlNode);
    const std::optional<size_t> previous = siblingNodePosition(*position, false);
    const std::optional<size_t> next = siblingNodePosition(*position, true);
    size_t index = std::numeric_limits<size_t>::max();
    if (current && (!previous || *previous < *current) && (!next || *current < *next))
        index = *current;
    else if (next)
        index = current && *current < *next ? *next - 1 : *next;
    // Made again even where it stands, so that the node tree hears of
    // every child its widget gains.
    m_htmlNode->insertChild(child->m_htmlNode, index);
}

void UIWidget::takeOutChildNode(const UIWidgetPtr& child)
{
    if (m_htmlNode && child->m_htmlNode)
        m_htmlNode->removeChild(child->m_htmlNode);
}

void UIWidget::reorderChildNodes()
{
    if (!m_htmlNode)
        return;
    // The children's nodes take the places their nodes held, in the new
    // order; the other nodes stay where they are.
    std::vector<HtmlNodePtr> nodes;
    std::vector<size_t> places;
    for (const UIWidgetPtr& child : m_children) {
        if (!child->m_htmlNode)
            continue;
        if (const std::optional<size_t> place = m_htmlNode->findChild(*child->m_htmlNode)) {
            nodes.push_back(child->m_htmlNode);
            places.push_back(*place);
        }
    }
    std::sort(places.begin(), places.end());
    for (const HtmlNodePtr& node : nodes)
        m_htmlNode->removeChild(node);
    for (size_t i = 0; i < nodes.size(); ++i)
        m_htmlNode->insertChild(nodes[i], places[i]);
}

void UIWidget::releaseHtmlNode()
{
    if (!m_htmlNode)
        return;
    // Breaks the ownership cycle with the node, which may hold this widget.
    const HtmlNodePtr node = std::move(m_htmlNode);
    m_htmlNode = nullptr;
    node->remove();
}
