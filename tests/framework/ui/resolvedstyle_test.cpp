// Widgets made from a stored style apply its values as they were read once:
// the same setters a node read property by property calls, the same errors,
// and a change of the style, in place or by a new declaration, reaches the
// next widget made from it.

#include "widgetfixture.h"

#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/resolvedstyle.h>
#include <framework/ui/uimanager.h>

#include <support/logcapture.h>
#include <support/vfsfixture.h>

#include <sstream>

namespace {

// What the widget's getters say, in one text, so that two widgets compare
// at once.
std::string stateOf(const UIWidget& widget)
{
    std::ostringstream out;
    const auto edges = [&out](const char* name, const auto& values) {
        out << name << ' ' << values.top << ' ' << values.right << ' ' << values.bottom << ' ' << values.left << '\n';
    };
    out << "rect " << widget.getRect() << " min " << widget.getMinSize() << " max " << widget.getMaxSize() << '\n';
    out << "color " << widget.getColor() << " background " << widget.getBackgroundColor() << ' ' << widget.getBackgroundRect() << '\n';
    out << "icon " << widget.getIconColor() << ' ' << widget.getIconRect() << ' ' << widget.getIconClip() << ' ' << widget.getIconAlign()
        << '\n';
    out << "opacity " << widget.getOpacity() << " rotation " << widget.getRotation() << '\n';
    out << "border " << widget.getBorderTopWidth() << widget.getBorderTopColor() << widget.getBorderRightWidth()
        << widget.getBorderRightColor() << widget.getBorderBottomWidth() << widget.getBorderBottomColor() << widget.getBorderLeftWidth()
        << widget.getBorderLeftColor() << '\n';
    edges("margin", widget.getMargin());
    edges("auto", widget.getMarginAuto());
    edges("padding", widget.getPadding());
    out << "switches " << widget.isExplicitlyEnabled() << widget.isExplicitlyVisible() << widget.isFocusable() << widget.isPhantom()
        << widget.isDraggable() << widget.isFixedSize() << widget.isClipping() << widget.isChecked() << widget.isOn() << ' '
        << static_cast<int>(widget.getAutoFocusPolicy()) << '\n';
    out << "css " << static_cast<int>(widget.getDisplay()) << ' ' << +widget.getFlexDirection() << ' ' << +widget.getFlexWrap() << ' '
        << +widget.getJustifyContent() << ' ' << +widget.getAlignItems() << ' ' << +widget.getAlignContent() << ' '
        << +widget.getAlignSelf() << ' ' << widget.getRowGap() << ' ' << widget.getColumnGap() << ' ' << widget.getFlexGrow() << ' '
        << widget.getFlexShrink() << ' ' << widget.getFlexOrder() << ' ' << +widget.getOverflow() << ' ' << +widget.getPositionType() << ' '
        << +widget.getCssFloat() << ' ' << +widget.getJustifyItems() << '\n';
    out << "image " << widget.getImageColor() << " text " << widget.getText() << '\n';
    return out.str();
}

ZBMLNodePtr declarationOf(const std::string& text)
{
    return ZBMLDocument::parseString(text, "resolved.zbui", {})->children().front();
}

} // namespace

class ResolvedStyleTest : public WidgetLuaTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        WidgetLuaTest::SetUp();
        mountWorkAndWriteDirs();
        g_ui.createRoot();
    }
    void TearDown() override
    {
        g_ui.terminate();
        WidgetLuaTest::TearDown();
    }

    // A widget of the style, made as markup makes it, and destroyed with
    // the root.
    static UIWidgetPtr made(const std::string& style) { return g_ui.createWidget(style, g_ui.getRootWidget()); }
};

// Each widget of a style applies the values read once; a copy of the style
// without them is read property by property. Both give the same widget and
// the same messages, also for a value that does not read, which ends the
// pass there for every widget.
TEST_F(ResolvedStyleTest, aStylesReadValuesApplyAsItsNodeReadPropertyByProperty)
{
    const char* const cases[] = {
        "color: #ff0000",
        "background-color: blue\n  background-rect: 1 2 3 4",
        "size: 40 20\n  min-size: 5 6\n  max-width: 7.5",
        "rect: 1 2 30 40",
        "x: 5\n  y: 6",
        "pos: 7 8",
        "opacity: 0.25\n  rotation: 90",
        "icon-color: red\n  icon-rect: 1 2 3 4\n  icon-clip: 0 0 8 8\n  icon-align: top left",
        "border: 2px solid red",
        "border: none",
        "border-width-left: 3\n  border-color-top: green",
        "margin: 1 2 3",
        "margin: auto 5",
        "margin-left: auto\n  margin-top: 4.5",
        "padding: 1 2",
        "padding: 1 2 3 4 5",
        "padding-right: 4px",
        "focusable: false\n  phantom: true\n  draggable: true\n  fixed-size: true\n  clipping: true",
        "visible: false",
        "visibility: Visible",
        "pointer-events: none",
        "enabled: false\n  checked: true\n  on: true",
        "auto-focus: last",
        "display: FLEX\n  flex-direction: column\n  flex-wrap: wrap\n  justify-content: center",
        "align-items: center\n  align-content: space-between\n  align-self: flex-end",
        "gap: 4px\n  row-gap: 2",
        "flex-grow: 2.5\n  flex-shrink: 0\n  order: -3",
        "overflow: scroll\n  position: ABSOLUTE\n  float: right\n  justify-items: center",
        // Base properties named like keys of the image and text passes, and
        // keys of those passes.
        "image-draw-order: 3\n  text-draw-order: 2",
        "image-color: red\n  text-draw-order: 2",
        "text: hello\n  image-draw-order: 3",
        // Values that do not read.
        "color: nonsense",
        "border: solid",
        "display: bogus",
        "color: red\n  size: 9 x\n  opacity: 0.5",
    };
    for (const char* properties : cases) {
        SCOPED_TRACE(properties);
        g_ui.importStyleFromZBML(declarationOf(std::string("Case < UIWidget\n  id: probe\n  ") + properties + "\n"));

        const LogCapture resolvedLog;
        const UIWidgetPtr resolved = made("Case");
        ASSERT_NE(resolved, nullptr);
        EXPECT_NE(ResolvedStyle::of(*resolved->getStyle()), nullptr);
        const std::vector<std::string> resolvedLines = resolvedLog.lines();

        const LogCapture readLog;
        const UIWidgetPtr read = UIWidget::create();
        g_ui.getRootWidget()->addChild(read);
        read->setStyleFromNode(g_ui.getStyle("Case")->clone());
        EXPECT_EQ(ResolvedStyle::of(*read->getStyle()), nullptr);

        EXPECT_EQ(stateOf(*resolved), stateOf(*read));
        EXPECT_EQ(resolvedLines, readLog.lines());
        resolved->destroy();
        read->destroy();
    }
}

