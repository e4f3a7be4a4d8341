#pragma once

// Which columns the cells of earlier rows still cover while the rows of a
// table are placed one after the other. Only the spans still open are kept,
// each as one run of columns, so that finding a free place and moving to the
// next row cost in the open spans passed over, never in rows × columns: a
// fragment whose cells each span a thousand rows and columns stays cheap.

#include <cstddef>
#include <cstdint>
#include <map>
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
    struct OpenSpan
    {
        size_t end;
    };

    // By first column; the open spans never overlap.
    std::map<size_t, OpenSpan> m_open;
    // Per row, the first columns of the spans that close after it.
    std::vector<std::vector<size_t>> m_closing;
    size_t m_row = 0;
};
