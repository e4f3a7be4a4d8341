#pragma once

// The column stage of a table's layout, run after the grid stage on its grid:
// one width per column, from the cells' pixel widths, then their
// percentages, then the widths their content fixes, then an even share of
// what is left, scaled down to the table when they exceed it. A cell
// spanning columns needs an even part of its width in each of them. Every
// cell then takes the width of its columns, padding inside, through its rect
// alone: its CSS width stays as the grid stage left it.

#include "htmltablegrid.h"

#include <framework/ui/declarations.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class HtmlTableColumns
{
public:
    static constexpr int kMaxContentDepth = 32;

    HtmlTableColumns(UIWidget& table, const HtmlTableGrid& grid) : m_table(table), m_grid(grid) {}

    void layout();

    // The width a widget's content fixes: its pixel width, or the widest
    // such content of its children with its padding, with its positive
    // margins; 0 for none, for a hidden widget, and below `kMaxContentDepth`.
    static int32_t fixedContentWidth(const UIWidget* widget, int depth);

private:
    void measureCells();
    void takeFixedAndPercent();
    void takeContentWidths();
    void shareTheRest();
    void scaleDown();
    void apply();
    void applyEvenShares();

    UIWidget& m_table;
    const HtmlTableGrid& m_grid;
    int64_t m_available = 0;
    int64_t m_rest = 0;
    // Per column of the grid; the needs stay empty until a cell has one.
    std::vector<int32_t> m_fixed;
    std::vector<int32_t> m_percent;
    std::vector<int32_t> m_content;
    std::vector<int32_t> m_result;
};