// A change of a stored style in place (of a property's text, its null mark,
// its tag, or of the list) reaches the next widget; widgets made before keep
// what they applied.
TEST_F(ResolvedStyleTest, aStyleChangedInPlaceReachesTheNextWidget)
{
    g_ui.importStyleFromZBML(declarationOf("Button < UIWidget\n  color: red\n  opacity: 0.5\n"));
    const ZBMLNodePtr stored = g_ui.getStyle("Button");
    const UIWidgetPtr first = made("Button");
    EXPECT_EQ(first->getColor(), Color(255, 0, 0));

    stored->get("color")->setValue("blue");
    EXPECT_EQ(made("Button")->getColor(), Color(0, 0, 255));
    EXPECT_EQ(first->getColor(), Color(255, 0, 0));

    stored->get("opacity")->setNull(true);
    EXPECT_FLOAT_EQ(made("Button")->getOpacity(), 1.0f);

    stored->get("color")->setTag("background-color");
    const UIWidgetPtr retagged = made("Button");
    EXPECT_EQ(retagged->getColor(), Color::white);
    EXPECT_EQ(retagged->getBackgroundColor(), Color(0, 0, 255));

    const ZBMLNodePtr rotation = ZBMLNode::create("rotation", true);
    rotation->setValue("45");
    stored->addChild(rotation);
    EXPECT_FLOAT_EQ(made("Button")->getRotation(), 45.0f);
    stored->removeChild(rotation);
    EXPECT_FLOAT_EQ(made("Button")->getRotation(), 0.0f);

    // A property that becomes a key of another pass is read by that pass.
    stored->get("background-color")->setTag("text");
    EXPECT_EQ(made("Button")->getText(), "blue");
    run("blue = 'navy'");
    stored->get("text")->setTag("&shade");
    made("Button")->getField("shade");
    EXPECT_EQ(g_lua.popString(), "navy");

    // A widget's own style, merged, is read again when applied again.
    const UIWidgetPtr merged = made("Button");
    merged->mergeStyle(declarationOf("Button\n  rotation: 30\n"));
    merged->setRotation(0);
    merged->setStyleFromNode(merged->getStyle());
    EXPECT_FLOAT_EQ(merged->getRotation(), 30.0f);
    EXPECT_FLOAT_EQ(made("Button")->getRotation(), 0.0f);
}

// A declaration of the name, an import of the file again, and a cleared map
// each give the next widget the new style.
TEST_F(ResolvedStyleTest, aRedeclaredOrReloadedStyleReachesTheNextWidget)
{
    writeReal("work/styles/buttons.zbui", "Button < UIWidget\n  color: red\nBig < Button\n  size: 40 20\n");
    ASSERT_TRUE(g_ui.importStyle("/styles/buttons"));
    EXPECT_EQ(made("Button")->getColor(), Color(255, 0, 0));
    EXPECT_EQ(made("Big")->getColor(), Color(255, 0, 0));

    writeReal("work/styles/buttons.zbui", "Button < UIWidget\n  color: blue\n");
    ASSERT_TRUE(g_ui.importStyle("/styles/buttons"));
    EXPECT_EQ(made("Button")->getColor(), Color(0, 0, 255));
    // A style made from the old base kept its own copy.
    EXPECT_EQ(made("Big")->getColor(), Color(255, 0, 0));

    g_ui.importStyleFromZBML(declarationOf("Button < UIWidget\n  color: green\n"));
    EXPECT_EQ(made("Button")->getColor(), Color(0, 255, 0));

    g_ui.clearStyles();
    EXPECT_EQ(made("Button"), nullptr);
    g_ui.importStyleFromZBML(declarationOf("Button < UIWidget\n  opacity: 0.5\n"));
    const UIWidgetPtr fresh = made("Button");
    EXPECT_EQ(fresh->getColor(), Color::white);
    EXPECT_FLOAT_EQ(fresh->getOpacity(), 0.5f);
}
