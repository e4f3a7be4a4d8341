#include "htmltableoccupancy.h"

#include <algorithm>
#include <iterator>

size_t HtmlTableOccupancy::findFree(size_t column, size_t span) const
{
    auto next = m_open.upper_bound(column);
    // A column inside an open span moves past it first.
    if (next != m_open.begin()) {
        const auto previous = std::prev(next);
        column = std::max(column, previous->second.end);
    }
    for (;;) {
        while (next != m_open.end() && next->first <= column) {
            column = std::max(column, next->second.end);
            ++next;
        }
        if (next == m_open.end() || next->first - column >= span)
            return column;
        column = next->second.end;
        ++next;
    }
}

void HtmlTableOccupancy::cover(size_t column, size_t span, size_t rows)
{
    // A span of one row is over with this row: later rows never see it.
    const size_t rowsLeft = m_closing.size() - std::min(m_row, m_closing.size());
    rows = std::min(rows, rowsLeft);
    if (rows <= 1 || span == 0)
        return;
    m_open[column] = {column + span};
    m_closing[m_row + rows - 1].push_back(column);
}

void HtmlTableOccupancy::nextRow()
{
    if (m_row >= m_closing.size())
        return;
    for (const size_t column : m_closing[m_row])
        m_open.erase(column);
    m_closing[m_row].clear();
    ++m_row;
}
