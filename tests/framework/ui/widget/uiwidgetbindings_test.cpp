// What scripts see of widgets and layouts at the binding boundary: the
// argument conversions, the aliases and the factories.

#include <support/widgetfixture.h>

#include <framework/lua/luaobject.h>
#include <framework/ui/layouts/uiboxlayout.h>
#include <framework/ui/layouts/uigridlayout.h>
#include <framework/ui/uitranslator.h>

namespace {

// Checks how values change on their way between Lua and C++. In one direction publish makes a
// native object a Lua global, a script acts on it, and the result is read from the C++ side; in
// the other, scripts create the widgets and hand back strings. Most checks are rows of a table run
// in order against shared objects, so a row can depend on what earlier rows left behind.
// SCOPED_TRACE names the failing row.
class WidgetBindingsTest : public WidgetLuaTest
{
protected:
    template<typename T>
    void publish(const std::string& name, const std::shared_ptr<T>& object)
    {
        luavalue_push(object);
        g_lua.setGlobal(name);
    }
};

TEST_F(WidgetBindingsTest, argumentsArriveAsTheirNativeTypesSay)
{
    const UIWidgetPtr parent = widgets.make("parent");
    // Only the parent keeps these children, and the rows below reach them by id or position.
    for (const char* id : {"a", "b", "c"})
        widgets.make(id, parent);
    publish("parent", parent);
    const UIVerticalLayoutPtr box = UIVerticalLayout::create(parent);
    publish("box", box);
    const UIGridLayoutPtr grid = UIGridLayout::create(parent);
    publish("grid", grid);

    // Numbers too large for the native type wrap around: 200 - 256 = -56, 300 - 256 = 44, 70000 -
    // 65536 = 4464 and 70001 - 65536 = 4465. The child rows build on each other: removing c leaves
    // a and b, the reordering then puts b first, and a is renamed last. Moving or inserting a row
    // can change what later ones see.
    const struct
    {
        const char* name;
        const char* script;
        std::function<std::string()> read;
        std::string expected;
    } cases[] = {
        {"spacing is a signed byte", "box:setSpacing(200)", [&] { return std::to_string(box->getSpacing()); }, "-56"},
        {"columns are a byte", "grid:setNumColumns(300)", [&] { return std::to_string(grid->getNumColumns()); }, "44"},
        {"lines are 16 bits", "grid:setNumLines(70000)", [&] { return std::to_string(grid->getNumLines()); }, "4464"},
        {"a negative child index counts from the end", "parent:removeChildByIndex(-1)",
            [&] { return widgettest::idsOf(parent->getChildren()).back(); }, "b"},
        {"a list skips what is no widget", "parent:reorderChildren({parent:getChildById('b'), 7, parent:getChildById('a')})",
            [&] { return widgettest::idsOf(parent->getChildren()).front(); }, "b"},
        {"rotate is setRotation", "parent:rotate(45)", [&] { return std::to_string(static_cast<int>(parent->getRotation())); }, "45"},
        {"setWidgetId is setId", "parent:getChildById('a'):setWidgetId('renamed')",
            [&] { return parent->getChildById("renamed") ? "found" : "missing"; }, "found"},
        {"a text and its flag", "parent:setText('hi', true) parent:setTextOverflowLength(70001)",
            [&] { return parent->getText() + " " + std::to_string(parent->getTextOverflowLength()); }, "hi 4465"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        run(row.script);
        // The reader captures the objects by reference and is called after the script, so it sees
        // the state the script left.
        EXPECT_EQ(row.read(), row.expected);
    }
}

TEST_F(WidgetBindingsTest, theShortMethodsAnswerAsTheirTablesSay)
{
    // With inclusive edges this rectangle covers x from -3 to 0 and y from 10 to 20, which the
    // geometry rows below rely on.
    run("w = UIWidget.create() w:setRect({ x = -3, y = 10, width = 4, height = 11 })");
    // The first row sets display 4. If the second false saved again it would store 0, and the
    // final true could not bring 4 back. The next row notes the hidden state in a local before
    // restoring it, so later rows get a visible widget. The centre is (-3 + 0) / 2 = -1.5, cut to
    // -1, and (10 + 20) / 2 = 15. The first intersecting rectangle shares just the pixel (0, 10);
    // starting at x = 1 it misses the right edge at 0.
    const struct
    {
        const char* name;
        const char* script;
        const char* expected;
    } cases[] = {
        // A second false keeps the display saved by the first.
        {"condition false twice, then true", "w:setDisplay(4) w:setConditionIf(false) w:setConditionIf(false) w:setConditionIf(true) "
            "return w:getDisplay() .. ' ' .. tostring(w:isVisible())", "4 true"},
        {"condition false hides", "w:setConditionIf(false) local shown = w:getDisplay() .. ' ' .. tostring(w:isVisible()) "
            "w:setConditionIf(true) return shown", "0 false"},
        {"centre truncates toward zero", "return pointtostring(w:getCenter())", "-1 15"},
        {"an edge line intersects", "return tostring(w:intersects({ x = 0, y = 0, width = 5, height = 11 }))", "true"},
        {"one pixel past does not", "return tostring(w:intersects({ x = 1, y = 0, width = 5, height = 11 }))", "false"},
        {"no children", "return tostring(w:getFirstChild()) .. ' ' .. #w:getReverseChildren() .. ' ' .. tostring(w:hasChildren())",
            "nil 0 false"},
        {"a nil widget gets the default", "return #UIWidget.getChildren(nil)", "0"},
        {"clearText", "w:setText('x') w:clearText() return '[' .. w:getText() .. ']'", "[]"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The script's single return value is left on the Lua stack and popString takes it off, so
        // the rows do not pile up values.
        run(row.script, 1);
        EXPECT_EQ(g_lua.popString(), row.expected);
    }
    run("w:destroy()");
}

TEST_F(WidgetBindingsTest, factoriesIgnoreTheirArgumentsAndLayoutFactoriesInstallNothing)
{
    run("w = UIWidget.create(1, 2) q = UIQrCode.create('x') p = UIParticles.create(3)\n"
        "v = UIVerticalLayout.create(w) g = UIGridLayout.create(w)");
    EXPECT_EQ(text("w:getClassName() .. ' ' .. q:getClassName() .. ' ' .. p:getClassName()"), "UIWidget UIQrCode UIParticles");
    // Nothing stands between the space and the 1 because the code is empty: the 'x' given to
    // create was ignored. The 1 is the default border. w has no layout even though two were
    // created for it.
    EXPECT_EQ(text("tostring(w:getParent()) .. ' ' .. q:getCode() .. q:getCodeBorder() .. ' ' .. tostring(w:getLayout())"), "nil 1 nil");
    // The layout knows its widget although the widget does not know the layout. The type test
    // works both as a method and as a function of UILayout taking the object.
    EXPECT_EQ(text("v:getParentWidget() == w and g:isUIGridLayout() and UILayout.isUIGridLayout(g) and not UILayout.isUIGridLayout(v)"),
        "true");
    // setText is looked up on the UIQrCode class table itself, which shows that inherited methods
    // can be reached there without an object.
    EXPECT_EQ(text("UIQrCode.__baseName .. ' ' .. UIParticles.__baseName .. ' ' .. type(UIQrCode.setText)"), "UIWidget UIWidget function");
    run("w:destroy() q:destroy() p:destroy()");
}

TEST_F(WidgetBindingsTest, widgetsTakeAndGiveMarkupAsTables)
{
    run("w = UIWidget.create()\n"
        "w:mergeStyle({ ['text'] = 'from a table', ['text-align'] = 'left' })\n"
        "style = w:getStyle()");
    // The alignment goes in as a word and comes back as a number. The expected number is computed
    // with the same parser, so the test does not depend on the enum's values.
    EXPECT_EQ(text("w:getText() .. ' ' .. w:getTextAlign()"), "from a table " + std::to_string(Fw::parseAlignment("left")));
    EXPECT_EQ(text("style['text']"), "from a table");
    run("w:destroy()");
}

}
