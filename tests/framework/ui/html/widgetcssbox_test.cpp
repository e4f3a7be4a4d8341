// The CSS box on its own: the values it keeps for its widget.

#include <support/widgetfixture.h>

#include <framework/ui/html/widgetcssbox.h>

// Holds the box to what it must return for the words, offsets and conditions put into it, without
// a document or a layout pass. Placement words go through one box in turn and are compared with
// alignment flags; the other test sets offsets and then switches a condition off and on.
TEST_F(WidgetTest, theCssBoxReadsPlacementWordsAnyCaseAndTakesTopLeftForAnUnknownOne)
{
    const UIWidgetPtr widget = make();
    WidgetCssBox box(*widget);
    EXPECT_EQ(box.placement(), WidgetCssBox::none().placement());
    const struct
    {
        const char* word;
        uint32_t placement;
    } rows[] = {
        {"top-right", Fw::AlignTopRight},
        {"auto", 0},
        {"Bottom-Left", Fw::AlignBottomLeft},
        {"center-left", Fw::AlignLeftCenter},
        {"right-center", Fw::AlignRightCenter},
        {"center-bottom", Fw::AlignBottomCenter},
        {"middle", Fw::AlignCenter},
        {"", 0},
        {"sideways", Fw::AlignTopLeft},
    };
    for (const auto& row : rows) {
        box.setPlacement(row.word);
        EXPECT_EQ(box.placement(), row.placement) << row.word;
    }
}

TEST_F(WidgetTest, theCssBoxKeepsAnOffsetPerEdgeAndTheDisplayAConditionHid)
{
    const UIWidgetPtr widget = make();
    WidgetCssBox box(*widget);
    box.setOffset(Fw::AnchorTop, CssLength::Percent, 10);
    // Gives no unit, and is read back below as 4 pixels.
    box.setPositionOffset(Fw::AnchorLeft, 4);
    // Through a const reference only const members can be called, so these reads can't change the
    // box.
    const WidgetCssBox& reads = box;
    EXPECT_EQ(reads.offset(Fw::AnchorTop).unit, CssLength::Percent);
    EXPECT_EQ(reads.offset(Fw::AnchorTop).value, 10);
    EXPECT_EQ(reads.offset(Fw::AnchorLeft).unit, CssLength::Pixels);
    EXPECT_EQ(reads.offset(Fw::AnchorLeft).value, 4);
    EXPECT_EQ(reads.offset(Fw::AnchorRight).unit, WidgetCssBox::none().offset(Fw::AnchorRight).unit);

    // The display is the widget's; the box remembers the one a false
    // condition replaced, through a second false.
    WidgetCssBox::setDisplay(*widget, DisplayFlex);
    box.setConditionIf(false);
    EXPECT_EQ(widget->getDisplay(), DisplayNone);
    EXPECT_FALSE(widget->isExplicitlyVisible());
    // The widget's display is already DisplayNone here. Remembering it again would lose
    // DisplayFlex, and the true condition below would leave the widget hidden.
    box.setConditionIf(false);
    box.setConditionIf(true);
    EXPECT_EQ(widget->getDisplay(), DisplayFlex);
    EXPECT_TRUE(widget->isExplicitlyVisible());
}
