/*
 * Finds the table responsible for a widget, itself or the nearest one above it, and runs the
 * stages on it.
 */
#include "htmltablelayout.h"

#include "htmltablebox.h"
#include "htmltablecolumns.h"
#include "htmltablegrid.h"

#include <framework/ui/widget/uiwidget.h>

void HtmlTableLayout::layout(UIWidget& widget)
{
    const DisplayType display = widget.getDisplay();
    if (display == DisplayTable) {
        HtmlTableGrid grid(widget);
        grid.layout();
        // Comes second because it takes the grid that was just laid out.
        HtmlTableColumns(widget, grid).layout();
        return;
    }
    if (!htmltable::isTablePart(display))
        return;
    for (UIWidget* ancestor = widget.getParent().get(); ancestor; ancestor = ancestor->getParent().get()) {
        if (ancestor->getDisplay() == DisplayTable) {
            HtmlTableGrid(*ancestor).layout();
            return;
        }
    }
}
