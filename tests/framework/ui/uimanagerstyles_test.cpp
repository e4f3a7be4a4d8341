// Styles and UI documents from a scratch work directory: inheritance,
// unique and implicit styles, variants, main widgets, child declarations,
// the creation callbacks, and the untrusted mode for server text. Widgets
// made from a stored style apply its values as they were read once: the
// same setters and errors as a node read property by property, and a change
// of the style, in place or by a new declaration, reaches the next widget.

#include <support/widgetfixture.h>

#include <framework/lua/luainterface.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/styles/resolvedstyle.h>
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
        << +widget.getCssFloat() << ' ' << +widget.getJustifyItems() << ' ' << +widget.getCssClear() << '\n';
    out << "image " << widget.getImageColor() << " text " << widget.getText() << '\n';
    return out.str();
}

ZBMLNodePtr declarationOf(const std::string& text)
{
    return ZBMLDocument::parseString(text, "resolved.zbui", {})->children().front();
}

// A widget of the style, made as markup makes it, and destroyed with the
// root.
UIWidgetPtr made(const std::string& style)
{
    return g_ui.createWidget(style, g_ui.getRootWidget());
}

} // namespace

class UIStylesTest : public WidgetLuaTest, public VfsFixture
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

    void writeUi(std::string_view path, std::string_view text) { writeReal("work/" + std::string(path), text); }

    static ZBMLNodePtr declaration(const std::string& tag, const std::string& color)
    {
        const ZBMLNodePtr node = ZBMLNode::create(tag);
        node->addValueChild("color", color);
        return node;
    }
};

TEST_F(UIStylesTest, stylesInheritFromTheirBaseAndAreFoundInLowerCase)
{
    writeUi("styles/buttons.zbui", "Button < UIWidget\n  color: red\n  size: 10 10\nBigButton < Button\n  size: 40 20\n");
    ASSERT_TRUE(g_ui.importStyle("/styles/buttons"));
    const ZBMLNodePtr big = g_ui.getStyle("bigbutton");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->tag(), "BigButton");
    EXPECT_EQ(big->valueAt<std::string>("color", ""), "red");
    EXPECT_EQ(big->valueAt<std::string>("size", ""), "40 20");
    EXPECT_EQ(g_ui.getStyleClass("BigButton"), "UIWidget");
    EXPECT_EQ(g_ui.getStyleName("BUTTON"), "");
    EXPECT_EQ(g_ui.getStyleName("button"), "Button");
    EXPECT_EQ(g_ui.getStyle("Nope"), nullptr);

    const LogCapture log;
    writeUi("styles/broken.zbui", "Orphan < Missing\n  color: red\n");
    EXPECT_FALSE(g_ui.importStyle("/styles/broken"));
    EXPECT_TRUE(log.saw("ERROR: Failed to import UI styles from '/styles/broken': base style 'Missing', is not defined"));
}

TEST_F(UIStylesTest, aUniqueStyleSurvivesOrdinaryRedeclarations)
{
    g_ui.importStyleFromZBML(declaration("#Panel < UIWidget", "red"));
    g_ui.importStyleFromZBML(declaration("Panel < UIWidget", "blue"));
    EXPECT_EQ(g_ui.getStyle("Panel")->valueAt<std::string>("color", ""), "red");

    g_ui.importStyleFromZBML(declaration("Frame < UIWidget", "blue"));
    g_ui.importStyleFromZBML(declaration("#Frame < UIWidget", "green"));
    EXPECT_EQ(g_ui.getStyle("frame")->valueAt<std::string>("color", ""), "green");

    // The native classes are implicit roots.
    const ZBMLNodePtr root = g_ui.getStyle("UITextEdit");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->valueAt<std::string>("__class", ""), "UITextEdit");
}

TEST_F(UIStylesTest, deviceAndSystemVariantsOverrideStylesAndTheMainWidget)
{
    writeUi("styles/look.zbui", "Box < UIWidget\n  color: red\n");
    writeUi("styles/desktop.look.zbui", "Box < UIWidget\n  color: blue\n");
    ASSERT_TRUE(g_ui.importStyle("/styles/look.zbui"));
    EXPECT_EQ(g_ui.getStyle("Box")->valueAt<std::string>("color", ""), "blue");

    writeUi("window.zbui", "UIWidget\n  id: plain\n");
    writeUi("window.linux.zbui", "Extra < UIWidget\n  color: green\nUIWidget\n  id: fromLinux\n");
    const LogCapture log;
    const UIWidgetPtr window = g_ui.displayUI("/window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getId(), "fromLinux");
    EXPECT_EQ(window->getParent(), g_ui.getRootWidget());
    EXPECT_NE(g_ui.getStyle("Extra"), nullptr);
    EXPECT_TRUE(log.saw("Found os style 'linux' for '/window'"));
}

TEST_F(UIStylesTest, aDocumentHasOneMainWidgetAndTextMayHoldStylesOnly)
{
    const LogCapture log;
    EXPECT_EQ(g_ui.loadUIFromString("UIWidget\n  id: one\nUIWidget\n  id: two\n", g_ui.getRootWidget()), nullptr);
    EXPECT_TRUE(log.saw("ERROR: Failed to load UI from string: cannot have multiple main widgets in zbui files"));
    EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 0);

    const LogCapture quiet;
    EXPECT_EQ(g_ui.loadUIFromString("Label < UIWidget\n  color: red\n", g_ui.getRootWidget()), nullptr);
    EXPECT_TRUE(quiet.lines().empty()) << quiet.text();
    EXPECT_NE(g_ui.getStyle("Label"), nullptr);
}

