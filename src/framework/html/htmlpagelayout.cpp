/*
 * Passes each layout step of a widget on to the box layout or the flow placement, after asking the
 * widget whether it is on an HTML page; for other widgets the step does nothing. The text size is
 * the one step that asks no such question. The two document calls take a signed id and reach
 * g_html only with a positive one.
 */
#include "htmlpagelayout.h"

#include "htmlmanager.h"

#include <framework/ui/widget/uiwidget.h>

namespace html {

void HtmlPageLayout::measureFitContent(UIWidget& widget, Axis axis)
{
    if (widget.isOnHtml())
        m_box.measureFitContent(widget, axis);
}

void HtmlPageLayout::updateWhiteSpace(UIWidget& widget)
{
    if (widget.isOnHtml())
        m_box.updateWhiteSpace(widget);
}

Size HtmlPageLayout::naturalTextSize(const UIWidget& widget)
{
    return m_box.naturalTextSize(widget);
}

void HtmlPageLayout::measureChildren(UIWidget& widget)
{
    if (widget.isOnHtml())
        m_box.measureChildren(widget);
}

void HtmlPageLayout::layoutAbsoluteChildren(UIWidget& widget)
{
    if (widget.isOnHtml())
        m_box.layoutAbsoluteChildren(widget);
}

void HtmlPageLayout::refreshInheritedText(UIWidget& widget)
{
    if (widget.isOnHtml())
        m_box.refreshInheritedText(widget);
}

void HtmlPageLayout::updateBoxLayout(UIWidget& widget)
{
    if (widget.isOnHtml())
        m_box.updateBoxLayout(widget);
}

void HtmlPageLayout::updateFlowPlacement(UIWidget& widget)
{
    if (widget.isOnHtml())
        m_flow.update(widget);
}

UIWidgetPtr HtmlPageLayout::createWidgetFromHtml(std::string_view html, const UIWidgetPtr& parent, int documentId, bool untrusted)
{
    // Checked before the cast, which would turn a negative id into a large positive one.
    if (documentId <= 0)
        return nullptr;
    return g_html.createWidgetFromHTML(html, parent, static_cast<uint32_t>(documentId), untrusted);
}

std::optional<std::string> HtmlPageLayout::documentModuleName(int documentId)
{
    const HtmlDocument* document = documentId > 0 ? g_html.getDocument(static_cast<uint32_t>(documentId)) : nullptr;
    if (!document)
        return std::nullopt;
    // The name is copied out, so the result does not depend on the document staying loaded.
    return document->moduleName;
}

}
