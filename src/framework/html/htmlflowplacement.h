#pragma once

// Where a widget of an HTML document goes in its parent: its anchors are
// replaced by the ones that reproduce the CSS placement it asks for (an
// explicit placement, an absolute box, a table cell's alignment, the
// container's alignment, clear, floats, block and inline flow, and the
// children of flex, grid and table containers). Runs in the refresh pass,
// after the widget's box layout, so sizes are known. The parent's anchor
// layout solves once the pass has anchored the siblings (in the same poll
// of the dispatcher), or earlier when a placement reads where the earlier
// siblings stand. Logic thread only.

#include <framework/ui/declarations.h>

namespace html {

struct FlowContext;
class HtmlFlowAnchoring;

class HtmlFlowPlacement
{
public:
    void update(UIWidget& widget);

private:
    // Whether the widget's placement reads where its earlier siblings stand
    // (the lines of the flow, the bottoms of floats).
    static bool readsSiblingPositions(const UIWidget& widget);
    // Whether a block or inline-block parent aligns the widget itself.
    static bool alignsByContainer(const UIWidget& widget, const UIWidget& parent);
    static bool centresVertically(const UIWidget& parent);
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
