// Style properties read from markup text: each value as its setter stores
// it, the shorthands by their piece counts, the translators, the errors
// that end a pass, and the "@" and "&" fields.

#include <support/widgetfixture.h>

#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/styles/cssvalues.h>
#include <framework/ui/uitranslator.h>

#include <support/logcapture.h>

namespace {

// The first node of a markup text, as a style.
ZBMLNodePtr styleFrom(const std::string& properties)
{
    // The added "Style" line is the node and the properties become its children by indentation, so
    // callers must start each property with two spaces.
    const ZBMLDocumentPtr document = ZBMLDocument::parseString("Style\n" + properties, "style.zbml", {});
    return document->children().front();
}

} // namespace

class WidgetPropertiesTest : public WidgetTest
{
protected:
    // The widget has the id "w" and no parent. Tests rely on both: the log message names 'w', and
    // an anchor property fails for want of a parent.
    UIWidgetPtr styled(const std::string& properties)
    {
        const UIWidgetPtr widget = make("w");
        widget->applyStyle(styleFrom(properties));
        return widget;
    }
};

TEST_F(WidgetPropertiesTest, boxShorthandsFollowTheirPieceCounts)
{
    struct Case
    {
        const char* property;
        // The four values stand in the order top, right, bottom, left. "margin: 1 2 3" thus gives
        // {1, 2, 3, 2}, the left side taking the value of the right.
        EdgeValues<int32_t> margin;
        EdgeValues<int32_t> padding;
        EdgeValues<bool> autoMargin;
    };
    // The two shorthands differ on five pieces: margin uses the first four, padding ignores the
    // whole value. An "auto" side stores 0 and raises its flag, so "auto 5" flags top and bottom
    // and gives 5 to right and left. Fractions round, 7.5px to 8.
    const Case cases[] = {
        {"  margin: 1 2 3", {1, 2, 3, 2}, {}, {}},
        {"  margin: auto 5", {0, 5, 0, 5}, {}, {true, false, true, false}},
        {"  margin: 4", {4, 4, 4, 4}, {}, {}},
        {"  margin: 1 2 3 4 5", {1, 2, 3, 4}, {}, {}},
        {"  margin-left: 7.5px", {0, 0, 0, 8}, {}, {}},
        {"  padding: 1 2", {}, {1, 2, 1, 2}, {}},
        {"  padding: 1 2 3", {}, {1, 2, 3, 2}, {}},
        {"  padding: 1 2 3 4 5", {}, {}, {}},
        {"  padding-top: 12px", {}, {12, 0, 0, 0}, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.property);
        const UIWidgetPtr widget = styled(row.property);
        const auto& m = widget->getMargin();
        const auto& p = widget->getPadding();
        const auto& a = widget->getMarginAuto();
        EXPECT_EQ(std::tuple(m.top, m.right, m.bottom, m.left), std::tuple(row.margin.top, row.margin.right, row.margin.bottom, row.margin.left));
        EXPECT_EQ(std::tuple(p.top, p.right, p.bottom, p.left),
            std::tuple(row.padding.top, row.padding.right, row.padding.bottom, row.padding.left));
        EXPECT_EQ(std::tuple(a.top, a.right, a.bottom, a.left), std::tuple(row.autoMargin.top, row.autoMargin.right, row.autoMargin.bottom, row.autoMargin.left));
    }
}

TEST_F(WidgetPropertiesTest, bordersReadWidthAndColourInAnyOrder)
{
    struct Case
    {
        const char* value;
        int width;
        Color color;
    };
    // Width and colour are told apart by what they look like, not by position, and a word such as
    // "solid" adds neither. "thick" stands for 3, and "none" or "hidden", in any case, gives width
    // 0 and a transparent colour.
    const Case cases[] = {
        {"2px solid red", 2, Color(255, 0, 0)},
        {"white thick", 3, Color::white},
        {"none", 0, Color::transparent},
        {"HIDDEN", 0, Color::transparent},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.value);
        const UIWidgetPtr widget = styled(std::string("  border: ") + row.value);
        EXPECT_EQ(widget->getBorderTopWidth(), row.width);
        EXPECT_EQ(widget->getBorderLeftWidth(), row.width);
        EXPECT_EQ(widget->getBorderRightColor(), row.color);
    }
}

