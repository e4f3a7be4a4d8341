#pragma once

// The steps of the HTML layer's layout that widget code asks for: measuring
// a widget from its content, its text's white-space and natural size, the
// box layout and the flow placement that the refresh pass runs, and the
// making of widgets from HTML text. The HTML layer installs its own; until
// then each step is skipped (the callers check for null), never imitated.

#include <framework/core/size.h>
#include <framework/ui/declarations.h>

#include <optional>
#include <string>
#include <string_view>

class HtmlLayout
{
public:
    enum class Axis { Width, Height };

    virtual ~HtmlLayout() = default;

    // Re-computes the widget's size on that axis from its content.
    virtual void measureFitContent(UIWidget& widget, Axis axis) = 0;
    // Applies the white-space rules of the widget's text and re-runs its text
    // update for its current width.
    virtual void updateWhiteSpace(UIWidget& widget) = 0;
    // The size the widget's text takes without wrapping.
    virtual Size naturalTextSize(const UIWidget& widget) = 0;
    // Re-measures every child from its content (after a size change).
    virtual void measureChildren(UIWidget& widget) = 0;
    // Measures and places the absolutely positioned children of the widget.
    virtual void layoutAbsoluteChildren(UIWidget& widget) = 0;
    // Hands the widget's inherited text attributes down again, later.
    virtual void refreshInheritedText(UIWidget& widget) = 0;
    // What the refresh pass runs for a queued widget.
    virtual void updateBoxLayout(UIWidget& widget) = 0;
    virtual void updateFlowPlacement(UIWidget& widget) = 0;
    // Parses the text and makes its widgets under the parent, from the
    // parent's pending insert index when set; the widget of the last
    // top-level element, or null. Untrusted text (a server's, a player's)
    // runs no script code and names no style of its own.
    virtual UIWidgetPtr createWidgetFromHtml(std::string_view html, const UIWidgetPtr& parent, int documentId, bool untrusted) = 0;
    // The module whose folder holds the document; none for an id without a
    // document.
    virtual std::optional<std::string> documentModuleName(int documentId) = 0;
};

// Set by the HTML layer on the logic thread; null uninstalls it.
void setHtmlLayout(HtmlLayout* layout);
HtmlLayout* htmlLayout();
