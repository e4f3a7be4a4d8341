/*
 * Keeps the columns covered from above as a sorted map of separate runs: cover() merges a span
 * into them, findFree() steps over them, and nextRow() takes out the spans listed to close.
 */
#include "htmltableoccupancy.h"

#include <algorithm>
#include <iterator>

// With runs 0 to 2 and 3 to 5, ends excluded, a span of 2 from column 0 moves to 2, finds only one
// free column and lands on 5.
size_t HtmlTableOccupancy::findFree(size_t column, size_t span) const
{
    auto next = m_runs.upper_bound(column);
    if (next != m_runs.begin())
        column = std::max(column, std::prev(next)->second);
    // Every run ends at a free column.
    while (next != m_runs.end() && next->first - column < span) {
        column = next->second;
        ++next;
    }
    return column;
}

void HtmlTableOccupancy::cover(size_t column, size_t span, size_t rows)
{
    // A span of one row is over with this row: later rows never see it.
    const size_t rowsLeft = m_closing.size() - std::min(m_row, m_closing.size());
    rows = std::min(rows, rowsLeft);
    if (rows <= 1 || span == 0)
        return;
    const size_t end = column + span;
    m_closing[m_row + rows - 1].emplace_back(column, end);

    auto next = m_runs.lower_bound(column);
    size_t runEnd = end;
    if (next != m_runs.end() && next->first == end) {
        runEnd = next->second;
        next = m_runs.erase(next);
    }
    if (next != m_runs.begin()) {
        const auto previous = std::prev(next);
        if (previous->second == column) {
            previous->second = runEnd;
            return;
        }
    }
    m_runs.emplace_hint(next, column, runEnd);
}

// Taking 2 to 4 out of a run 0 to 6 leaves 0 to 2 and 4 to 6; the tail is added while `run` still
// holds the front.
void HtmlTableOccupancy::uncover(size_t first, size_t end)
{
    auto run = m_runs.upper_bound(first);
    if (run == m_runs.begin())
        return;
    --run;
    const size_t runFirst = run->first;
    const size_t runEnd = run->second;
    if (runEnd < end)
        return;
    if (runEnd > end)
        m_runs.emplace_hint(std::next(run), end, runEnd);
    if (runFirst < first)
        run->second = first;
    else
        m_runs.erase(run);
}

void HtmlTableOccupancy::nextRow()
{
    if (m_row >= m_closing.size())
        return;
    for (const auto& [first, end] : m_closing[m_row])
        uncover(first, end);
    m_closing[m_row].clear();
    ++m_row;
}
