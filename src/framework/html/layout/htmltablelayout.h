#pragma once

// The layout of an HTML table, which the box layout runs for a widget of a
// table display: for the table itself the grid stage (HtmlTableGrid: cells
// in a grid with their spans, columns, rows, groups and captions), then the
// column stage (HtmlTableColumns: one width per column of that grid); for one of
// its parts (a row group, row, cell, column or caption) the grid stage of the
// nearest table around it. Any other widget is left alone.

#include <framework/ui/declarations.h>

class HtmlTableLayout
{
public:
    static void layout(UIWidget& widget);
};
