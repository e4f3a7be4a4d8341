/*
 * Works out one width per table column and gives each cell the sum of the columns it spans. Cells
 * are first measured into three needs per column: pixels, percentage and content. The passes in
 * layout() then run in a fixed order, each filling columns whose result is still 0 and lowering
 * m_rest by what it took, until the last columns share what remains. If the sum exceeds the table,
 * all columns are scaled down before the cells get their widths.
 */
#include "htmltablecolumns.h"

#include "htmltablebox.h"

#include <framework/ui/widget/uiwidget.h>

#include <algorithm>
#include <cmath>
#include <numeric>

void HtmlTableColumns::layout()
{
    m_available = htmltable::widthOf(m_table) - htmltable::horizontalPadding(m_table);
    const size_t columns = m_grid.columnCount();
    // Without room or columns the cells keep the widths they have.
    if (m_available <= 0 || columns == 0)
        return;
    // The marker for no pixel width is -1, while 0 marks no percentage, no content and no result
    // yet.
    m_fixed.assign(columns, -1);
    m_percent.assign(columns, 0);
    m_content.assign(columns, 0);
    m_result.assign(columns, 0);
    measureCells();
    m_rest = m_available;
    takeFixedAndPercent();
    takeContentWidths();
    shareTheRest();
    scaleDown();
    apply();
}

void HtmlTableColumns::measureCells()
{
    const auto raise = [](std::vector<int64_t>& needs, const HtmlTableGrid::Cell& cell, int64_t need) {
        // Rounded up, so the spanned columns together are never narrower than the need: 100 over 3
        // columns asks 34 of each. A column keeps the largest need of its cells.
        const int64_t perColumn = (need + cell.columnSpan - 1) / cell.columnSpan;
        for (size_t column = cell.column; column < cell.column + cell.columnSpan; ++column)
            needs[column] = std::max(needs[column], perColumn);
    };
    for (const HtmlTableGrid::Cell& cell : m_grid.cells()) {
        const UIWidget& widget = *cell.widget;
        const CssLength& width = widget.getCssWidth();
        const int64_t margins = htmltable::horizontalMargins(widget);
        if (width.unit == CssLength::Pixels && width.value > 0) {
            // The pixel width holds the padding.
            raise(m_fixed, cell, width.value + margins);
        } else if (width.unit == CssLength::Percent && width.value > 0) {
            // Margins stay out here, as the value is a percentage: 50 over two columns gives 25
            // each.
            raise(m_percent, cell, width.value);
        } else {
            // Content is measured only for a cell with no positive pixel or percent width of its
            // own.
            int32_t content = 0;
            for (const UIWidgetPtr& child : widget.getChildren())
                content = std::max(content, fixedContentWidth(child.get(), 0));
            if (content > 0)
                raise(m_content, cell, content + htmltable::horizontalPadding(widget) + margins);
        }
    }
}

void HtmlTableColumns::takeFixedAndPercent()
{
    for (size_t position = 0; position < m_result.size(); ++position) {
        if (m_fixed[position] >= 0) {
            m_result[position] = m_fixed[position];
            m_rest -= m_fixed[position];
        }
    }
    // Pixels win over a percentage in the same column. The percentage is of the whole inner width,
    // not of the rest: 25 of 400 gives 100. One that rounds down to 0 leaves the column open for
    // the later passes.
    for (size_t position = 0; position < m_result.size(); ++position) {
        if (m_percent[position] > 0 && m_result[position] == 0) {
            m_result[position] = std::max<int64_t>(0, m_percent[position] * m_available / 100);
            m_rest -= m_result[position];
        }
    }
}

