// Styles and UI documents from a scratch work directory: inheritance,
// unique and implicit styles, variants, main widgets, child declarations,
// the creation callbacks, and the untrusted mode for server text.

#include "widgetfixture.h"

#include <framework/lua/luainterface.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/uimanager.h>

#include <support/logcapture.h>
#include <support/vfsfixture.h>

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

    // Its declarations serve its own load and leave the program's styles.
    g_ui.importStyleFromZBML(declaration("Button < UIWidget", "red"));
    const UIWidgetPtr made =
        g_ui.loadUIFromString("Button < UIWidget\n  color: green\nButton\n  id: fromServer\n", g_ui.getRootWidget(), true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getColor(), Color(0, 255, 0));
    EXPECT_EQ(g_ui.getStyle("Button")->valueAt<std::string>("color", ""), "red");

    // The same text as the program's own is loaded.
    const UIWidgetPtr trusted = g_ui.loadUIFromString("UIWidget\n  id: w\n  @onClick: print('x')\n", g_ui.getRootWidget());
    ASSERT_NE(trusted, nullptr);
    EXPECT_EQ(trusted->getId(), "w");
}
