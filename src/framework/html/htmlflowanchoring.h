#pragma once

// The anchors that put a widget of an HTML document where CSS flow would:
// after its line's previous inline box, below the previous block or the
// tallest box of the line above, beside a float, or where an explicit
// placement or an alignment says. Each operation only adds anchors to the
// widget in its parent's anchor layout; the flow placement decides which
// one runs. A widget is hooked to its siblings by their ids.

#include <framework/ui/declarations.h>

#include <framework/core/const.h>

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

    // The context of the widget's earlier siblings, with the last float on
    // the requested side (0 none, 1 left, 2 right); empty for an absolute box.
    FlowContext collectFlowContext(uint8_t side) const;
    // Whether the widget starts a new line of its parent's inline boxes; the
    // tallest box of the line before it goes out in `above`.
    bool wrapsToNewLine(UIWidget*& above) const;

    // Horizontal only: the caller has fixed the top already.
    void anchorFloat(const FlowContext& context, uint8_t side, bool horizontalOnly);
    void anchorAfterSibling(const UIWidget* sibling, bool horizontalOnly);
    void anchorInline(const FlowContext& context, bool horizontalOnly);
    void anchorBlock(const FlowContext& context, bool horizontalOnly);
    void anchorByTextAlign(Fw::AlignmentFlag alignment);
    void anchorByPlacement();

    void anchor(Fw::AnchorEdge edge, const UIWidget& hooked, Fw::AnchorEdge hookedEdge);
    void anchorToParent(Fw::AnchorEdge edge, Fw::AnchorEdge parentEdge);
    void anchorToParent(Fw::AnchorEdge edge) { anchorToParent(edge, edge); }

private:
    UIWidget& m_widget;
};

} // namespace html
