#include "htmlpagelayout.h"

#include "htmlmanager.h"

#include <framework/ui/widget/uiwidget.h>

namespace html {

// The box steps belong to HtmlBoxLayout, the flow placement to
// HtmlFlowPlacement; until they are here, each step leaves the widget as
// the widget toolkit placed it.
// FIXME: forward measureFitContent, updateWhiteSpace, naturalTextSize,
// measureChildren, layoutAbsoluteChildren, refreshInheritedText and
// updateBoxLayout to HtmlBoxLayout, and updateFlowPlacement to
// HtmlFlowPlacement::update.

void HtmlPageLayout::measureFitContent(UIWidget&, Axis) {}

void HtmlPageLayout::updateWhiteSpace(UIWidget&) {}

Size HtmlPageLayout::naturalTextSize(const UIWidget&)
{
    return {};
}

void HtmlPageLayout::measureChildren(UIWidget&) {}

void HtmlPageLayout::layoutAbsoluteChildren(UIWidget&) {}

void HtmlPageLayout::refreshInheritedText(UIWidget&) {}

void HtmlPageLayout::updateBoxLayout(UIWidget&) {}

void HtmlPageLayout::updateFlowPlacement(UIWidget&) {}

UIWidgetPtr HtmlPageLayout::createWidgetFromHtml(std::string_view html, const UIWidgetPtr& parent, int documentId, bool untrusted)
{
    if (documentId <= 0)
        return nullptr;
    return g_html.createWidgetFromHTML(html, parent, static_cast<uint32_t>(documentId), untrusted);
}

std::optional<std::string> HtmlPageLayout::documentModuleName(int documentId)
{
    const HtmlDocument* document = documentId > 0 ? g_html.getDocument(static_cast<uint32_t>(documentId)) : nullptr;
    if (!document)
        return std::nullopt;
    return document->moduleName;
}

}
