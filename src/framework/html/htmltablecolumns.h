#pragma once

// The column stage of a table's layout, run after the grid stage: one width
// per cell position of a row (the i-th cell of every row, spans aside), from
// the cells' pixel widths, then their percentages, then the widths their
// content fixes, then an even share of what is left, scaled down to the
// table when they exceed it. Every cell then takes its position's width
// through its rect alone: its CSS width stays as it was.

#include <framework/ui/declarations.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class HtmlTableColumns
{
public:
    static constexpr int kMaxContentDepth = 32;

    explicit HtmlTableColumns(UIWidget& table) : m_table(table) {}

    void layout();

    // The width a widget's content fixes: its pixel width, or the widest
    // such content of its children with its padding, with its positive
    // margins; 0 for none, for a hidden widget, and below `kMaxContentDepth`.
    static int32_t fixedContentWidth(const UIWidget* widget, int depth);

private:
    // Collects the cells of the rows and measures what each position needs.
    void collectCells();
    void measureRow(const UIWidget& row);
    void measureCell(const UIWidget& cell, size_t position);
    void takeFixedAndPercent();
    void takeContentWidths();
    void shareTheRest();
    void scaleDown();
    void apply();

    UIWidget& m_table;
    int64_t m_available = 0;
    int64_t m_rest = 0;
    // The cells of every row, row after row; row r's are from m_rowStarts[r].
    std::vector<UIWidget*> m_cells;
    std::vector<size_t> m_rowStarts;
    std::vector<int64_t> m_fixed;
    std::vector<int64_t> m_percent;
    std::vector<int64_t> m_content;
    std::vector<int64_t> m_result;
};
