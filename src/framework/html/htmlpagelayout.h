#pragma once

// The HTML layer's side of the widgets' layout seam: the making of widgets
// from HTML text goes to g_html; the box steps go to the box layout and the
// placement to the flow placement, for the widgets of HTML documents only:
// the other widgets keep the toolkit's own layout.

#include <framework/html/layout/htmlboxlayout.h>
#include <framework/html/layout/htmlflowplacement.h>
#include <framework/ui/html/htmllayout.h>

namespace html {

class HtmlPageLayout final : public HtmlLayout
{
public:
    void measureFitContent(UIWidget& widget, Axis axis) override;
    void updateWhiteSpace(UIWidget& widget) override;
    Size naturalTextSize(const UIWidget& widget) override;
    void measureChildren(UIWidget& widget) override;
    void layoutAbsoluteChildren(UIWidget& widget) override;
    void refreshInheritedText(UIWidget& widget) override;
    void updateBoxLayout(UIWidget& widget) override;
    void updateFlowPlacement(UIWidget& widget) override;
    UIWidgetPtr createWidgetFromHtml(std::string_view html, const UIWidgetPtr& parent, int documentId, bool untrusted) override;
    std::optional<std::string> documentModuleName(int documentId) override;

private:
    HtmlBoxLayout m_box;
    HtmlFlowPlacement m_flow;
};

}
