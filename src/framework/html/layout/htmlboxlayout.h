#pragma once

// The box layout of HTML widgets: the sizes that depend on content (auto and
// fit-content), on the parent (percentages, the width of block boxes) or on
// the containing block (absolutely positioned boxes), and then the layout of
// the children by the widget's display (flex; tables). Text holders, the
// widgets that carry an HTML text node's text, take their parent's width and
// let the text wrap. Placement (where a box goes) is not done here.
//
// Each step of the widgets' HtmlLayout seam that sizes boxes has its method
// here; the layer's HtmlLayout forwards to them. Content measuring and
// absolutely positioned boxes are parts of their own.
//
// A size resolved here carries the number of the deferred pass it was
// resolved in, so that a second request in the same pass does nothing.
// Logic thread only, inside the deferred pass or a flex layout.

#include "htmlabsolutebox.h"
#include "htmlcontentmeasure.h"

#include <framework/core/size.h>
#include <framework/ui/html/htmllayout.h>

class HtmlBoxLayout
{
public:
    HtmlBoxLayout() : m_content(*this), m_absolute(*this) {}
    HtmlBoxLayout(const HtmlBoxLayout&) = delete;
    HtmlBoxLayout& operator=(const HtmlBoxLayout&) = delete;

    // The steps of the seam.
    // Sizes a flex item from its content on the axis, then its percentages.
    void measureFitContent(UIWidget& widget, HtmlLayout::Axis axis);
    void updateWhiteSpace(UIWidget& widget);
    Size naturalTextSize(const UIWidget& widget) const;
    // Lays every child out again after the widget's size changed.
    void measureChildren(UIWidget& widget);
    void layoutAbsoluteChildren(UIWidget& widget);
    void refreshInheritedText(UIWidget& widget);
    void updateBoxLayout(UIWidget& widget);

    // The operations the steps are made of.
    void measureHtmlContent(UIWidget& widget, int& widest, int& total, int available, bool resizeSelf = true)
    {
        m_content.measure(widget, widest, total, available, resizeSelf);
    }
    // Percent sizes from the available width and height (-1: not given),
    // and an auto width of a block from the available width; the children
    // follow when a size changed.
    void resolvePercentSizes(UIWidget& widget, int availableWidth, int availableHeight);
    // An inline-level widget with another inline-level child of its parent
    // in the flow.
    static bool hasInlineSibling(const UIWidget& widget);
    static bool isTextHolder(const UIWidget& widget);

private:
    void layoutTextHolder(UIWidget& widget);
    // The widget's pending sizes on the axes asked for; false when an
    // absolutely positioned widget has no positioned ancestor.
    bool resolvePendingSizes(UIWidget& widget, bool widthAxis, bool heightAxis);
    bool isWidthPending(const UIWidget& widget) const;
    bool isHeightPending(const UIWidget& widget) const;
    void measureItemWidth(UIWidget& widget);
    void measureItemHeight(UIWidget& widget);
    int flexContentHeight(UIWidget& widget);
    void layoutChildren(UIWidget& widget);

    HtmlContentMeasure m_content;
    HtmlAbsoluteBox m_absolute;
};
