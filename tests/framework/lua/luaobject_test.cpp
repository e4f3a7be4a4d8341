#include "binderfixture.h"

#include <framework/core/threadindex.h>

#include <support/logcapture.h>

#include <thread>

namespace {

// A square that scripts see as the global `square`, with a script function
// that records each call of a handler with its arguments.
class LuaObjectTest : public BinderTest
{
protected:
    void SetUp() override
    {
        BinderTest::SetUp();
        m_square = std::make_shared<ShapeSquare>();
        g_lua.pushObject(m_square);
        g_lua.setGlobal("square");
        run("calls = {}\n"
            "function record(name, result) return function(self, ...) calls[#calls + 1] = name .. '(' .. table.concat({...}, ',') .. ')' "
            "return result end end");
    }

    void TearDown() override
    {
        m_square.reset();
        BinderTest::TearDown();
    }

    static std::string calls() { return text("table.concat(calls, ' ')"); }

    std::shared_ptr<ShapeSquare> m_square;
};

TEST_F(LuaObjectTest, FieldCallPassesTheObjectAndTheArgumentsAndLeavesTheResults)
{
    run("square.onMove = function(self, x, label) calls[#calls + 1] = self:kind() .. ':' .. x .. ':' .. label return 'a', 'b' end");
    EXPECT_EQ(m_square->luaCallLuaField("onMove", 4, std::string("east")), 2);
    EXPECT_EQ(g_lua.stackSize(), 2);
    EXPECT_EQ(g_lua.toString(-1), "b");
    g_lua.clearStack();
    EXPECT_EQ(calls(), "square:4:east");
    EXPECT_EQ(m_square->luaCallLuaField("onMissing"), -1);
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaObjectTest, FieldCallReachesAccessorsAndClassFunctions)
{
    run("ShapeSquare.onClassEvent = record('class')\n"
        "ShapeSquare_fieldmethods.get_onViaGetter = function(self) return record('getter') end");
    m_square->callLuaField("onClassEvent", 1);
    m_square->callLuaField("onViaGetter", 2);
    EXPECT_EQ(calls(), "class(1) getter(2)");
}

// A handler is looked up without making a userdata for the object when the
// object has no fields of its own: the class functions, of its class and its
// bases, and those defined after an earlier miss, must still be found.
TEST_F(LuaObjectTest, FieldCallOfAnObjectWithoutOwnFieldsFindsTheFunctionsOfItsClasses)
{
    const auto fresh = std::make_shared<ShapeSquare>();
    EXPECT_EQ(fresh->luaCallLuaField("onBaseEvent"), -1);
    run("ShapeBase.onBaseEvent = record('base')");
    EXPECT_EQ(fresh->luaCallLuaField("onBaseEvent", 3), 1);
    g_lua.clearStack();
    fresh->callLuaField("onFresh");
    run("ShapeSquare.onFresh = record('fresh')");
    const auto other = std::make_shared<ShapeSquare>();
    other->callLuaField("onFresh", 5);
    EXPECT_EQ(calls(), "base(3) fresh(5)");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// The class remembers the names it was found to lack; each way a script may
// give it such a name afterwards must be seen by the next new object.
TEST_F(LuaObjectTest, NameAClassLackedIsFoundOnceAScriptDefinesIt)
{
    struct Case
    {
        const char* name;
        const char* before;
        const char* define;
        const char* call;
    };
    const Case cases[] = {
        {"onRoot", "", "LuaObject.onRoot = record('root')", "root()"},
        {"onBase", "", "ShapeBase.onBase = record('base')", "base()"},
        {"onOwn", "", "ShapeSquare.onOwn = record('own')", "own()"},
        // Stored again after being cleared: the key was in the table.
        {"onAgain", "ShapeSquare.onAgain = record('again') ShapeSquare.onAgain = nil", "ShapeSquare.onAgain = record('again')", "again()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string("calls = {} ") + c.before);
        EXPECT_EQ(std::make_shared<ShapeSquare>()->luaCallLuaField(c.name), -1);
        run(c.define);
        EXPECT_EQ(std::make_shared<ShapeSquare>()->luaCallLuaField(c.name), 1);
        g_lua.clearStack();
        EXPECT_EQ(calls(), c.call);
    }
}

// Names made up without end cannot grow what the class remembers without
// bound, and a name remembered before the limit is still found once defined.
TEST_F(LuaObjectTest, ManyMissingNamesStillLeaveEachOneFindable)
{
    const auto probe = [](const std::string& name) { return std::make_shared<ShapeSquare>()->luaCallLuaField(name); };
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(probe("onMadeUp" + std::to_string(i)), -1);
    run("ShapeSquare.onMadeUp3 = record('three') ShapeSquare.onMadeUp999 = record('last')");
    EXPECT_EQ(probe("onMadeUp3"), 1);
    EXPECT_EQ(probe("onMadeUp999"), 1);
    g_lua.clearStack();
    EXPECT_EQ(calls(), "three() last()");
}

TEST_F(LuaObjectTest, FieldWhoseGetterFailsCountsAsMissing)
{
    const LogCapture capture;
    run("ShapeSquare_fieldmethods.get_onBroken = function() error('getter') end");
    EXPECT_EQ(m_square->luaCallLuaField("onBroken"), -1);
    EXPECT_EQ(g_lua.stackSize(), 0);
    EXPECT_TRUE(capture.saw("test:1: getter"));
}

TEST_F(LuaObjectTest, EventOfAMissingFieldIsRememberedAsMissing)
{
    m_square->callLuaField("onWalk");
    // Stored where the event cache does not look: the event stays skipped.
    run("square.other = 1\n"
        "LuaObject.getFieldsTable(square).onWalk = record('hidden')");
    m_square->callLuaField("onWalk");
    EXPECT_EQ(calls(), "");

    // Assigned through the object, it is seen again.
    run("square.onWalk = record('walk')");
    m_square->callLuaField("onWalk", 7);
    EXPECT_EQ(calls(), "walk(7)");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// The form that leaves its results: a miss is remembered as the events'
// are, and a handler assigned later is called with its results left.
TEST_F(LuaObjectTest, EventCallWithResultsSkipsAKnownMissingFieldUntilOneIsAssigned)
{
    EXPECT_EQ(m_square->luaCallLuaEvent("onRead", 1), -1);
    run("square.other = 1\n"
        "LuaObject.getFieldsTable(square).onRead = record('hidden', true)");
    EXPECT_EQ(m_square->luaCallLuaEvent("onRead", 2), -1);
    EXPECT_EQ(calls(), "");

    run("square.onRead = record('read', true)");
    ASSERT_EQ(m_square->luaCallLuaEvent("onRead", 3), 1);
    EXPECT_TRUE(g_lua.toBoolean(-1));
    g_lua.clearStack();
    EXPECT_EQ(calls(), "read(3)");
}

TEST_F(LuaObjectTest, AssigningNilStillMarksTheEventPresent)
{
    m_square->callLuaField("onTurn");
    run("square.onTurn = nil");
    run("LuaObject.getFieldsTable(square).onTurn = record('turn')");
    m_square->callLuaField("onTurn");
    EXPECT_EQ(calls(), "turn()");
}

TEST_F(LuaObjectTest, TableOfHandlersIsAskedUntilOneAnswersTrue)
{
    run("square.onKey = {record('a', false), record('b', true), record('c', true)}");
    EXPECT_TRUE(m_square->callLuaField<bool>("onKey", 13));
    EXPECT_EQ(calls(), "a(13) b(13)");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaObjectTest, ResultFormGivesTheLastResultOrADefault)
{
    run("square.onTwo = function() return false, true end\n"
        "square.onNumber = function() return 41.9 end\n"
        "square.onText = function() return {} end\n"
        "square.onFails = function() error('no') end");
    EXPECT_TRUE(m_square->callLuaField<bool>("onTwo"));
    EXPECT_EQ(m_square->callLuaField<int>("onNumber"), 41);
    EXPECT_EQ(m_square->callLuaField<int>("onText"), 0);
    EXPECT_FALSE(m_square->callLuaField<bool>("onFails"));
    EXPECT_FALSE(m_square->callLuaField<bool>("onAbsent"));
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaObjectTest, ObjectNotOwnedYetCannotCallScripts)
{
    const LogCapture capture;
    ShapeBase unowned;
    EXPECT_EQ(unowned.luaCallLuaField("onAnything"), -1);
    EXPECT_TRUE(capture.saw("WARNING: (ShapeBase):luaCallLuaField: Calling lua during object construction is not allowed."));
}

TEST_F(LuaObjectTest, CallsFromAnotherThreadAreRefused)
{
    const LogCapture capture;
    run("square.onTick = record('tick')\n"
        "g_ticks = {onTick = record('global')}");
    g_luaThreadIndex = stdext::getThreadIndex();
    int fieldResult = 1;
    bool globalResult = true;
    std::thread([&] {
        fieldResult = m_square->luaCallLuaField("onTick");
        m_square->callLuaField("onNeverSeen");
        globalResult = g_lua.callGlobalField<bool>("g_ticks", "onTick");
    }).join();
    EXPECT_EQ(fieldResult, 0);
    EXPECT_FALSE(globalResult);
    EXPECT_EQ(calls(), "");
    const std::string log = capture.text();
    EXPECT_NE(log.find("WARNING: luaCallLuaField(onTick) is being called outside the context of the lua call."), std::string::npos) << log;
    EXPECT_NE(log.find("WARNING: callGlobalField(g_ticks, onTick) is being called outside the context of the lua call."), std::string::npos)
        << log;

    // The refusal counted no results: the event is not remembered as missing.
    run("LuaObject.getFieldsTable(square).onNeverSeen = record('seen')");
    m_square->callLuaField("onNeverSeen");
    EXPECT_EQ(calls(), "seen()");
}

TEST_F(LuaObjectTest, GlobalFieldCallsOnlyWhatIsThere)
{
    run("g_game = {onStart = record('start'), onAnswer = function() return 'x', true end}\n"
        "g_number = 5");
    g_lua.callGlobalField("g_game", "onStart", 1, 2);
    EXPECT_TRUE(g_lua.callGlobalField<bool>("g_game", "onAnswer"));
    g_lua.callGlobalField("g_game", "onMissing");
    g_lua.callGlobalField("g_absent", "onStart");
    // A global that a script made a number is no table to look into.
    g_lua.callGlobalField("g_number", "onStart");
    EXPECT_EQ(g_lua.luaCallGlobalField("g_absent", "onStart"), 0);
    EXPECT_EQ(calls(), "start(2)");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaObjectTest, UseCountLeavesOutItsOwnTemporaryOwner)
{
    const auto second = m_square;
    EXPECT_EQ(m_square->getUseCount(), 3); // two here, one in Lua
    ShapeBase unowned;
    EXPECT_EQ(unowned.getUseCount(), 0);
}

TEST_F(LuaObjectTest, NativeFieldsAreSeenByScripts)
{
    m_square->setLuaField("speed", 220);
    m_square->setLuaField("label", std::string("big"));
    EXPECT_EQ(text("square.speed .. square.label"), "220big");
    m_square->clearField("speed");
    EXPECT_EQ(text("square.speed"), "nil");
    m_square->getField("label");
    EXPECT_EQ(g_lua.popString(), "big");
    ShapeBase bare;
    bare.getField("anything");
    EXPECT_TRUE(g_lua.isNil());
}

// Copies start with nothing of the original's script side: each fields
// table keeps one owner and is released once, so other objects' tables
// stay intact.
TEST_F(LuaObjectTest, CopyDoesNotShareTheFieldsTable)
{
    auto original = std::make_shared<ShapeBase>();
    original->setLuaField("mine", 1);
    auto copy = std::make_shared<ShapeBase>(*original);
    copy->getField("mine");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    *copy = *original;
    copy.reset();

    auto bystander = std::make_shared<ShapeBase>();
    bystander->setLuaField("theirs", 2);
    original.reset();
    auto later = std::make_shared<ShapeBase>();
    later->setLuaField("new", 3);

    bystander->getField("theirs");
    EXPECT_EQ(g_lua.toInteger(), 2);
    g_lua.pop();
    later->getField("new");
    EXPECT_EQ(g_lua.toInteger(), 3);
    g_lua.pop();
}

TEST_F(LuaObjectTest, CopiedFieldsShareOneTableThatOutlivesTheSource)
{
    run("square.onAttach = record('attach')");
    m_square->callLuaField("onAttach");
    m_square->callLuaField("onMissing");
    auto clone = std::make_shared<ShapeSquare>();
    LuaObject::copyFields(*clone, *m_square);
    g_lua.pushObject(clone);
    g_lua.setGlobal("clone");

    EXPECT_EQ(text("clone.onAttach == square.onAttach"), "true");
    run("clone.extra = 7");
    EXPECT_EQ(text("square.extra"), "7");
    // The cache came along: a field the source found missing is not looked
    // up again until a script assigns it (a native store does not count).
    run("handler = record('missing')");
    g_lua.getGlobal("handler");
    clone->setField("onMissing");
    clone->callLuaField("onMissing");

    run("square = nil");
    m_square.reset();
    run("collectgarbage()");
    clone->callLuaField("onAttach");
    EXPECT_EQ(text("clone.extra"), "7");
    EXPECT_EQ(calls(), "attach() attach()");
}

TEST_F(LuaObjectTest, CopyOntoItselfOrFromAnObjectWithoutFieldsKeepsTheTable)
{
    m_square->setLuaField("kept", 1);
    LuaObject::copyFields(*m_square, *m_square);
    const auto bare = std::make_shared<ShapeSquare>();
    LuaObject::copyFields(*m_square, *bare);
    m_square->getField("kept");
    EXPECT_EQ(g_lua.toInteger(), 1);
    g_lua.pop();
}

TEST_F(LuaObjectTest, ObjectThatOutlivesTheStateReleasesNothing)
{
    auto shape = std::make_shared<ShapeBase>();
    shape->setLuaField("x", 1);
    g_lua.terminate();
    shape.reset();
    g_lua.init();
}

// An object whose last owner is another thread (a drawing task) must not
// touch the registry there: its fields table waits for the Lua thread, which
// releases it at its next poll.
TEST_F(LuaObjectTest, FieldsOfAnObjectDyingOnAnotherThreadAreReleasedOnTheLuaThread)
{
    g_luaThreadIndex = stdext::getThreadIndex();
    auto shape = std::make_shared<ShapeBase>();
    shape->setLuaField("x", 1);
    std::thread([dying = std::move(shape)]() mutable { dying.reset(); }).join();
    EXPECT_EQ(g_lua.getDeferredRefCount(), 1u);

    g_lua.releaseDeferredRefs();
    EXPECT_EQ(g_lua.getDeferredRefCount(), 0u);
    // The freed registry slot is the next one handed out.
    auto probe = std::make_shared<ShapeBase>();
    probe->setLuaField("y", 2);
    auto again = std::make_shared<ShapeBase>();
    again->setLuaField("z", 3);
    again->getField("z");
    EXPECT_EQ(g_lua.toInteger(), 3);
    g_lua.pop();
    g_luaThreadIndex = -1;
}

TEST_F(LuaObjectTest, AReferenceHandedOverBeforeTheStateClosedIsNotReleasedInTheNextOne)
{
    g_luaThreadIndex = stdext::getThreadIndex();
    auto shape = std::make_shared<ShapeBase>();
    shape->setLuaField("x", 1);
    std::thread([dying = std::move(shape)]() mutable { dying.reset(); }).join();
    g_lua.terminate();
    g_lua.init();

    // Registry ids are small and handed out in order: one of these holds
    // the stale id, and releasing it would let the next reference take its slot.
    std::vector<std::shared_ptr<ShapeBase>> live(64);
    for (size_t i = 0; i < live.size(); ++i) {
        live[i] = std::make_shared<ShapeBase>();
        live[i]->setLuaField("n", static_cast<int>(i));
    }
    g_lua.releaseDeferredRefs();
    const auto next = std::make_shared<ShapeBase>();
    next->setLuaField("n", -1);
    for (size_t i = 0; i < live.size(); ++i) {
        live[i]->getField("n");
        EXPECT_EQ(g_lua.toInteger(), static_cast<int>(i));
        g_lua.pop();
    }
    g_luaThreadIndex = -1;
}

}
