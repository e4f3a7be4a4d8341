#pragma once

// Which columns the cells of earlier rows still cover while the rows of a
// table are placed one after the other. Only the spans still open are kept,
// merged into runs of covered columns, so that finding a free place costs in
// the runs passed over and moving to the next row in the spans that close,
// never in rows × columns: a fragment whose cells each span a thousand rows
// and columns stays cheap.

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

class HtmlTableOccupancy
{
public:
    explicit HtmlTableOccupancy(size_t rowCount) : m_closing(rowCount) {}

    // The first column from `column` on where `span` columns are free in the
    // current row: past the covered columns at `column`, then, while the
    // span would reach a covered column, past that one and the covered
    // columns after it.
    size_t findFree(size_t column, size_t span) const;
    // Covers the columns from the current row for `rows` rows (cut to the
    // rows left); the columns must be free.
    void cover(size_t column, size_t span, size_t rows);
    // Ends the current row: the spans that cover no later row close.
    void nextRow();

private:
    void uncover(size_t first, size_t end);

    // The runs of covered columns, first column to end, apart from each
    // other by at least one free column.
    std::map<size_t, size_t> m_runs;
    // Per row, the spans (first column, end) that close after it.
    std::vector<std::vector<std::pair<size_t, size_t>>> m_closing;
    size_t m_row = 0;
};
