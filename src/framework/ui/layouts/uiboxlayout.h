#pragma once

// Rows and columns: the visible children stacked left to right or top to
// bottom (or from the other end), each filling the cross axis unless its
// size is fixed. With fit-children on, the parent takes the size its
// children need, one dispatcher pass later.

#include "uilayout.h"

#include <cstdint>

class UIBoxLayout : public UILayout
{
public:
    using UILayout::UILayout;

    void applyStyle(const ZBMLNodePtr& styleNode) override;
    void setSpacing(int8_t spacing);
    void setFitChildren(bool fitChildren);
    int8_t getSpacing() const { return m_spacing; }
    bool isFitChildren() const { return m_fitChildren; }
    bool isUIBoxLayout() const override { return true; }

protected:
    // The parent's new height (or width), set at the end of the pass.
    void fitParent(int neededSize, bool vertical) const;

    bool m_fitChildren = false;
    int8_t m_spacing = 0;
};

class UIVerticalLayout : public UIBoxLayout
{
public:
    using UIBoxLayout::UIBoxLayout;

    static UIVerticalLayoutPtr create(const UIWidgetPtr& parentWidget);

    void applyStyle(const ZBMLNodePtr& styleNode) override;
    void setAlignBottom(bool alignBottom);
    bool isAlignBottom() const { return m_alignBottom; }
    bool isUIVerticalLayout() const override { return true; }

protected:
    bool internalUpdate() override;

private:
    bool m_alignBottom = false;
};

class UIHorizontalLayout : public UIBoxLayout
{
public:
    using UIBoxLayout::UIBoxLayout;

    static UIHorizontalLayoutPtr create(const UIWidgetPtr& parentWidget);

    void applyStyle(const ZBMLNodePtr& styleNode) override;
    void setAlignRight(bool alignRight);
    bool isAlignRight() const { return m_alignRight; }
    bool isUIHorizontalLayout() const override { return true; }

protected:
    bool internalUpdate() override;

private:
    bool m_alignRight = false;
};
