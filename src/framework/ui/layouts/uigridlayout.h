/*
 * Holds the settings of a grid and the pass that places children by them. That pass may also write
 * the column and line counts when flow is on, so their getters can return what it chose rather
 * than what was set.
 */
#pragma once

// Cells of one size, row by row. With flow on, as many columns as fit the
// parent's width.

#include "uilayout.h"

#include <framework/core/size.h>

#include <cstdint>

class UIGridLayout : public UILayout
{
public:
    using UILayout::UILayout;

    static UIGridLayoutPtr create(const UIWidgetPtr& parentWidget);

    void applyStyle(const ZBMLNodePtr& styleNode) override;
    void setCellSize(const Size& size);
    void setCellWidth(int width);
    void setCellHeight(int height);
    void setCellSpacing(uint8_t spacing);
    void setNumColumns(uint8_t columns);
    void setNumLines(uint16_t lines);
    void setAutoSpacing(bool autoSpacing);
    void setFitChildren(bool fitChildren);
    void setFlow(bool flow);
    const Size& getCellSize() const { return m_cellSize; }
    uint8_t getCellSpacing() const { return m_cellSpacing; }
    uint8_t getNumColumns() const { return m_numColumns; }
    uint16_t getNumLines() const { return m_numLines; }
    bool isUIGridLayout() const override { return true; }

protected:
    bool internalUpdate() override;

private:
    Size m_cellSize{16, 16};
    // Replaced by a computed gap when auto-spacing is on and there are several columns, though
    // flow still counts columns with this value.
    uint8_t m_cellSpacing = 0;
    uint8_t m_numColumns = 1;
    // Zero leaves the number of rows open.
    uint16_t m_numLines = 0;
    bool m_autoSpacing = false;
    bool m_fitChildren = false;
    bool m_flow = false;
};
