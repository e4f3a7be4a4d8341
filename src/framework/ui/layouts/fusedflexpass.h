#pragma once

// The fused pass of the CSS flexible box layout, for the common container
// (no order, no auto margin on the main axis, no HTML layout, no stretched
// column item sized from content): one read of each child, every line
// resolved on the main axis as soon as it holds its items (while they are
// still in the cache), and one walk that aligns the items and applies their
// rects. It runs the shared steps on the same items in the same order as the
// general pass, so that it gives the same rectangles and the same calls on
// the widgets; the general pass takes over wherever that would not hold.
// What it read of the children stays in the container's flex layout for the
// next pass (FlexItemMemo).

#include "flexpass.h"

class UIFlexLayout;

class FusedFlexPass : public FlexPass
{
public:
    FusedFlexPass(UIFlexLayout& layout, UIWidget& container, int depth, FlexScratch& scratch)
        : FlexPass(container, depth, scratch), m_layout(layout)
    {}

    // False, with nothing outside the pass changed, when only the general
    // pass serves the container.
    bool run();
    // Whether the pass took the items kept from the container's last pass.
    bool tookKeptItems() const { return m_keptItemsTaken; }

private:
    bool collectCommonItems();
    void noteKeepable(const UIWidget& child);
    FlexItemMemo* keptItemsToTake() const;
    bool restoreKeptItems();
    void keepItems(FlexItemMemo& memo) const;
    bool keyMatches(const FlexItemMemo& memo) const;
    void noteRun(size_t i);
    void forgetLines();
    void addToLine(FlexLine& line, double& sum, size_t i);
    bool resolvesAlike(const FlexLine& done, const FlexLine& line) const;
    void copyMainAxis(const FlexLine& done, FlexLine& line);
    bool needsGeneralPass(const UIWidget& child, const FlexItem& item) const;
    void closeLine(FlexLine line);
    void prepareStretchedHeight(FlexItem& item);
    void placeAndApplyRects();

    UIFlexLayout& m_layout;
    // The largest sum of outer main sizes and gaps over the lines placed.
    double m_largestLineMain = 0;
    // What the pass learns of the stretched items as the lines close:
    // whether there are any, and whether bringing their heights up to date
    // would change a widget (or needs its height read again).
    bool m_anyStretched = false;
    bool m_stretchChangesWidgets = false;
    // Whether every item read can be kept for the next pass, and whether a
    // size of one is a percent.
    bool m_itemsKeepable = true;
    bool m_anyPercent = false;
    bool m_keptItemsTaken = false;
};
