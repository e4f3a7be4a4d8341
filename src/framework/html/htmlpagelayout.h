#pragma once

// The HTML layer's side of the widgets' layout seam: the making of widgets
// from HTML text goes to g_html; each layout step goes to the part of this
// layer that does it.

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
};

}
