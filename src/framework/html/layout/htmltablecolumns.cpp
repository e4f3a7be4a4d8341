/*
 * Turns what the cells ask for into one width per column and sets the cells' widths from those.
 * layout() gathers pixel, percentage and content needs, then hands out the available width in that
 * order; `m_rest` carries what is left from step to step and may go below zero. In `m_result` a 0
 * marks a column still waiting for a width, so the steps must run in this order. Columns left
 * waiting share the rest, and an excess is scaled down before the cells are resized.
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
    // Later steps divide by the column count and by widths that add up to more than `m_available`,
    // so both must be positive. On this exit the cells keep the widths they have.
    if (m_available <= 0 || columns == 0)
        return;
    // Needs are raised and not cleared, so a second run on the same object would start from the
    // needs of the first.
    measureCells();
    if (m_fixed.empty() && m_percent.empty() && m_content.empty()) {
        applyEvenShares();
        return;
    }
    m_result.assign(columns, 0);
    m_rest = m_available;
    takeFixedAndPercent();
    takeContentWidths();
    shareTheRest();
    scaleDown();
    apply();
}

void HtmlTableColumns::measureCells()
{
    // Each kind of need is kept only once a cell has it: a table of a million
    // columns seldom needs them all.
    const size_t columns = m_grid.columnCount();
    const auto raise = [columns](std::vector<int32_t>& needs, int32_t none, const HtmlTableGrid::Cell& cell, int64_t need) {
        if (needs.empty())
            needs.assign(columns, none);
        // Rounds up so that the spanned columns together hold the whole need: 100 over 3 columns
        // gives (100 + 2) / 3 = 34 each. The span must be at least 1.
        const int32_t perColumn = htmltable::clampToInt32((need + cell.columnSpan - 1) / cell.columnSpan);
        // The largest need of a column wins, whatever the order of the cells.
        for (size_t column = cell.column; column < cell.column + cell.columnSpan; ++column)
            needs[column] = std::max(needs[column], perColumn);
    };
    for (const HtmlTableGrid::Cell& cell : m_grid.cells()) {
        const UIWidget& widget = *cell.widget;
        const CssLength& width = widget.getCssWidth();
        const int64_t margins = htmltable::horizontalMargins(widget);
        // The units are exclusive: a cell with a positive pixel or percentage width does not have
        // its content measured. A width of zero or less falls through to the content.
        if (width.unit == CssLength::Pixels && width.value > 0) {
            // The pixel width holds the padding.
            raise(m_fixed, -1, cell, width.value + margins);
        } else if (width.unit == CssLength::Percent && width.value > 0) {
            // A spanning cell splits its percentage too: 50 over two columns asks 25 of each.
            raise(m_percent, 0, cell, width.value);
        } else {
            int32_t content = 0;
            for (const UIWidgetPtr& child : widget.getChildren())
                content = std::max(content, fixedContentWidth(child.get(), 0));
            if (content > 0)
                raise(m_content, 0, cell, content + htmltable::horizontalPadding(widget) + margins);
        }
    }
}

void HtmlTableColumns::takeFixedAndPercent()
{
    for (size_t column = 0; column < m_fixed.size(); ++column) {
        // -1 means that no cell gave the column a pixel width.
        if (m_fixed[column] >= 0) {
            m_result[column] = m_fixed[column];
            m_rest -= m_fixed[column];
        }
    }
    for (size_t column = 0; column < m_percent.size(); ++column) {
        // A pixel width beats a percentage on the same column. Percentages are taken of the whole
        // available width, not of the rest, and are cut to whole pixels: 33 percent of 200 gives
        // 66.
        if (m_percent[column] > 0 && m_result[column] == 0) {
            m_result[column] = htmltable::clampToInt32(std::max<int64_t>(0, int64_t{m_percent[column]} * m_available / 100));
            m_rest -= m_result[column];
        }
    }
}

void HtmlTableColumns::takeContentWidths()
{
    // Round after round, the columns still without a width whose content
    // exceeds an even share of the rest take their content width. Those of
    // a round are the widest left, so sorting them once makes each round a
    // step along the sorted list; a column without content never takes.
    if (m_content.empty())
        return;
    int64_t waiting = 0;
    std::vector<size_t> candidates;
    for (size_t column = 0; column < m_result.size(); ++column) {
        if (m_result[column] != 0)
            continue;
        ++waiting;
        if (m_content[column] > 0)
            candidates.push_back(column);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [this](size_t a, size_t b) { return m_content[a] > m_content[b]; });
    for (size_t taken = 0; taken < candidates.size();) {
        // `waiting` counts at least the candidates not yet taken, so it is not zero here. With 300
        // left and contents of 180, 50 and 40, the share is 100 and the first column takes 180;
        // then 120 / 2 = 60 exceeds both others, which stay for the even share.
        const int64_t share = std::max<int64_t>(0, m_rest / waiting);
        size_t next = taken;
        for (; next < candidates.size() && m_content[candidates[next]] > share; ++next) {
            m_result[candidates[next]] = m_content[candidates[next]];
            m_rest -= m_content[candidates[next]];
        }
        // Nobody exceeded the share, so the share would not change and another round would loop
        // forever.
        if (next == taken)
            break;
        waiting -= static_cast<int64_t>(next - taken);
        taken = next;
    }
}

void HtmlTableColumns::shareTheRest()
{
    const auto waiting = static_cast<int64_t>(std::count(m_result.begin(), m_result.end(), 0));
    if (waiting == 0)
        return;
    // When the rest is used up the share is 0 and the waiting columns stay at 0. The remainder
    // goes out a pixel at a time from the left: 100 over three columns gives 34, 33 and 33.
    const int32_t share = htmltable::clampToInt32(std::max<int64_t>(0, m_rest / waiting));
    int64_t remainder = m_rest > 0 ? m_rest % waiting : 0;
    for (int32_t& result : m_result) {
        if (result != 0)
            continue;
        result = share + (remainder > 0 ? 1 : 0);
        --remainder;
    }
}

void HtmlTableColumns::scaleDown()
{
    const int64_t sum = std::accumulate(m_result.begin(), m_result.end(), int64_t{0});
    if (m_available >= sum)
        return;
    const double ratio = static_cast<double>(m_available) / static_cast<double>(sum);
    // No column drops below one pixel, so this can also lift a column that was at 0.
    for (int32_t& result : m_result)
        result = std::max(1, static_cast<int32_t>(std::floor(static_cast<double>(result) * ratio)));
    // Rounding down loses pixels: 75, 75 and 50 scaled to 100 give 37, 37 and 25, and the missing
    // one goes to the first column. The minimum can instead add some: 38, 1 and 1 scaled to 10
    // give 9, 1 and 1, and the wide column gives one back.
    int64_t missing = m_available - std::accumulate(m_result.begin(), m_result.end(), int64_t{0});
    for (auto it = m_result.begin(); it != m_result.end() && missing > 0; ++it, --missing)
        ++*it;
    for (auto it = m_result.begin(); it != m_result.end() && missing < 0; ++it) {
        if (*it > 1) {
            --*it;
            ++missing;
        }
    }
}

void HtmlTableColumns::applyEvenShares()
{
    // Without needs every column takes an even share, the first ones a
    // pixel more: what the other steps give, without a width per column.
    const auto columns = static_cast<int64_t>(m_grid.columnCount());
    const int64_t share = m_available / columns;
    const int64_t withPixelMore = m_available % columns;
    for (const HtmlTableGrid::Cell& cell : m_grid.cells()) {
        const auto first = static_cast<int64_t>(cell.column);
        const int64_t span = cell.columnSpan;
        // Counts how many of the first `withPixelMore` columns the cell covers. With 100 over
        // three columns the share is 33 with one pixel over: a cell on the first two gets 66 + 1 =
        // 67, a cell on the third gets 33.
        const int64_t pixelsMore = std::clamp<int64_t>(withPixelMore - first, 0, span);
        const int64_t width = span * share + pixelsMore - htmltable::horizontalMargins(*cell.widget);
        cell.widget->setPixelWidth(htmltable::clampToInt32(std::max<int64_t>(0, width)));
    }
}

void HtmlTableColumns::apply()
{
    for (const HtmlTableGrid::Cell& cell : m_grid.cells()) {
        const auto first = m_result.begin() + static_cast<ptrdiff_t>(cell.column);
        // The margins were part of the need, so they come off again here: columns of 60 and 40
        // give a cell with margins of 3 on each side 94 pixels.
        const int64_t width = std::accumulate(first, first + cell.columnSpan, int64_t{0}) - htmltable::horizontalMargins(*cell.widget);
        cell.widget->setPixelWidth(htmltable::clampToInt32(std::max<int64_t>(0, width)));
    }
}

int32_t HtmlTableColumns::fixedContentWidth(const UIWidget* widget, int depth)
{
    if (!widget || depth > kMaxContentDepth || !widget->isVisible())
        return 0;
    // Negative margins count as 0 here, while the cell's own margins are summed with their sign.
    const int64_t margins = int64_t{std::max(0, widget->getMarginLeft())} + std::max(0, widget->getMarginRight());
    const CssLength& width = widget->getCssWidth();
    // A pixel width ends the search: the children cannot change it, and padding is not added
    // because the width already holds it.
    if (width.unit == CssLength::Pixels)
        return htmltable::clampToInt32(margins + std::max(0, width.value));
    if (widget->getChildren().empty())
        return 0;
    int32_t widest = 0;
    for (const UIWidgetPtr& child : widget->getChildren())
        widest = std::max(widest, fixedContentWidth(child.get(), depth + 1));
    // Padding and margins count only around content that fixes a width. A box with a child of 80
    // pixels, padding of 5 and margins of 2 on each side needs 80 + 10 + 4 = 94; without such a
    // child it needs 0.
    return widest > 0 ? htmltable::clampToInt32(widest + htmltable::horizontalPadding(*widget) + margins) : 0;
}
