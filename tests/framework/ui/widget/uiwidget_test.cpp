// The widget object: ids, the creating script's location, the statistics'
// census, and what scripts see of the tree.

#include <support/widgetfixture.h>

#include <framework/core/stats.h>
#include <framework/core/statswidgetcensus.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widgetcensus.h>

#include <support/logcapture.h>

// Checks widget identity and tree behaviour, mostly from Lua: a script builds widgets, leaves its
// findings in a global such as ids, sources or results, and text() reads them back for comparison.
// The census test builds its tree from C++ instead, under a root that it creates and terminates
// itself. Scripts destroy the widgets they make, including those taken out of a parent, since
// destroying the parent no longer reaches them.
TEST_F(WidgetLuaTest, idsCountUpAndAreNeverReused)
{
    run(R"(
        local first = UIWidget.create()
        local number = tonumber(first:getId():match('^widget(%d+)$'))
        first:destroy()
        local second = UIWidget.create(1, 2)
        local third = UIWidget.create()
        ids = { number, second:getId(), third:getId(), second:getClassName() }
        second:destroy()
        third:destroy()
    )");
    // Other widgets may have been made earlier in the process, so the first number is read rather
    // than assumed. If it is 7, the next ids must be widget8 and widget9, although the first
    // widget was destroyed before they were made.
    const int number = std::stoi(text("ids[1]"));
    EXPECT_GE(number, 1);
    EXPECT_EQ(text("ids[2]"), "widget" + std::to_string(number + 1));
    EXPECT_EQ(text("ids[3]"), "widget" + std::to_string(number + 2));
    EXPECT_EQ(text("ids[4]"), "UIWidget");
}

TEST_F(WidgetLuaTest, theSourceNamesTheFirstScriptOutsideTheLibraries)
{
    // A library function, as if loaded from the libraries' folder, that
    // makes the widget for its caller.
    g_lua.loadBuffer("function makeWidget() local widget = UIWidget.create() return widget end", "@/corelib/ui/widgets.lua");
    g_lua.call(0, 0);
    // The widget passes through a local because "return UIWidget.create()" would be a tail call,
    // for which Lua discards the calling function's frame and with it the location to report.
    g_lua.loadBuffer("function makeDirectly() local widget = UIWidget.create() return widget end", "@/modules/game/direct.lua");
    g_lua.call(0, 0);
    run(R"(
        local viaLibrary = makeWidget()
        local direct = makeDirectly()
        sources = { viaLibrary:getSource(), direct:getSource() }
        viaLibrary:destroy()
        direct:destroy()
    )");
    EXPECT_EQ(text("sources[1]"), "test:2");
    EXPECT_EQ(text("sources[2]"), "/modules/game/direct.lua:1");
}

TEST_F(WidgetLuaTest, childrenWithExplicitIdsArePublishedInTheParentsFields)
{
    run(R"(
        parent = UIWidget.create()
        local named = UIWidget.create()
        named:setId('ok')
        parent:addChild(named)
        local plain = UIWidget.create()
        parent:addChild(plain)
        -- A field the script set is never overwritten.
        parent.taken = 'mine'
        local clash = UIWidget.create()
        clash:setId('taken')
        parent:addChild(clash)
        results = {
            parent.ok == named,
            tostring(parent[plain:getId()]),
            parent.taken,
            parent:getChildById('taken') == clash,
        }
        parent:removeChild(named)
        results[5] = tostring(parent.ok)
        -- A new id of a child moves its field.
        plain:setId('renamed')
        results[6] = parent.renamed == plain
        parent:destroy()
    )");
    EXPECT_EQ(text("results[1]"), "true");
    // The plain child still had its generated id, so no field was made for it. Once it is given an
    // explicit id, results[6] finds it.
    EXPECT_EQ(text("results[2]"), "nil");
    EXPECT_EQ(text("results[3]"), "mine");
    // The clash affects only the field: the child is still added and can be found by its id.
    EXPECT_EQ(text("results[4]"), "true");
    EXPECT_EQ(text("results[5]"), "nil");
    EXPECT_EQ(text("results[6]"), "true");
}

TEST_F(WidgetLuaTest, scriptsSeeTheTreeOperationsAndTheirRefusals)
{
    // The capture has to exist before the script runs, since both refusals are logged during it.
    const LogCapture log;
    run(R"(
        local a = UIWidget.create()
        local b = UIWidget.create()
        local c = UIWidget.create()
        b:setId('b')
        c:setId('c')
        a:addChild(b)
        a:insertChild(-1, c)
        a:addChild(a)
        b:addChild(a)
        local ids = {}
        for i, child in ipairs(a:getChildren()) do ids[i] = child:getId() end
        result = table.concat(ids, ' ') .. ' ' .. a:getChildIndex(b) .. ' ' .. a:getChildIndex(c)
        a:reorderChildren({ b, c })
        a:removeChildByIndex(-1)
        result = result .. ' ' .. a:getChildCount() .. ' ' .. a:getLastChild():getId()
        a:destroy()
        c:destroy()
    )");
    // Inserting c at -1 puts it before b, so -1 means the last child's place, not the end of the
    // list. Indices count from 1: b is 2 and c is 1. After reordering to b, c, removal at -1 takes
    // c and leaves one child, b.
    EXPECT_EQ(text("result"), "c b 2 1 1 b");
    // One refusal is for adding a to itself, the other for adding a to its own child b.
    EXPECT_EQ(widgettest::occurrences(log.text(), "attempt to add a widget into itself or one of its descendants"), 2u);
}

TEST_F(WidgetTest, theCensusCountsTheTreeFromTheRootAndTheWidgetsItDoesNotReach)
{
    g_ui.createRoot();
    const UIWidgetPtr root = g_ui.getRootWidget();
    const UIWidgetPtr panel = make("panel", root);
    make("button", panel);
    const UIWidgetPtr stray = make("stray");

    const WidgetCensus census = takeUIWidgetCensus();
    ASSERT_EQ(census.roots.size(), 1u);
    EXPECT_EQ(census.roots[0].id, "root");
    // The count covers all descendants but not the root itself: panel and button make 2. The
    // children list holds direct children, so only panel is there.
    EXPECT_EQ(census.roots[0].count, 2u);
    ASSERT_EQ(census.roots[0].children.size(), 1u);
    EXPECT_EQ(census.roots[0].children[0].id, "panel");
    // The stray has no parent and so is unreached. Only bounds are checked because other widgets
    // may be alive, and the total must be larger as it includes the root's tree.
    EXPECT_GE(census.unreached, 1u);
    EXPECT_LT(census.unreached, g_stats.getWidgets().size());
    g_ui.terminate();
    EXPECT_EQ(g_ui.getRootWidget(), nullptr);
    // The local pointer keeps the object alive past terminate, so its destroyed state can still be
    // asked for.
    EXPECT_TRUE(root->isDestroyed());
}