TEST_F(WidgetPropertiesTest, badValuesEndThePassWithTheirMessage)
{
    struct Case
    {
        const char* properties;
        const char* message;
    };
    const Case cases[] = {
        {"  border: solid", "border param must include width and color"},
        {"  display: nothing", "Invalid display value 'nothing'"},
        {"  opacity: half", "failed to cast node value 'half' to type 'float'"},
        {"  layout: spiral", "cannot determine layout type"},
        {"  anchors.top: parent", "cannot create anchor, there is no parent widget!"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.properties);
        // The capture must exist before the style is applied, since the messages are logged during
        // that call.
        const LogCapture log;
        // The valid colour after the bad property is the probe: had the pass gone on, the widget
        // would be red and not its default white.
        const UIWidgetPtr widget = styled(std::string(row.properties) + "\n  color: red");
        EXPECT_TRUE(log.saw("failed to apply style to widget 'w': ")) << log.text();
        EXPECT_TRUE(log.saw(row.message)) << log.text();
        // The properties after the bad one are not applied.
        EXPECT_EQ(widget->getColor(), Color::white);
    }
}

TEST_F(WidgetPropertiesTest, anchorPropertiesNeedAnAnchorParentAndTwoParts)
{
    const UIWidgetPtr parent = make("parent");
    parent->setRect(Rect(0, 0, 100, 100));
    const UIWidgetPtr child = make("child", parent);
    child->setRect(Rect(0, 0, 10, 10));
    struct Case
    {
        const char* properties;
        const char* message;
    };
    // A target needs two parts, a widget and an edge, so "parent" alone fails. The other two rows
    // put an unknown edge first on the left of the colon and then on the right.
    const Case cases[] = {
        {"  anchors.top: parent", "invalid anchor description"},
        {"  anchors.middle: parent.top", "invalid anchor edge"},
        {"  anchors.top: parent.middle", "invalid anchor target edge"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.properties);
        const LogCapture log;
        child->applyStyle(styleFrom(row.properties));
        EXPECT_TRUE(log.saw(row.message)) << log.text();
    }
    child->applyStyle(styleFrom("  anchors.right: parent.right\n  anchors.bottom: parent.bottom"));
    // Anchoring right and bottom moves the child and keeps its size: 100 - 10 = 90 on both axes.
    EXPECT_EQ(child->getRect(), Rect(90, 90, 10, 10));
    child->applyStyle(styleFrom("  anchors.right: none"));
    EXPECT_EQ(child->getAnchorType(Fw::AnchorRight), Fw::AnchorNone);

    // Anchors depend on the layout of the parent, so once that is a vertical box the same kind of
    // property is refused with a message of its own.
    parent->applyStyle(styleFrom("  layout: verticalBox"));
    const LogCapture log;
    child->applyStyle(styleFrom("  anchors.top: parent.top"));
    EXPECT_TRUE(log.saw("cannot create anchor, the parent widget doesn't use anchor layout!"));
}