TEST_F(UIStylesTest, childDeclarationsBecomeChildrenAndLeaveTheStoredStyle)
{
    writeUi("dialog.zbui", "Row < UIWidget\n  height: 10\n  UIWidget\n    id: cell\nUIWidget\n  id: dialog\n  Row\n    id: first\n  Row\n    id: second\n");
    const UIWidgetPtr dialog = g_ui.displayUI("/dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(widgettest::idsOf(dialog->getChildren()), (std::vector<std::string>{"first", "second"}));
    for (const UIWidgetPtr& row : dialog->getChildren()) {
        ASSERT_EQ(row->getChildCount(), 1);
        EXPECT_EQ(row->getFirstChild()->getId(), "cell");
        for (const ZBMLNodePtr& property : row->getStyle()->children())
            EXPECT_TRUE(property->isUnique()) << property->tag();
    }

    // A pending index places the next widget made from markup, once.
    dialog->setPendingInsertIndex(1);
    g_ui.createWidget("UIWidget", dialog)->setId("inserted");
    g_ui.createWidget("UIWidget", dialog)->setId("appended");
    EXPECT_EQ(widgettest::idsOf(dialog->getChildren()), (std::vector<std::string>{"inserted", "first", "second", "appended"}));
}

// Widgets made from one style share its properties until they change them:
// a change reaches neither the other widgets nor the stored style, and each
// widget evaluates the "!" properties of its own copy.
TEST_F(UIStylesTest, widgetsOfOneStyleKeepTheirStylesApart)
{
    writeUi("styles/tinted.zbui", "Tinted < UIWidget\n  color: red\n  size: 10 10\nScripted < Tinted\n  !opacity: 0.25 * 2\n");
    ASSERT_TRUE(g_ui.importStyle("/styles/tinted"));
    const UIWidgetPtr first = g_ui.createWidget("Tinted", nullptr);
    const UIWidgetPtr second = g_ui.createWidget("Tinted", nullptr);
    first->mergeStyle(declaration("Tinted", "blue"));
    EXPECT_EQ(first->getColor(), Color(0, 0, 255));
    EXPECT_EQ(first->getStyle()->valueAt<std::string>("color", ""), "blue");
    EXPECT_EQ(second->getStyle()->valueAt<std::string>("color", ""), "red");
    EXPECT_EQ(g_ui.getStyle("Tinted")->valueAt<std::string>("color", ""), "red");

    for (int i = 0; i < 2; ++i) {
        const UIWidgetPtr scripted = g_ui.createWidget("Scripted", nullptr);
        EXPECT_FLOAT_EQ(scripted->getOpacity(), 0.5f);
        EXPECT_EQ(scripted->getStyle()->valueAt<std::string>("opacity", ""), "0.5");
        scripted->destroy();
    }
    EXPECT_EQ(g_ui.getStyle("Scripted")->valueAt<std::string>("!opacity", ""), "0.25 * 2");
    first->destroy();
    second->destroy();
}

TEST_F(UIStylesTest, creationCallsTheStylesClassThenOnCreateThenOnSetupAfterTheChildren)
{
    run(R"(
        order = {}
        ProbeWidget = {}
        function ProbeWidget.create()
            local widget = UIWidget.create()
            widget.onCreate = function(self) order[#order + 1] = 'create ' .. self:getChildCount() end
            widget.onSetup = function(self) order[#order + 1] = 'setup ' .. self:getChildCount() end
            return widget
        end
    )");
    writeUi("probe.zbui", "Probe < UIWidget\n  __class: ProbeWidget\nProbe\n  UIWidget\n");
    ASSERT_NE(g_ui.displayUI("/probe"), nullptr);
    EXPECT_EQ(text("table.concat(order, ', ')"), "create 0, setup 1");

    const LogCapture log;
    EXPECT_EQ(g_ui.createWidget("Unknown", nullptr), nullptr);
    EXPECT_TRUE(log.saw("ERROR: Failed to create widget from style 'Unknown': 'Unknown' is not a defined style"));
}

// A style's widget is made by its class's `create` as scripts see it at that
// moment: inherited by a class of scripts, replaced by a script, and the
// widget's source names the script that loaded the text either way.
TEST_F(UIStylesTest, aStylesClassMakesItsWidgetWithTheCreateScriptsSee)
{
    g_lua.loadBuffer(R"(
        ScriptPanel = setmetatable({}, { __index = UIWidget })
        text = 'Panel < UIWidget\n  __class: ScriptPanel\nPanel\n  id: made\n'
        function load()
            local widget = g_ui.loadUIFromString(text, rootWidget)
            local result = widget and widget:getId() .. ' ' .. widget:getClassName() .. ' ' .. widget:getSource() or 'nil'
            if widget then widget:destroy() end
            return result
        end
    )", "@/modules/game/panels.lua");
    g_lua.call(0, 0);
    run("rootWidget = g_ui.getRootWidget()");
    EXPECT_EQ(text("load()"), "made UIWidget /modules/game/panels.lua:5");

    run(R"(
        made = 0
        local nativeCreate = UIWidget.create
        UIWidget.create = function() made = made + 1 return nativeCreate() end
    )");
    // The replacement's tail call leaves no level of its own.
    EXPECT_EQ(text("load()"), "made UIWidget /modules/game/panels.lua:5");
    EXPECT_EQ(text("made"), "1");

    run("ScriptPanel.create = function() return nil end");
    const LogCapture log;
    EXPECT_EQ(text("load()"), "nil");
    EXPECT_EQ(text("made"), "1");
    EXPECT_TRUE(log.saw("unable to create widget of type 'ScriptPanel'"));
}

TEST_F(UIStylesTest, untrustedTextThatCouldRunScriptsIsRefusedWhole)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"a handler at the top", "UIWidget\n  id: w\n  @onClick: print('x')\n", "@onClick"},
        {"a value field nested", "UIWidget\n  UIWidget\n    &answer: os.exit()\n", "&answer"},
        {"an expression in a state style", "UIWidget\n  $hover:\n    !text: tostring(1)\n", "!text"},
        {"a class of its own", "Evil < UIWidget\n  __class: os\nEvil\n", "__class"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        EXPECT_EQ(g_ui.loadUIFromString(row.text, g_ui.getRootWidget(), true), nullptr);
        EXPECT_TRUE(log.saw(std::string("the key '") + row.key + "' at (string):")) << log.text();
        EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 0);
    }

    // Its declarations, and the implicit roots they name, serve its own
    // load and leave the program's styles.
    g_ui.importStyleFromZBML(declaration("Button < UIWidget", "red"));
    const UIWidgetPtr made = g_ui.loadUIFromString(
        "Button < UIWidget\n  color: green\nBadge < UIServerBadge\nButton\n  id: fromServer\n", g_ui.getRootWidget(), true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getColor(), Color(0, 255, 0));
    EXPECT_EQ(g_ui.getStyle("Button")->valueAt<std::string>("color", ""), "red");
    EXPECT_FALSE(g_ui.hasStyle("Badge"));
    EXPECT_FALSE(g_ui.hasStyle("UIServerBadge"));
    EXPECT_FALSE(g_ui.hasStyle("uiserverbadge"));

    // The same text as the program's own is loaded, and what it names is the program's.
    const UIWidgetPtr trusted =
        g_ui.loadUIFromString("Badge < UIServerBadge\nUIWidget\n  id: w\n  @onClick: print('x')\n", g_ui.getRootWidget());
    ASSERT_NE(trusted, nullptr);
    EXPECT_EQ(trusted->getId(), "w");
    EXPECT_TRUE(g_ui.hasStyle("UIServerBadge"));
}

// Each widget of a style applies the values read once; a copy of the style
// without them is read property by property. Both give the same widget and
// the same messages, also for a value that does not read, which ends the
// pass there for every widget.
TEST_F(UIStylesTest, aStylesReadValuesApplyAsItsNodeReadPropertyByProperty)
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
        "overflow: scroll\n  position: ABSOLUTE\n  float: right\n  justify-items: center\n  clear: Both",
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
TEST_F(UIStylesTest, aStyleChangedInPlaceReachesTheNextWidget)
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
TEST_F(UIStylesTest, aRedeclaredOrReloadedStyleReachesTheNextWidget)
{
    writeUi("styles/buttons.zbui", "Button < UIWidget\n  color: red\nBig < Button\n  size: 40 20\n");
    ASSERT_TRUE(g_ui.importStyle("/styles/buttons"));
    EXPECT_EQ(made("Button")->getColor(), Color(255, 0, 0));
    EXPECT_EQ(made("Big")->getColor(), Color(255, 0, 0));

    writeUi("styles/buttons.zbui", "Button < UIWidget\n  color: blue\n");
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
