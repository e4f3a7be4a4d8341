// The parts a widget makes when first written: a widget reads the same
// before and after each is made, and the input part on its own.

#include <support/widgetfixture.h>

#include <framework/ui/widget/widgetinput.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

// Everything the parts answer for a widget, one line per part.
std::string partReads(const UIWidget& widget)
{
    std::ostringstream out;
    const TextWrapOptions& wrap = widget.getTextWrapOptions();
    out << "text '" << widget.getText() << "' '" << widget.getDrawText() << "' " << widget.getTextOffset() << ' ' << widget.getTextSize()
        << ' ' << widget.getTextAlign() << ' ' << widget.isTextWrap() << ' ' << widget.getFontScale() << ' '
        << widget.getTextOverflowLength() << ' ' << static_cast<int>(wrap.wordBreak) << static_cast<int>(wrap.overflowWrap)
        << static_cast<int>(wrap.hyphens) << ' ' << widget.getStrokeWidth() << ' ' << widget.getStrokeColor() << ' '
        << widget.getColorSpans().size() << ' ' << widget.getTextEvents().size() << ' ' << widget.getTextEventAreas().size() << ' '
        << widget.hasEventListener(1) << widget.hasEventListener(2) << " '" << widget.getTextByPos(Point(1, 1)) << "'\n";
    out << "image '" << widget.getImageSource() << "' " << widget.getImageClip() << ' ' << widget.getImageRect() << ' '
        << widget.getImageColor() << ' ' << widget.isImageFixedRatio() << widget.isImageSmooth() << widget.isImageAutoResize() << ' '
        << widget.getImageBorderTop() << widget.getImageBorderRight() << widget.getImageBorderBottom() << widget.getImageBorderLeft() << ' '
        << widget.getImageTextureWidth() << 'x' << widget.getImageTextureHeight() << '\n';
    out << "icon " << widget.getIconColor() << ' ' << widget.getIconOffset() << ' ' << widget.getIconRect() << ' ' << widget.getIconClip()
        << ' ' << widget.getIconAlign() << '\n';
    out << "css " << static_cast<int>(widget.getDisplay()) << ' ' << static_cast<int>(widget.getPositionType()) << ' '
        << static_cast<int>(widget.getCssFloat()) << ' ' << static_cast<int>(widget.getJustifyItems()) << " '" << widget.getHtmlId() << "' "
        << widget.getPendingInsertIndex() << ' ' << widget.isEffectivelyVisible();
    for (const Fw::AnchorEdge edge : {Fw::AnchorTop, Fw::AnchorRight, Fw::AnchorBottom, Fw::AnchorLeft}) {
        const CssLength& offset = widget.getCssOffset(edge);
        out << ' ' << static_cast<int>(offset.unit) << ':' << offset.value;
    }
    const CssLength& lineHeight = widget.getCssLineHeight();
    out << " lh " << static_cast<int>(lineHeight.unit) << ':' << lineHeight.value << '\n';
    out << "input " << widget.getAutoRepeatDelay() << ' ' << widget.getLastClickPosition() << ' ' << widget.getSound(1) << ' '
        << widget.getSound(2) << '\n';
    return out.str();
}

} // namespace

// Each row makes one part with a write that changes nothing a widget without
// it reads: the part's other values are its own defaults.
TEST_F(WidgetTest, aWidgetReadsTheSameWhetherOrNotEachPartHasBeenMade)
{
    const UIWidgetPtr fresh = make("fresh");
    const std::string unmade = partReads(*fresh);
    struct Row
    {
        const char* part;
        std::function<void(UIWidget&)> make;
    };
    const Row rows[] = {
        {"text", [](UIWidget& w) { w.removeEventListener(0); }},
        {"image", [&](UIWidget& w) { w.setImageClip(fresh->getImageClip()); }},
        {"icon", [&](UIWidget& w) { w.setIconClip(fresh->getIconClip()); }},
        {"css box", [&](UIWidget& w) { w.setPendingInsertIndex(fresh->getPendingInsertIndex()); }},
        {"input", [](UIWidget& w) { w.removeSound(0); }},
    };
    for (const Row& row : rows) {
        const UIWidgetPtr widget = make(std::string("with ") + row.part);
        row.make(*widget);
        EXPECT_EQ(partReads(*widget), unmade) << row.part;
    }
    const UIWidgetPtr all = make("all");
    for (const Row& row : rows)
        row.make(*all);
    EXPECT_EQ(partReads(*all), unmade);
}

TEST_F(WidgetTest, theInputPartKeepsThePlaceOfEachLeftPressAndItsSoundsByKind)
{
    const UIWidgetPtr widget = make();
    WidgetInput input(*widget);
    EXPECT_EQ(input.autoRepeatDelay(), WidgetInput::none().autoRepeatDelay());
    EXPECT_EQ(input.lastClickPosition(), Point());

    // A press soon after another is a double click only when the widget
    // handles it; unhandled, it counts as a first press again.
    EXPECT_FALSE(input.pressLeft(Point(3, 4)));
    EXPECT_EQ(input.lastClickPosition(), Point(3, 4));
    EXPECT_FALSE(input.pressLeft(Point(5, 6)));
    EXPECT_EQ(input.lastClickPosition(), Point(5, 6));

    input.addSound(1, 7);
    input.addSound(2, 9);
    input.addSound(-1, 5);
    EXPECT_EQ(input.sound(1), 7);
    EXPECT_EQ(input.sound(-1), 0);
    input.removeSound(1);
    EXPECT_EQ(input.sound(1), 0);
    EXPECT_EQ(input.sound(2), 9);
    EXPECT_EQ(WidgetInput::none().sound(2), 0);
    // The widget's own part is another: this one changed nothing of it.
    EXPECT_EQ(widget->getLastClickPosition(), Point());
}
