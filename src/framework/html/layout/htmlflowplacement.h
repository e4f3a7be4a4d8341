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

#include "htmlflowanchoring.h"

#include <framework/ui/declarations.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace html {

class HtmlFlowPlacement
{
public:
    void update(UIWidget& widget);

private:
    // Whether the widget's placement reads where its earlier siblings stand
    // (the lines of the flow, the bottoms of floats).
    static bool readsSiblingPositions(const UIWidget& widget);
    // Whether the siblings before it leave something only their positions tell.
    static bool readsLinePositions(const UIWidget& widget, const FlowWalk& before);
    // Whether a block or inline-block parent aligns the widget itself.
    static bool alignsByContainer(const UIWidget& widget, const UIWidget& parent);
    static bool centresVertically(const UIWidget& parent);

    // Anchors the widget; its old anchors are gone already.
    void place(UIWidget& widget, bool positional);
    static void placeAbsolute(HtmlFlowAnchoring& anchoring, const UIWidget& widget);
    void placeInTableCell(HtmlFlowAnchoring& anchoring, UIWidget& widget);
    void placeInFlow(HtmlFlowAnchoring& anchoring, UIWidget& widget, bool positional);
    // The container's own alignment; false when it leaves the widget to the flow.
    static bool placeByContainer(HtmlFlowAnchoring& anchoring, UIWidget& widget, const FlowContext& context, const FlowWalk& before);
    static void placeByParentDisplay(HtmlFlowAnchoring& anchoring, UIWidget& widget, const FlowContext& context, bool cleared);

    // The walk over the widget's earlier siblings. In one pass, the walk of
    // the sibling placed just before it is extended by that sibling: a
    // sibling's box does not change after its placement in the pass unless
    // it is placed again. A walk that reads positions is made anew, after
    // the solve that puts them right.
    const FlowWalk& walkBefore(const UIWidget& widget, bool positional);

    FlowWalk m_walk;
    std::weak_ptr<UIWidget> m_walkParent;
    // The child before the walk's end, to see that the list did not change
    // (with the walk's own siblings, which must stand where it took them).
    std::weak_ptr<UIWidget> m_walkLast;
    uint32_t m_walkPass = 0;
    int m_walkInnerWidth = 0;
};

} // namespace html