TEST_F(WidgetPropertiesTest, plainPropertiesReachTheirSetters)
{
    // The raw string starts with two spaces and each later line does too, because the indentation
    // makes the lines children of the style node.
    const UIWidgetPtr widget = styled(R"(  background-draw-order: 9
  icon-draw-order: 256
  opacity: 1.5
  background-color: #ff000080
  display: FLEX
  visibility: Visible
  pointer-events: none
  justify-items: CENTER
  position: Absolute
  overflow: scroll
  gap: 4px
  flex: 2 0 30%
  order: -3
  icon-align: Top Right
  auto-focus: " first "
  size: 30 20
  min-width: 40)");
    // The draw order is read through what the setter returns: 9 goes in and 4 comes back.
    EXPECT_EQ(widget->setBackgroundDrawOrder(9), 4);
    // An opacity of 1.5 is brought down to the upper limit of 1.
    EXPECT_FLOAT_EQ(widget->getOpacity(), 1.0f);
    // The last hex pair is the alpha, 80 in hex being 128.
    EXPECT_EQ(widget->getBackgroundColor(), Color(255, 0, 0, 128));
    EXPECT_EQ(widget->getDisplay(), DisplayFlex);
    // The visibility word compares case-sensitively.
    EXPECT_FALSE(widget->isExplicitlyVisible());
    EXPECT_TRUE(widget->isPhantom());
    EXPECT_EQ(widget->getJustifyItems(), 0);
    EXPECT_EQ(widget->getPositionType(), 1);
    EXPECT_EQ(widget->getOverflow(), 2);
    // Overflow does double duty: "scroll" also turns clipping on.
    EXPECT_TRUE(widget->isClipping());
    // A single gap value sets both the row and the column gap.
    EXPECT_EQ(widget->getRowGap(), 4);
    EXPECT_EQ(widget->getColumnGap(), 4);
    // The three pieces of "flex: 2 0 30%" are grow, shrink and basis, and the basis keeps its unit
    // beside its number.
    EXPECT_FLOAT_EQ(widget->getFlexGrow(), 2.0f);
    EXPECT_FLOAT_EQ(widget->getFlexShrink(), 0.0f);
    EXPECT_EQ(widget->getFlexBasis().unit, FlexBasis::Percent);
    EXPECT_FLOAT_EQ(widget->getFlexBasis().value, 30.0f);
    EXPECT_EQ(widget->getFlexOrder(), -3);
    EXPECT_EQ(widget->getIconAlign(), Fw::AlignTopRight);
    // The quotes keep the spaces around "first" in the value, and the policy is still recognised.
    EXPECT_EQ(widget->getAutoFocusPolicy(), Fw::AutoFocusFirst);
    // The minimum width wins over the size given before it: 30 becomes 40, while the height stays
    // 20.
    EXPECT_EQ(widget->getSize(), Size(40, 20));
}

TEST_F(WidgetLuaTest, handlerFieldsComeOnTheFirstApplicationAndValueFieldsOnEvery)
{
    const UIWidgetPtr widget = widgets.make("w");
    // The push leaves the widget on the Lua stack and setGlobal takes it from there, so nothing
    // may come between the two.
    luavalue_push(widget);
    g_lua.setGlobal("w");
    // An event nobody handled yet: the widget knows its field as missing.
    run("w:setChecked(true)");
    // The bar opens a text block whose deeper indented lines are the handler body. An "&" value is
    // evaluated, so "40 + 2" gives 42, but one starting with "#" stays as text.
    widget->applyStyle(styleFrom("  @onCheckChange: |\n    checks = (checks or 0) + 1\n  &answer: 40 + 2\n  &name: #plain"));
    // The widget was checked above, so this is a real change and the new handler runs once.
    run("w:setChecked(false)");
    EXPECT_EQ(text("checks"), "1");
    EXPECT_EQ(text("w.answer .. ' ' .. w.name"), "42 #plain");

    // The second style tries to replace the handler and the value. The counter then goes from 1 to
    // 2 and not to 100, so the first handler stayed, while the answer did change from 42 to 1.
    widget->applyStyle(styleFrom("  @onCheckChange: |\n    checks = 100\n  &answer: 1"));
    run("w:setChecked(true)");
    EXPECT_EQ(text("checks"), "2");
    EXPECT_EQ(text("w.answer"), "1");
}

