/*
 * Places a parent's visible children into equal cells, filling each row before starting the next.
 * The setters store a value and call update(); internalUpdate() settles the column count first,
 * then the spacing, then the limit on placed children, as each depends on the one before. Flow
 * writes its counts back into the fields, and fit-children adjusts the parent's height through a
 * queued event.
 */
#include "uigridlayout.h"

#include <framework/ui/widget/uiwidget.h>

#include <framework/events/eventdispatcher.h>
#include <framework/resources/zbmlnode.h>

UIGridLayoutPtr UIGridLayout::create(const UIWidgetPtr& parentWidget)
{
    return std::make_shared<UIGridLayout>(parentWidget);
}

void UIGridLayout::applyStyle(const ZBMLNodePtr& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode->children()) {
        // Tags apply in node order, so a cell-width after a cell-size changes just the width,
        // while the reverse order overwrites it.
        const std::string_view tag = node->tag();
        if (tag == "cell-size")
            setCellSize(node->value<Size>());
        else if (tag == "cell-width")
            setCellWidth(node->value<int>());
        else if (tag == "cell-height")
            setCellHeight(node->value<int>());
        else if (tag == "cell-spacing")
            setCellSpacing(static_cast<uint8_t>(node->value<int>()));
        else if (tag == "num-columns")
            setNumColumns(static_cast<uint8_t>(node->value<int>()));
        else if (tag == "num-lines")
            setNumLines(static_cast<uint16_t>(node->value<int>()));
        else if (tag == "fit-children")
            setFitChildren(node->value<bool>());
        else if (tag == "auto-spacing")
            setAutoSpacing(node->value<bool>());
        else if (tag == "flow")
            setFlow(node->value<bool>());
    }
}

void UIGridLayout::setCellSize(const Size& size)
{
    m_cellSize = size;
    update();
}

void UIGridLayout::setCellWidth(int width)
{
    m_cellSize.width = width;
    update();
}

void UIGridLayout::setCellHeight(int height)
{
    m_cellSize.height = height;
    update();
}

void UIGridLayout::setCellSpacing(uint8_t spacing)
{
    m_cellSpacing = spacing;
    update();
}

void UIGridLayout::setNumColumns(uint8_t columns)
{
    m_numColumns = columns;
    update();
}

void UIGridLayout::setNumLines(uint16_t lines)
{
    m_numLines = lines;
    update();
}

void UIGridLayout::setAutoSpacing(bool autoSpacing)
{
    m_autoSpacing = autoSpacing;
    update();
}

void UIGridLayout::setFitChildren(bool fitChildren)
{
    m_fitChildren = fitChildren;
    update();
}

void UIGridLayout::setFlow(bool flow)
{
    m_flow = flow;
    update();
}

bool UIGridLayout::internalUpdate()
{
    const UIWidgetPtr parent = getParentWidget();
    if (!parent)
        return false;
    const Rect area = parent->getPaddingRect();
    const Point offset = parent->getVirtualOffset();
    const UIWidgetList children = parent->getChildren();
    const int cellWidth = m_cellSize.width;
    const int cellHeight = m_cellSize.height;

    int columns = m_numColumns > 0 ? m_numColumns : 1;
    if (m_flow && cellWidth > 0) {
        // n cells need n widths but only n - 1 gaps, hence the extra spacing on top: 100 pixels
        // with cells of 16 and spacing 2 give 102 / 18 = 5 columns. The test above keeps the
        // divisor from being zero.
        const int fitting = (area.x2 - area.x1 + 1 + m_cellSpacing) / (cellWidth + m_cellSpacing);
        if (fitting >= 1) {
            m_numColumns = static_cast<uint8_t>(fitting);
            // Rounded up, so a part-filled row counts: 11 children in 5 columns make 3 lines.
            // Hidden children are counted here too.
            m_numLines = static_cast<uint16_t>((children.size() + static_cast<size_t>(fitting) - 1) / static_cast<size_t>(fitting));
            columns = fitting;
        } else {
            columns = 1;
        }
    }
    int spacing = m_cellSpacing;
    // Spreads the leftover width over the gaps: 100 pixels with 5 cells of 16 leave 20, or 5 per
    // gap. A single column has no gap to divide by. The result also separates the rows.
    if (m_autoSpacing && columns > 1)
        spacing = (area.x2 - area.x1 + 1 - columns * cellWidth) / (columns - 1);

    // Zero lines means no limit. Otherwise 3 lines of 5 columns stop after 15 children, and later
    // ones keep the rects they had.
    const size_t limit = m_numLines > 0 ? static_cast<size_t>(m_numLines) * m_numColumns : SIZE_MAX;
    size_t placed = 0;
    int lastRow = -1;
    bool changed = false;
    for (const UIWidgetPtr& child : children) {
        if (!child->isExplicitlyVisible())
            continue;
        if (placed >= limit)
            break;
        // Counting placed children rather than list positions closes the gaps of hidden ones. With
        // 5 columns, the child after 7 placed ones gets row 1, column 2.
        const int row = static_cast<int>(placed) / columns;
        const int column = static_cast<int>(placed) % columns;
        const int x = area.x1 + column * (cellWidth + spacing);
        const int y = area.y1 + row * (cellHeight + spacing);
        const EdgeValues<int32_t>& margin = child->getMargin();
        // Margins shrink the child inside its cell and leave its neighbours alone. The - 1 is
        // there because the far corner belongs to the rect.
        const Rect cell(Point(x + margin.left, y + margin.top), Point(x + cellWidth - margin.right - 1, y + cellHeight - margin.bottom - 1));
        changed |= child->setRect(cell.translated(-offset));
        lastRow = row;
        ++placed;
    }

    if (m_fitChildren) {
        // Starts from the last row used, so no spacing trails it: two rows of 16 with spacing 2
        // need 34. With nothing placed, only the padding remains.
        const int rowsBottom = lastRow < 0 ? 0 : lastRow * (cellHeight + spacing) + cellHeight;
        const int needed = rowsBottom + parent->getPaddingTop() + parent->getPaddingBottom();
        if (needed != parent->getHeight()) {
            // Queued so the parent is not resized from inside this update; the height check above
            // stops it from repeating once the size fits.
            g_dispatcher.deferEvent([parent, needed] {
                Rect rect = parent->getRect();
                rect.y2 = rect.y1 + needed - 1;
                parent->setRect(rect);
            });
        }
    }
    return changed;
}
