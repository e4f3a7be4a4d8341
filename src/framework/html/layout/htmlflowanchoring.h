#pragma once

// The anchors that put a widget of an HTML document where CSS flow would:
// after its line's previous inline box, below the previous block or the
// tallest box of the line above, beside a float, or where an explicit
// placement or an alignment says. Each operation only adds anchors to the
// widget in its parent's anchor layout; the flow placement decides which
// one runs. A widget is hooked to its siblings by their ids.

#include <framework/ui/declarations.h>

#include <framework/core/const.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace html {

// What the siblings before a widget leave for it: the last in-flow box, the
// last float on each side, and the current line of inline-level boxes.
// Indexes count every earlier sibling, also the ones that take no part.
struct FlowContext
{
    UIWidget* lastFlow = nullptr;
    int lastFlowIndex = -1;
    UIWidget* lastLeftFloat = nullptr;
    int lastLeftFloatIndex = -1;
    UIWidget* lastRightFloat = nullptr;
    int lastRightFloatIndex = -1;
    UIWidget* lastFloatOnSide = nullptr;
    bool hasLeftFloat = false;
    bool hasRightFloat = false;
    int lineWidth = 0;
    UIWidget* tallestOnLine = nullptr;
};

// The siblings before a widget, taken in order: what its flow context and
// its line test read of them. Taking the next child extends it, so the
// placements of a pass over a list each take one sibling, not all before.
struct FlowWalk
{
    // The parent's children [0, taken) are in.
    size_t taken = 0;
    // Without the float on a requested side.
    FlowContext context;
    int tallestIndex = -1;
    int lineTop = 0;
    const UIWidget* lineLast = nullptr;
    int lineLastIndex = -1;
    // The line test's own line, which counts margins and widths only.
    int testLineWidth = 0;
    UIWidget* testTallest = nullptr;
    int testTallestIndex = -1;
    UIWidget* testTallestAbove = nullptr;
    int testTallestAboveIndex = -1;

    // Takes the parent's next child; `innerWidth` is the parent's.
    void take(UIWidget& sibling, int innerWidth);
    // Whether every sibling the walk holds is still the child at its index.
    bool standsIn(const UIWidgetList& children) const;
    // The walk over all the widget's earlier siblings.
    static FlowWalk before(const UIWidget& widget);
};

class HtmlFlowAnchoring
{
public:
    // Float sides as the flow reads them.
    static constexpr uint8_t kNoFloat = 0, kFloatLeft = 1, kFloatRight = 2;

    explicit HtmlFlowAnchoring(UIWidget& widget) : m_widget(widget) {}

    static bool isInlineLevel(const UIWidget& widget);
    static bool isBlockLevel(const UIWidget& widget);
    // Shown, in the flow and not absolutely positioned.
    static bool takesPart(const UIWidget& widget);
    // The float as a side: inline-start is left, inline-end right.
    static uint8_t floatSide(const UIWidget& widget);
    // The first value of the CSS property found on the widget's node or, up
    // through the parents while they are parts of a table, on theirs.
    static std::string getInheritedTableAttribute(const UIWidget& widget, std::string_view name);

    static int innerWidthOf(const UIWidget& widget);

    // The context of the widget's earlier siblings, with the last float on
    // the requested side (0 none, 1 left, 2 right); empty for an absolute
    // box. `before` is the walk over those siblings.
    FlowContext collectFlowContext(const FlowWalk& before, uint8_t side) const;
    FlowContext collectFlowContext(uint8_t side) const { return collectFlowContext(FlowWalk::before(m_widget), side); }
    // Whether the widget starts a new line of its parent's inline boxes; the
    // tallest box of the line before it goes out in `above`.
    bool wrapsToNewLine(const FlowWalk& before, UIWidget*& above) const;
    bool wrapsToNewLine(UIWidget*& above) const { return wrapsToNewLine(FlowWalk::before(m_widget), above); }

    // Horizontal only: the caller has fixed the top already.
    void anchorFloat(const FlowContext& context, uint8_t side, bool horizontalOnly);
    void anchorAfterSibling(const UIWidget* sibling, bool horizontalOnly);
    void anchorInline(const FlowContext& context, bool horizontalOnly);
    void anchorBlock(const FlowContext& context, bool horizontalOnly);
    // The first box of the flow: beside the last left float, at a right
    // float's side, or at the parent's top left. A block (`fillsLine`) also
    // reaches the parent's right beside a left float.
    void anchorFirstInFlow(const FlowContext& context, bool horizontalOnly, bool fillsLine);
    void anchorByTextAlign(Fw::AlignmentFlag alignment);
    void anchorByPlacement();

    void anchor(Fw::AnchorEdge edge, const UIWidget& hooked, Fw::AnchorEdge hookedEdge);
    void anchorToParent(Fw::AnchorEdge edge, Fw::AnchorEdge parentEdge);
    void anchorToParent(Fw::AnchorEdge edge) { anchorToParent(edge, edge); }

private:
    UIWidget& m_widget;
};

} // namespace html
