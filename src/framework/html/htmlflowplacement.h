#pragma once

// Where a widget of an HTML document goes in its parent: its anchors are
// replaced by the ones that reproduce the CSS placement it asks for (an
// explicit placement, an absolute box, a table cell's alignment, the
// container's alignment, clear, floats, block and inline flow, and the
// children of flex, grid and table containers). The anchor layout then
// places it. Runs in the refresh pass, after the widget's box layout, so
// sizes are known. Logic thread only.

#include <framework/ui/declarations.h>

namespace html {

struct FlowContext;
class HtmlFlowAnchoring;

class HtmlFlowPlacement
{
public:
    void update(UIWidget& widget);

private:
    // Anchors the widget; its old anchors are gone already.
    static void place(UIWidget& widget);
    static void placeAbsolute(HtmlFlowAnchoring& anchoring, const UIWidget& widget);
    static void placeInTableCell(HtmlFlowAnchoring& anchoring, UIWidget& widget);
    static void placeInFlow(HtmlFlowAnchoring& anchoring, UIWidget& widget);
    // The container's own alignment; false when it leaves the widget to the flow.
    static bool placeByContainer(HtmlFlowAnchoring& anchoring, UIWidget& widget, const FlowContext& context);
    static void placeByParentDisplay(HtmlFlowAnchoring& anchoring, UIWidget& widget, const FlowContext& context, bool cleared);
};

} // namespace html