void HtmlTableColumns::takeContentWidths()
{
    // Round after round, the positions still without a width whose content
    // exceeds an even share of the rest take their content width. Those of
    // a round are the widest left, so sorting them once makes each round a
    // step along the sorted list.
    std::vector<size_t> open;
    for (size_t position = 0; position < m_result.size(); ++position) {
        if (m_result[position] == 0)
            open.push_back(position);
    }
    // With 300 left and contents of 200, 60 and 0, the share is 100 and the first takes 200. The
    // share of the remaining 100 is then 50, so the second takes 60. The third does not exceed its
    // share of 40, which ends the rounds.
    std::stable_sort(open.begin(), open.end(), [this](size_t a, size_t b) { return m_content[a] > m_content[b]; });
    size_t taken = 0;
    while (taken < open.size()) {
        const auto waiting = static_cast<int64_t>(open.size() - taken);
        // The rest is negative once earlier columns took more than the table has; the share then
        // stops at 0.
        const int64_t share = std::max<int64_t>(0, m_rest / waiting);
        size_t next = taken;
        for (; next < open.size() && m_content[open[next]] > share; ++next) {
            m_result[open[next]] = m_content[open[next]];
            m_rest -= m_content[open[next]];
        }
        if (next == taken)
            break;
        taken = next;
    }
}

void HtmlTableColumns::shareTheRest()
{
    const auto waiting = static_cast<int64_t>(std::count(m_result.begin(), m_result.end(), 0));
    if (waiting == 0)
        return;
    const int64_t share = std::max<int64_t>(0, m_rest / waiting);
    // The odd pixels go to the leftmost open columns: 100 over three gives 34, 33 and 33.
    int64_t remainder = m_rest > 0 ? m_rest % waiting : 0;
    for (int64_t& result : m_result) {
        if (result != 0)
            continue;
        result = share;
        if (remainder > 0) {
            ++result;
            --remainder;
        }
    }
}

void HtmlTableColumns::scaleDown()
{
    const int64_t sum = std::accumulate(m_result.begin(), m_result.end(), int64_t{0});
    if (m_available >= sum)
        return;
    const double ratio = static_cast<double>(m_available) / static_cast<double>(sum);
    // Widths of 75, 75 and 50 in 100 become 37, 37 and 25; the missing pixel goes to the first,
    // giving 38. No column falls below 1, which can push the sum over the table again.
    for (int64_t& result : m_result)
        result = std::max<int64_t>(1, static_cast<int64_t>(std::floor(static_cast<double>(result) * ratio)));
    int64_t missing = m_available - std::accumulate(m_result.begin(), m_result.end(), int64_t{0});
    for (auto it = m_result.begin(); it != m_result.end() && missing > 0; ++it, --missing)
        ++*it;
    // One pass takes a pixel from each column wider than 1 until the excess is gone; columns of 1
    // are left alone.
    for (auto it = m_result.begin(); it != m_result.end() && missing < 0; ++it) {
        if (*it > 1) {
            --*it;
            ++missing;
        }
    }
}

void HtmlTableColumns::apply()
{
    for (const HtmlTableGrid::Cell& cell : m_grid.cells()) {
        const auto first = m_result.begin() + static_cast<ptrdiff_t>(cell.column);
        // The margins were part of the need, so they come off again: columns of 34 and 33 with
        // margins of 4 leave the cell 63.
        const int64_t width = std::accumulate(first, first + cell.columnSpan, int64_t{0}) - htmltable::horizontalMargins(*cell.widget);
        cell.widget->setPixelWidth(htmltable::clampToInt32(std::max<int64_t>(0, width)));
    }
}

int32_t HtmlTableColumns::fixedContentWidth(const UIWidget* widget, int depth)
{
    if (!widget || depth > kMaxContentDepth || !widget->isVisible())
        return 0;
    // A negative margin counts as 0, so it cannot shrink the content.
    const int64_t margins = int64_t{std::max(0, widget->getMarginLeft())} + std::max(0, widget->getMarginRight());
    const CssLength& width = widget->getCssWidth();
    if (width.unit == CssLength::Pixels)
        return htmltable::clampToInt32(margins + std::max(0, width.value));
    if (widget->getChildren().empty())
        return 0;
    int32_t widest = 0;
    for (const UIWidgetPtr& child : widget->getChildren())
        widest = std::max(widest, fixedContentWidth(child.get(), depth + 1));
    // Padding and margins count only around content that fixes a width; alone they give 0.
    return widest > 0 ? htmltable::clampToInt32(widest + htmltable::horizontalPadding(*widget) + margins) : 0;
}
