/*
 * Lays a table out in one run over vectors that the steps fill and hand on to each other. Rows,
 * groups and captions are collected first, then the cells are placed past the spans still open
 * from earlier rows, each with the width and height it needs. Column widths grow from those needs,
 * are stretched to the available width or scaled down to the parent's, and m_totals follows each
 * change. Only then are widgets resized, the table's height last, as it adds up heights set before
 * it. The steps append to the members, so an object serves one layout() call.
 */
#include "htmltablegrid.h"

#include "htmlcsssize.h"
#include "htmltablebox.h"
#include "htmltableoccupancy.h"

#include <framework/core/cast.h>
#include <framework/ui/html/htmlnode.h>
#include <framework/ui/widget/uiwidget.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

namespace {

// Rounds up for a value of 0 or more, so that the shares of a spanning cell never add up to less
// than its need: 100 over 3 columns gives (100 + 2) / 3 = 34 each.
int64_t divideRoundingUp(int64_t value, int64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

}

uint32_t HtmlTableGrid::readSpanAttribute(uint32_t limit, const HtmlNode* node, std::string_view key, std::string_view secondKey)
{
    if (!node)
        return 1;
    std::string value = node->getAttr(key);
    if (value.empty() && !secondKey.empty())
        value = node->getAttr(secondKey);
    if (value.empty())
        return 1;
    // The limit is applied in 64 bits before the cast, so a large number ends at the limit instead
    // of wrapping: 5000 with a limit of 1000 gives 1000.
    const int64_t span = stdext::stringToRoundedInt(value);
    return span > 0 ? static_cast<uint32_t>(std::min<int64_t>(span, limit)) : 1;
}

// The early returns all come before the first resize, so a table without rows or cells keeps its
// sizes, and so do its captions.
void HtmlTableGrid::layout()
{
    if (m_table.getDisplay() != DisplayTable)
        return;
    collect();
    if (m_rows.empty())
        return;
    const int32_t width = htmltable::widthOf(m_table);
    // A table with no width yet has 0 available, which turns off percentage widths and filling. A
    // width of 300 with 20 of horizontal padding leaves 280.
    m_available = width < 1 ? 0 : htmltable::clampToInt32(std::max<int64_t>(0, width - htmltable::horizontalPadding(m_table)));
    placeCells();
    if (m_columnCount == 0)
        return;
    // The order matters: measuring sets m_totals, filling may raise the sum to m_available, and
    // fitting may scale that result down again.
    measureColumns();
    fillAvailableWidth();
    const bool narrowFixed = fitParent();

    // Read after fitParent(), the last step to change the totals; rows, groups and captions are
    // all given this one width.
    const int32_t tableWidth = htmltable::clampToInt32(m_totals.all);
    // The columns are the table's content, inside its padding.
    const int64_t tableBox = tableWidth + htmltable::horizontalPadding(m_table);
    if (htmltable::isContentSized(m_table.getCssWidth().unit) && tableBox > 0)
        htmltable::resizeWidth(m_table, tableBox);
    sizeRowsAndCells(tableWidth, narrowFixed);
    sizeGroups(tableWidth);
    sizeCaptions(tableWidth);
    sizeTableHeight();
}

// Walks the table and its row groups with a stack instead of recursion. It descends into nothing
// else, so the rows of a table nested in a cell are left to that table.
void HtmlTableGrid::collect()
{
    // The table's own rows first, then the groups' rows, the last group
    // pushed first.
    std::vector<std::pair<UIWidget*, ptrdiff_t>> pending{{&m_table, -1}};
    while (!pending.empty()) {
        // Copied by value, as pop_back() destroys the element and the loop below may reallocate
        // the stack.
        const auto [widget, group] = pending.back();
        pending.pop_back();
        for (const UIWidgetPtr& child : widget->getChildren()) {
            const DisplayType display = child->getDisplay();
            if (htmltable::isRowGroup(display)) {
                m_groups.push_back(child.get());
                pending.emplace_back(child.get(), static_cast<ptrdiff_t>(m_groups.size() - 1));
            } else if (display == DisplayTableRow) {
                // Both vectors grow together, so that one row index serves m_rows and
                // m_groupOfRow.
                m_rows.push_back(child.get());
                m_groupOfRow.push_back(group);
            } else if (display == DisplayTableCaption && widget == &m_table) {
                m_captions.push_back(child.get());
            }
        }
    }
}

void HtmlTableGrid::placeCells()
{
    const size_t rowCount = m_rows.size();
    HtmlTableOccupancy occupancy(rowCount);
    m_rowStarts.reserve(rowCount + 1);
    size_t children = 0;
    for (const UIWidget* row : m_rows)
        children += row->getChildren().size();
    // Every child is counted, cell or not: an upper bound that lets m_cells be filled in one
    // allocation.
    m_cells.reserve(children);
    for (size_t row = 0; row < rowCount; ++row) {
        // Pushed for a row without cells too, whose range is then empty.
        m_rowStarts.push_back(m_cells.size());
        size_t column = 0;
        for (const UIWidgetPtr& child : m_rows[row]->getChildren()) {
            if (child->getDisplay() != DisplayTableCell)
                continue;
            const HtmlNode* node = child->getHtmlNode().get();
            const uint32_t columnSpan = readSpanAttribute(kMaxSpan, node, "colspan");
            const uint32_t rowSpan = readSpanAttribute(kMaxSpan, node, "rowspan", "colrows");
            // When a cell from the row above still covers column 0, this row's first cell asks for
            // column 0 and gets column 1.
            column = occupancy.findFree(column, columnSpan);
            m_columnCount = std::max(m_columnCount, column + columnSpan);
            // Cut to the rows left, so that sizeCellWidth() can index m_rowHeights without a
            // check: a span of 5 in the second to last row becomes 2.
            const auto rowSpanUsed = static_cast<uint32_t>(std::min<size_t>(rowSpan, rowCount - row));
            m_cells.push_back(recordCell(*child, column, columnSpan, rowSpanUsed));
            occupancy.cover(column, columnSpan, rowSpanUsed);
            // This step alone keeps the cells of one row apart, since the occupancy ignores spans
            // of a single row.
            column += columnSpan;
        }
        // Called once for each row, even an empty one, or the occupancy would fall out of step
        // with the row index.
        occupancy.nextRow();
    }
    // A closing entry, so that the last row's cells also end at m_rowStarts[row + 1].
    m_rowStarts.push_back(m_cells.size());
}

// Runs before any widget is resized, so the current sizes read here are those from before the run.
// m_available has to be set by then.
HtmlTableGrid::Cell HtmlTableGrid::recordCell(UIWidget& cell, size_t column, uint32_t columnSpan, uint32_t rowSpan) const
{
    // A cell's rect is its border box, as a pixel box's is: its pixel width
    // already holds its padding, and a cell sized by the table is at least
    // its padding wide.
    const int64_t padding = htmltable::horizontalPadding(cell);
    const int64_t margins = htmltable::horizontalMargins(cell);
    const CssLength& width = cell.getCssWidth();
    int64_t widthNeed = 0;
    bool fixed = true;
    if (width.unit == CssLength::Pixels) {
        // Margins are part of the need because sizeCellWidth() takes them off the column's width
        // again.
        widthNeed = width.value + margins;
    } else if (width.unit == CssLength::Percent && m_available > 0) {
        // With 400 available, 25 percent needs 100 plus the margins. With nothing available, the
        // cell falls through to its current width and does not count as fixed.
        widthNeed = htmltable::percentOf(m_available, width.value) + margins;
    } else {
        widthNeed = std::max<int64_t>(std::max(0, htmltable::widthOf(cell)), padding) + margins;
        fixed = false;
    }

    const int64_t verticalPadding = htmltable::verticalPadding(cell);
    const CssLength& height = cell.getCssHeight();
    int64_t heightNeed = 0;
    if (height.unit == CssLength::Pixels) {
        // A pixel height already holds the padding, while the content height below is measured
        // without it and has it added.
        heightNeed = std::max(0, height.value);
    } else {
        // Without a content height the cell needs its current height, or its padding if that is
        // more.
        const std::optional<int64_t> content = htmltable::isContentSized(height.unit) ? contentHeight(cell) : std::nullopt;
        heightNeed = content ? std::max<int64_t>(0, *content) + verticalPadding
                             : std::max<int64_t>(std::max(0, htmltable::heightOf(cell)), verticalPadding);
    }

    return {&cell, column, columnSpan, rowSpan, htmltable::clampToInt32(widthNeed), fixed, htmltable::clampToInt32(heightNeed)};
}

// Breaks the inline children into lines and adds up the tallest of each. With an inner width of
// 100, children of 60x10, 30x20 and 40x12 give a line of 20 and a line of 12, 32 in all.
std::optional<int64_t> HtmlTableGrid::contentHeight(const UIWidget& cell)
{
    if (cell.getChildren().empty())
        return std::nullopt;
    const int64_t innerWidth = std::max<int64_t>(0, htmltable::widthOf(cell) - htmltable::horizontalPadding(cell));
    int64_t total = 0;
    int64_t lineHeight = 0;
    int64_t lineWidth = 0;
    bool counted = false;
    const auto endLine = [&] {
        total += lineHeight;
        lineHeight = 0;
        lineWidth = 0;
    };
    for (const UIWidgetPtr& child : cell.getChildren()) {
        // Skipped children leave `counted` unset, so a cell holding nothing else reports no height
        // rather than 0.
        if (!child->isHtmlFlow() || child->getCssFloat() != 0 || child->getPositionType() == 1)
            continue;
        counted = true;
        const int64_t outerHeight = htmltable::heightOf(*child) + htmltable::verticalMargins(*child);
        // A block-level child ends the line of the cell's content.
        if (HtmlCssSize::isBlockLevel(child->getDisplay())) {
            // The line ends even for a block without height, while a negative outer height is kept
            // from lowering the total.
            endLine();
            if (outerHeight > 0)
                total += outerHeight;
            continue;
        }
        const int64_t outerWidth = htmltable::widthOf(*child) + htmltable::horizontalMargins(*child);
        // The lineWidth test keeps a child wider than the cell from breaking before an empty line.
        // With an inner width of 0 there is nothing to break at, and inline children share one
        // line.
        if (lineWidth > 0 && innerWidth > 0 && lineWidth + outerWidth > innerWidth)
            endLine();
        lineWidth += outerWidth;
        lineHeight = std::max(lineHeight, outerHeight);
    }
    if (!counted)
        return std::nullopt;
    // The last line is still open here and not yet in the total.
    return total + lineHeight;
}

// Each column takes the largest share that a cell asks of it: a 50 wide cell and a 90 wide cell
// spanning 3 columns make their shared column 50, the other two at least 30.
void HtmlTableGrid::measureColumns()
{
    m_columnWidths.assign(m_columnCount, 0);
    m_fixedColumns.assign(m_columnCount, 0);
    for (const Cell& cell : m_cells) {
        const size_t span = std::min<size_t>(cell.columnSpan, m_columnCount - cell.column);
        const int32_t perColumn =
            span == 1 ? cell.widthNeed : htmltable::clampToInt32(divideRoundingUp(cell.widthNeed, static_cast<int64_t>(span)));
        int32_t* widths = m_columnWidths.data() + cell.column;
        for (size_t column = 0; column < span; ++column)
            widths[column] = std::max(widths[column], perColumn);
        // One fixed cell marks its columns as fixed, even where another cell sets their width.
        if (cell.fixed)
            std::fill_n(m_fixedColumns.data() + cell.column, span, uint8_t{1});
    }
    m_totals = {std::accumulate(m_columnWidths.begin(), m_columnWidths.end(), int64_t{0}), 0,
        static_cast<size_t>(std::count(m_fixedColumns.begin(), m_fixedColumns.end(), uint8_t{1}))};
    if (m_totals.fixedCount == 0)
        return;
    for (size_t column = 0; column < m_columnCount; ++column)
        m_totals.fixed += m_fixedColumns[column] ? m_columnWidths[column] : 0;
}

// Gives the spare width to the columns that are not fixed, or to all when all are fixed. Three
// columns of 50, the first fixed, with 171 available: 21 spare over 2 receivers is 10 each and 1
// left, giving 50, 61 and 60.
void HtmlTableGrid::fillAvailableWidth()
{
    if (m_available <= 0 || m_available <= m_totals.all)
        return;
    const bool everyColumnFixed = m_totals.fixedCount == m_columnCount;
    // Cannot be 0: the grid has a column, and the unfixed ones are counted only when there is at
    // least one.
    const auto receivers = static_cast<int64_t>(everyColumnFixed ? m_columnCount : m_columnCount - m_totals.fixedCount);
    const int64_t extra = m_available - m_totals.all;
    // The widths stay below the available width: no sum leaves 32 bits.
    const auto share = static_cast<int32_t>(extra / receivers);
    int64_t remainder = extra % receivers;
    const bool everyColumnReceives = everyColumnFixed || m_totals.fixedCount == 0;
    for (size_t column = 0; column < m_columnCount; ++column) {
        if (everyColumnReceives || !m_fixedColumns[column])
            m_columnWidths[column] += share;
    }
    // The remainder is smaller than the number of receivers, so one pass uses it up.
    for (size_t column = 0; column < m_columnCount && remainder > 0; ++column) {
        if (everyColumnReceives || !m_fixedColumns[column]) {
            ++m_columnWidths[column];
            --remainder;
        }
    }
    // The widths now add up to exactly this. The fixed sum changes only when the fixed columns
    // were the receivers.
    m_totals.all = m_available;
    if (everyColumnFixed)
        m_totals.fixed = m_available;
}

// The width the columns may take: a percentage table's own inner width, or for a content-sized
// table the parent's inner width less the table's margins and padding. The result can be negative,
// which fitParent() treats as no limit.
std::optional<int64_t> HtmlTableGrid::parentLimit() const
{
    const CssLength::Unit unit = m_table.getCssWidth().unit;
    const bool percent = unit == CssLength::Percent && m_available > 0;
    const UIWidgetPtr& parent = m_table.getParent();
    if (!(htmltable::isContentSized(unit) || percent) || !parent)
        return std::nullopt;
    if (percent)
        return m_available;
    int64_t limit = std::max<int64_t>(0, htmltable::widthOf(*parent) - htmltable::horizontalPadding(*parent));
    // Negative margins are ignored, so they never widen the limit.
    limit -= std::max(0, m_table.getMarginLeft());
    limit -= std::max(0, m_table.getMarginRight());
    return limit - htmltable::horizontalPadding(m_table);
}

bool HtmlTableGrid::fitParent()
{
    const std::optional<int64_t> limit = parentLimit();
    if (!limit || *limit <= 0 || *limit >= m_totals.all)
        return false;
    // Fixed columns keep their width while they leave room for the rest: with 400 in all, 100 of
    // it fixed, and a limit of 300, the other 300 are scaled to 200. The sum passed on is above 0,
    // because fixed < limit < all.
    if (m_totals.fixed < *limit && m_totals.fixed != m_totals.all) {
        m_totals.all = m_totals.fixed + scaleColumns(false, *limit - m_totals.fixed, m_totals.all - m_totals.fixed);
        return false;
    }
    m_totals.all = scaleColumns(true, *limit, m_totals.all);
    // m_totals.fixed still holds the sum from before the scaling; here it only tells whether there
    // were fixed columns.
    return m_totals.fixed > 0;
}

// `sum` has to be the present total of the scaled columns and above 0, as it is the divisor.
// Widths 50, 100 and 50 scaled to 99 become 24, 49 and 24, and the 2 lost to rounding go to the
// first columns: 25, 50 and 24.
int64_t HtmlTableGrid::scaleColumns(bool fixedToo, int64_t limit, int64_t sum)
{
    const auto scaled = [&](size_t column) { return fixedToo || !m_fixedColumns[column]; };
    int64_t scaledSum = 0;
    for (size_t column = 0; column < m_columnCount; ++column) {
        if (!scaled(column))
            continue;
        // The minimum of 1 keeps a column from vanishing but can lift the sum above the limit,
        // which is why the real sum is returned.
        const int64_t width = std::max<int64_t>(1, int64_t{m_columnWidths[column]} * limit / sum);
        m_columnWidths[column] = htmltable::clampToInt32(width);
        scaledSum += m_columnWidths[column];
    }
    for (size_t column = 0; column < m_columnCount && scaledSum < limit; ++column) {
        if (!scaled(column))
            continue;
        m_columnWidths[column] = htmltable::clampToInt32(int64_t{m_columnWidths[column]} + 1);
        ++scaledSum;
    }
    return scaledSum;
}

void HtmlTableGrid::sizeRowsAndCells(int32_t tableWidth, bool narrowFixed)
{
    // A row's height is complete once its own cells are shared out: cells
    // reach down, never up. So each row's cells and the row itself take
    // their heights as soon as its cells have their widths.
    m_rowHeights.assign(m_rows.size(), 0);
    m_groupHeights.assign(m_groups.size(), 0);
    for (size_t row = 0; row < m_rows.size(); ++row) {
        UIWidget& rowWidget = *m_rows[row];
        if (htmltable::isTableSized(rowWidget.getCssWidth().unit) && tableWidth > 0)
            htmltable::resizeWidth(rowWidget, tableWidth);
        for (size_t index = m_rowStarts[row]; index < m_rowStarts[row + 1]; ++index)
            sizeCellWidth(m_cells[index], narrowFixed, row);
        sizeCellHeights(row);
        sizeRowHeight(row);
    }
}

// Also shares the cell's height need over its rows, so it has to run for all cells of a row before
// the row's height is used. A need of 50 over 3 rows asks for 17 of each.
void HtmlTableGrid::sizeCellWidth(const Cell& cell, bool narrowFixed, size_t row)
{
    UIWidget& widget = *cell.widget;
    const int64_t columns = columnsWidth(cell.column, cell.columnSpan);
    const int64_t box = std::max<int64_t>(0, columns - htmltable::horizontalMargins(widget));
    const CssLength::Unit unit = widget.getCssWidth().unit;
    if (htmltable::isTableSized(unit)) {
        // Tests the columns and not the box, so a cell whose margins use up its columns is still
        // resized, to 0.
        if (columns > 0)
            htmltable::resizeWidth(widget, box);
    } else if (unit == CssLength::Pixels && narrowFixed && columns > 0 && box < htmltable::widthOf(widget)) {
        // Narrowed to its scaled column; its CSS width stays as set.
        widget.setPixelWidth(htmltable::clampToInt32(box));
    }
    const int32_t perRow = cell.rowSpan == 1 ? cell.heightNeed : htmltable::clampToInt32(divideRoundingUp(cell.heightNeed, cell.rowSpan));
    for (size_t spanned = row; spanned < row + cell.rowSpan; ++spanned)
        m_rowHeights[spanned] = std::max(m_rowHeights[spanned], perRow);
}

void HtmlTableGrid::sizeCellHeights(size_t row)
{
    // A cell spanning rows takes its first row's height.
    const int32_t rowHeight = m_rowHeights[row];
    // No cell asked for any height, so the cells keep what they have.
    if (rowHeight <= 0)
        return;
    for (size_t index = m_rowStarts[row]; index < m_rowStarts[row + 1]; ++index) {
        UIWidget& widget = *m_cells[index].widget;
        if (htmltable::isContentSized(widget.getCssHeight().unit))
            htmltable::resizeHeight(widget, rowHeight);
    }
}

void HtmlTableGrid::sizeRowHeight(size_t row)
{
    UIWidget& widget = *m_rows[row];
    int64_t height = m_rowHeights[row];
    if (htmltable::isContentSized(widget.getCssHeight().unit) && height > 0)
        htmltable::resizeHeight(widget, height);
    // A row without a height from its cells counts in its group with the height it already has.
    if (height < 1)
        height = std::max(0, htmltable::heightOf(widget));
    // Rows directly under the table have no group; sizeTableHeight() meets them as the table's
    // children.
    if (m_groupOfRow[row] >= 0)
        m_groupHeights[static_cast<size_t>(m_groupOfRow[row])] += height + htmltable::verticalMargins(widget);
}

// Has to follow the loop over all rows, since a group's height is complete only after its last
// row.
void HtmlTableGrid::sizeGroups(int32_t tableWidth)
{
    for (size_t group = 0; group < m_groups.size(); ++group) {
        UIWidget& widget = *m_groups[group];
        if (htmltable::isTableSized(widget.getCssWidth().unit) && tableWidth > 0)
            htmltable::resizeWidth(widget, tableWidth);
        if (htmltable::isContentSized(widget.getCssHeight().unit) && m_groupHeights[group] > 0)
            htmltable::resizeHeight(widget, m_groupHeights[group]);
    }
}

void HtmlTableGrid::sizeCaptions(int32_t tableWidth)
{
    if (tableWidth <= 0)
        return;
    for (UIWidget* caption : m_captions) {
        if (htmltable::isTableSized(caption->getCssWidth().unit))
            htmltable::resizeWidth(*caption, tableWidth);
    }
}

void HtmlTableGrid::sizeTableHeight()
{
    int64_t height = 0;
    // Only direct children are added, as a row's height is already part of its group's.
    for (const UIWidgetPtr& child : m_table.getChildren()) {
        const DisplayType display = child->getDisplay();
        if (display == DisplayTable || htmltable::isTablePart(display))
            height += std::max(0, htmltable::heightOf(*child)) + htmltable::verticalMargins(*child);
    }
    if (htmltable::isContentSized(m_table.getCssHeight().unit) && height > 0)
        htmltable::resizeHeight(m_table, height);
}

// Both ends are cut to the grid, so a range beyond it adds nothing. With widths 30, 40 and 50, two
// columns from column 1 give 90, and so do five.
int64_t HtmlTableGrid::columnsWidth(size_t first, size_t count) const
{
    const size_t end = std::min(m_columnCount, first + count);
    return std::accumulate(m_columnWidths.begin() + static_cast<ptrdiff_t>(std::min(first, end)),
        m_columnWidths.begin() + static_cast<ptrdiff_t>(end), int64_t{0});
}