TEST_F(WidgetPropertiesTest, clearWordsReadAsTheSidesTheyClear)
{
    // The inline words have numbers of their own and do not fold into left and right. A word that
    // is not known, such as "top", reads like "none".
    const std::pair<const char*, int> cases[] = {
        {"left", 1}, {"Right", 2}, {"both", 3}, {"inline-start", 4}, {"inline-end", 5}, {"none", 0}, {"top", 0}};
    for (const auto& [word, clear] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(styled(std::string("  clear: ") + word)->getCssClear(), clear);
    }
}

TEST(StyleTranslators, textsBecomeTheirEnumerations)
{
    struct Case
    {
        const char* text;
        int alignment;
        int anchorEdge;
        int focusPolicy;
    };
    // Each text goes through all three parsers, and 0 means that a parser does not know it. Case
    // and outer spaces do not matter. A space between the words is dropped for alignments and
    // edges, but "fi rst" is no focus policy. "left" is both an alignment and an edge, with
    // different numbers.
    const Case cases[] = {
        {"Top Right", 6, 0, 0},
        {" TOPRIGHT ", 6, 0, 0},
        {"centre", 0, 0, 0},
        {"center", 48, 0, 0},
        {"vertical center", 0, 5, 0},
        {"horizontalCenter", 0, 6, 0},
        {"left", 33, 3, 0},
        {"first  ", 0, 0, 1},
        {"fi rst", 0, 0, 0},
        {"LAST", 0, 0, 2},
        {"", 0, 0, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Fw::parseAlignment(row.text), row.alignment);
        EXPECT_EQ(Fw::parseAnchorEdge(row.text), row.anchorEdge);
        EXPECT_EQ(Fw::parseAutoFocusPolicy(row.text), row.focusPolicy);
    }
}

TEST(CssValues, flexWordsAndNumbersReadAsCssHasThem)
{
    EXPECT_EQ(Fw::parseFlexDirection("COLUMN"), 2);
    // Flex words ignore case but are not trimmed, so the leading space makes this one unknown and
    // gives 0.
    EXPECT_EQ(Fw::parseFlexDirection(" column"), 0);
    EXPECT_EQ(Fw::parseJustifyContent("space-evenly"), 5);
    EXPECT_EQ(Fw::parseAlignItems("bottom"), 2);
    EXPECT_EQ(Fw::parseAlignContent("space-around"), 5);
    // An unknown word is not the same as "auto": it gives 1, and "auto" gives 0.
    EXPECT_EQ(Fw::parseAlignSelf("nonsense"), 1);
    EXPECT_EQ(Fw::parseAlignSelf("auto"), 0);
    struct Gap
    {
        const char* text;
        int gap;
    };
    // Gaps are trimmed and may lack the unit. Text without a number gives 0, and so does
    // 99999999999, which is too large for a 32-bit int.
    for (const Gap& row : {Gap{" 12px ", 12}, Gap{"Normal", 0}, Gap{"", 0}, Gap{"7", 7}, Gap{"x", 0}, Gap{"99999999999px", 0}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Fw::parseGapLength(row.text), row.gap);
    }
    struct Basis
    {
        const char* text;
        FlexBasis::Unit unit;
        float value;
    };
    // A number without a unit counts as pixels. Values that are not finite fall back to Auto with
    // 0: "nan", "infpx", and also "1e999", which is beyond the range of a float.
    for (const Basis& row : {Basis{"auto", FlexBasis::Auto, 0}, Basis{"Content", FlexBasis::Content, 0}, Basis{"25%", FlexBasis::Percent, 25},
             Basis{"10px", FlexBasis::Pixels, 10}, Basis{"3.5", FlexBasis::Pixels, 3.5f}, Basis{"nan", FlexBasis::Auto, 0},
             Basis{"infpx", FlexBasis::Auto, 0}, Basis{"1e999", FlexBasis::Auto, 0}}) {
        SCOPED_TRACE(row.text);
        const FlexBasis basis = Fw::parseFlexBasis(row.text);
        EXPECT_EQ(basis.unit, row.unit);
        EXPECT_FLOAT_EQ(basis.value, row.value);
    }
}
