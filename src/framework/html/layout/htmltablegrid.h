#pragma once

// The grid stage of a table's layout: places the cells of its rows in a grid
// of columns with their column and row spans, takes the columns' widths from
// what the cells need (fixed, percentage or their current width), fills the
// table's width and fits it into its parent, then sizes the table, its rows,
// cells, row groups and captions. Each of them is a border box, as a pixel
// box is: its rect holds its padding. The working data is built for one run
// and dropped with the object.
//
// It runs no script and neither adds nor removes widgets, so the widgets it
// collects stay alive for the run under their parents.

#include <framework/ui/declarations.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class HtmlNode;

class HtmlTableGrid
{
public:
    static constexpr uint32_t kMaxSpan = 1000;

    // A cell's place in the grid and what it needs.
    struct Cell
    {
        UIWidget* widget;
        size_t column;
        uint32_t columnSpan;
        uint32_t rowSpan;
        int32_t widthNeed;
        bool fixed;
        int32_t heightNeed;
    };

    explicit HtmlTableGrid(UIWidget& table) : m_table(table) {}

    // Does nothing for a widget whose display is not table.
    void layout();

    // The cells of every row, row after row, and the grid's columns; none
    // when the stage stopped for want of rows or columns.
    const std::vector<Cell>& cells() const { return m_cells; }
    size_t columnCount() const { return m_columnCount; }

    // The span the node's attribute `key` gives (or `secondKey`'s when the
    // first is empty): its number capped at `limit`; 1 without a node, a
    // value, or a number above 0.
    static uint32_t readSpanAttribute(uint32_t limit, const HtmlNode* node, std::string_view key, std::string_view secondKey = {});

private:
    void collect();
    void placeCells();
    Cell recordCell(UIWidget& cell, size_t column, uint32_t columnSpan, uint32_t rowSpan) const;
    // The height of the cell's children in flow, as lines of inline boxes
    // broken at its inner width and blocks; none without such a child.
    static std::optional<int64_t> contentHeight(const UIWidget& cell);
    void measureColumns();
    void fillAvailableWidth();
    // Whether the fixed pixel cells have to be narrowed with their columns.
    bool fitParent();
    std::optional<int64_t> parentLimit() const;
    // The scaled columns' new sum.
    int64_t scaleColumns(bool fixedToo, int64_t limit, int64_t sum);
    void sizeRowsAndCells(int32_t tableWidth, bool narrowFixed);
    void sizeCellWidth(const Cell& cell, bool narrowFixed, size_t row);
    void sizeCellHeights(size_t row);
    void sizeRowHeight(size_t row);
    void sizeGroups(int32_t tableWidth);
    void sizeCaptions(int32_t tableWidth);
    void sizeTableHeight();
    int64_t columnsWidth(size_t first, size_t count) const;

    UIWidget& m_table;
    std::vector<UIWidget*> m_rows;
    // Per row, the index of the row group it was found in, or -1.
    std::vector<ptrdiff_t> m_groupOfRow;
    std::vector<UIWidget*> m_groups;
    std::vector<UIWidget*> m_captions;
    // The cells of every row, row after row; row r's are from m_rowStarts[r].
    std::vector<Cell> m_cells;
    std::vector<size_t> m_rowStarts;
    int32_t m_available = 0;
    size_t m_columnCount = 0;
    std::vector<int32_t> m_columnWidths;
    std::vector<uint8_t> m_fixedColumns;
    // The sums of the column widths, kept along as they change.
    struct ColumnTotals
    {
        int64_t all = 0;
        int64_t fixed = 0;
        size_t fixedCount = 0;
    } m_totals;
    std::vector<int32_t> m_rowHeights;
    std::vector<int64_t> m_groupHeights;
};
