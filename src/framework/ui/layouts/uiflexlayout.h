#pragma once

// The CSS flexible box layout of a widget's children, beside the box, grid
// and anchor layouts: items in a row or a column, wrapped into lines or not,
// grown, shrunk, distributed and aligned. A container widget whose display
// is flex or inline-flex makes it on its first pass (UIWidget::layoutFlex);
// the HTML layout calls that pass, and so does a pass for the nested
// containers. Each pass takes the fused steps where they serve
// (FusedFlexPass) and the general ones elsewhere (FlexLayoutPass).
//
// Unlike the layouts a widget holds as its UILayout, it is no script object
// and keeps no update schedule: it runs when called, and holds between
// passes only what the fused pass read of the children, while none of them
// says that it changed.

#include "flexitems.h"

struct FlexScratch;

class UIFlexLayout
{
public:
    explicit UIFlexLayout(UIWidget& container) : m_container(container) {}
    UIFlexLayout(const UIFlexLayout&) = delete;
    UIFlexLayout& operator=(const UIFlexLayout&) = delete;

    // Lays the container's children out. Nothing happens while a pass of
    // this container runs; a pass nested deeper than kMaxFlexDepth is
    // skipped with a warning.
    void layOut();

    // The children's reads kept from the last fused pass, and whether they
    // still hold what the children would read as.
    FlexItemMemo& keptItems() { return m_keptItems; }
    bool holdsKeptItems() const;
    void setItemsKept(bool kept);

private:
    void runPasses(int depth, FlexScratch& scratch);

    UIWidget& m_container;
    FlexItemMemo m_keptItems;
};
