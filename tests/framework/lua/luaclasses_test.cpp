/*
 * Checks how bound C++ classes look and behave from Lua: the tables made for a class, method
 * lookup through its bases, fields and accessors, equality, and ownership. Several tests push one
 * std::shared_ptr twice, so that two userdata stand for the same object, and then read the effect
 * through Lua expressions or through getUseCount. Fields belong to the object, not to a userdata,
 * so one stored through the first is seen through the second. Own fields and accessors win over
 * the methods of the class table.
 */
#include "binderfixture.h"

#include <support/logcapture.h>

namespace {

using LuaClassesTest = BinderTest;

TEST_F(LuaClassesTest, ClassIsThreeTablesNamedAfterItAndItsBase)
{
    // Each row is a Lua expression and its value as text. A class X is reached through the globals
    // X for its methods, X_fieldmethods for its accessors and X_mt for the metatable of its
    // objects. The root LuaObject names itself as its base, and a singleton is a plain table
    // without a metatable.
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"ShapeSquare.__name", "ShapeSquare"},
        {"ShapeSquare.__baseName", "ShapeBase"},
        {"ShapeSquare_fieldmethods.__name", "ShapeSquare"},
        {"ShapeSquare_mt.__baseName", "ShapeBase"},
        {"ShapeSquare_mt.methods == ShapeSquare", "true"},
        {"ShapeSquare_mt.fieldmethods == ShapeSquare_fieldmethods", "true"},
        {"type(ShapeSquare_mt.__index)", "function"},
        {"type(ShapeSquare_mt.__gc)", "function"},
        {"ShapeSquare_mt.__index == ShapeBase_mt.__index", "false"},
        {"ShapeSquare_mt.__tostring", "nil"},
        {"LuaObject.__baseName", "LuaObject"},
        {"getmetatable(LuaObject)", "nil"},
        {"ShapeBase.__baseName", "LuaObject"},
        {"getmetatable(g_shapes)", "nil"},
        {"type(g_shapes.count)", "function"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(text(row.expression), row.expected);
    }
}

TEST_F(LuaClassesTest, RegistrationLeavesTheStackAsItWas)
{
    // The marker at the bottom catches both kinds of mistake: a registration that leaves a value
    // behind changes the height, and one that pops too much takes the marker away.
    g_lua.pushString("below");
    g_lua.registerClass("Loose", "ShapeBase");
    g_lua.registerSingletonClass("g_loose");
    g_lua.bindSingletonFunction("g_loose", "count", &ShapeRegistry::count, &g_shapes);
    g_lua.bindGlobalFunction("looseMultiply", &multiply);
    g_lua.bindClassMemberFunction<ShapeBase>("value2", &ShapeBase::value);
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_EQ(g_lua.toString(1), "below");
}

TEST_F(LuaClassesTest, DerivedObjectReachesItsBasesAndTheVirtualOverride)
{
    run("square = ShapeSquare.create()\n"
        "square:setValue(3)");
    // The value 3 was set through a method of the base and is used by the square: 3 * 3 = 9.
    EXPECT_EQ(text("square:area()"), "9");
    EXPECT_EQ(text("square:value()"), "3");
    EXPECT_EQ(text("square:kind()"), "square");
    // The function is taken from the base table, yet the answer is that of the square, since the
    // C++ call is virtual.
    EXPECT_EQ(text("ShapeBase.kind(square)"), "square");
    EXPECT_EQ(text("square:getClassName()"), "ShapeSquare");
    EXPECT_EQ(text("ShapeBase.create():getClassName()"), "ShapeBase");
    EXPECT_EQ(text("square:label()"), "square 3");
    EXPECT_EQ(text("square.missing"), "nil");
}

TEST_F(LuaClassesTest, ClassRegisteredBeforeItsBaseInheritsNothing)
{
    // The link to the base is made while a class is registered. No table named Late exists at that
    // moment, so Early gets no __index, and registering Late afterwards does not change that.
    // Bases have to be registered first.
    g_lua.registerClass("Early", "Late");
    g_lua.registerClass("Late", "LuaObject");
    run("Late.hello = function() return 1 end");
    EXPECT_EQ(text("Early.hello"), "nil");
    EXPECT_EQ(text("getmetatable(Early).__index"), "nil");
}

TEST_F(LuaClassesTest, FieldsBelongToTheirObjectOnly)
{
    run("a = ShapeBase.create()\n"
        "b = ShapeBase.create()\n"
        "a.x = 5\n"
        "a.value = 1");
    EXPECT_EQ(text("a.x"), "5");
    EXPECT_EQ(text("b.x"), "nil");
    // Had the store gone to the class table, it would show up here and in every other object of
    // the class.
    EXPECT_EQ(text("rawget(ShapeBase, 'x')"), "nil");
    // A field named like a method shadows it for that object alone.
    EXPECT_EQ(text("a.value"), "1");
    EXPECT_EQ(text("b:value()"), "0");
    EXPECT_EQ(text("LuaObject.getFieldsTable(a).x"), "5");
    // An object without fields has no fields table at all, and a value that is no object gives nil
    // instead of an error.
    EXPECT_EQ(text("LuaObject.getFieldsTable(b)"), "nil");
    EXPECT_EQ(text("LuaObject.getFieldsTable(5)"), "nil");
}

// An object's userdata may change their metatable when it gains its first
// field: the userdata still compare equal, and their metatables still name
// the class and its tables.
TEST_F(LuaClassesTest, UserdataOfAnObjectThatGainsAFieldStayAlike)
{
    const auto shape = std::make_shared<ShapeBase>();
    // Both userdata exist before the first field is stored, so the second one has to learn of a
    // field that was set through the first.
    for (const char* name : {"first", "second"}) {
        g_lua.pushObject(shape);
        g_lua.setGlobal(name);
    }
    run("first.note = 'kept'");
    EXPECT_EQ(text("first == second"), "true");
    EXPECT_EQ(text("second.note"), "kept");
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        const std::string metatable = std::string("getmetatable(") + name + ")";
        EXPECT_EQ(text(metatable + " == ShapeBase_mt"), "true");
        EXPECT_EQ(text(metatable + ".__name"), "ShapeBase");
        EXPECT_EQ(text(metatable + ".methods == ShapeBase"), "true");
        EXPECT_EQ(text(metatable + ".fieldmethods == ShapeBase_fieldmethods"), "true");
        EXPECT_EQ(text(std::string(name) + ":value()"), "0");
    }
}

TEST_F(LuaClassesTest, FieldsOutliveTheUserdataOfTheirObject)
{
    const auto shape = std::make_shared<ShapeBase>();
    g_lua.pushObject(shape);
    g_lua.setGlobal("shape");
    run("shape.note = 'kept'\n"
        "shape = nil");
    g_lua.collectGarbage();
    // Only the local pointer still owns the object. The fields were therefore not kept by holding
    // on to the userdata, and the next push has to find them again through the object.
    EXPECT_EQ(shape->getUseCount(), 1);

    g_lua.pushObject(shape);
    g_lua.setGlobal("again");
    EXPECT_EQ(text("again.note"), "kept");
}

TEST_F(LuaClassesTest, AccessorsOfTheFieldMethodsTableAnswerForTheField)
{
    const LogCapture capture;
    // Assigning 14 to double calls set_double, which stores 14 / 2 = 7 as the value; reading it
    // calls get_double, which gives 7 * 2 = 14. No field named double is created, so the object
    // still has no fields table.
    run("ShapeBase_fieldmethods.get_double = function(self) return self:value() * 2 end\n"
        "ShapeBase_fieldmethods.set_double = function(self, v) self:setValue(v / 2) end\n"
        "ShapeBase_fieldmethods.get_pair = function(self) return 1, 2 end\n"
        "square = ShapeSquare.create()\n"
        "square.double = 14");
    EXPECT_EQ(text("square:value()"), "7");
    EXPECT_EQ(text("square.double"), "14");
    EXPECT_EQ(text("LuaObject.getFieldsTable(square)"), "nil");

    // One result was asked for: two are a failure that gives nil.
    EXPECT_EQ(text("square.pair"), "nil");
    EXPECT_TRUE(capture.saw("ERROR: protected lua call failed: "));
}

TEST_F(LuaClassesTest, TwoPushesOfOneObjectAreEqualButDistinctValues)
{
    const auto shape = std::make_shared<ShapeBase>();
    for (const char* name : {"first", "second"}) {
        g_lua.pushObject(shape);
        g_lua.setGlobal(name);
    }
    // Lua table keys are matched by raw identity, without __eq. The two userdata are thus separate
    // keys, and storing 2 under the second leaves the 1 under the first.
    run("other = ShapeBase.create()\n"
        "keys = {}\n"
        "keys[first] = 1\n"
        "keys[second] = 2");
    EXPECT_EQ(text("first == second"), "true");
    EXPECT_EQ(text("rawequal(first, second)"), "false");
    EXPECT_EQ(text("keys[first]"), "1");
    EXPECT_EQ(text("first == other"), "false");
    EXPECT_EQ(text("first == 1"), "false");
    // The local pointer and the two userdata each hold one share of the object.
    EXPECT_EQ(shape->getUseCount(), 3);
}

TEST_F(LuaClassesTest, CollectingTheUserdataReleasesItsOwnership)
{
    const LogCapture capture;
    const auto shape = std::make_shared<ShapeBase>();
    g_lua.pushObject(shape);
    g_lua.setGlobal("shape");
    // One share is held by the local pointer, the other by the userdata.
    EXPECT_EQ(shape->getUseCount(), 2);
    // A handler called by hand (through the metatable) empties the userdata
    // once; the userdata is then no object, and its own collection later is
    // harmless.
    run("getmetatable(shape).__gc(shape)\n"
        "getmetatable(shape).__gc(shape)\n"
        "getmetatable(shape).__gc(io.stdout)");
    // Only one share was given up: the second call on the same userdata and the one on the foreign
    // io.stdout took nothing more.
    EXPECT_EQ(shape->getUseCount(), 1);
    // The emptied userdata acts as a nil object: the member call is skipped with a warning and
    // gives 0, without raising an error.
    EXPECT_EQ(text("shape:value()"), "0");
    EXPECT_TRUE(capture.saw("Lua warning: member function call skipped because the passed object is nil"));
    run("shape = nil");
    g_lua.collectGarbage();
    // Collecting the userdata must not release a second time, or the object would be destroyed
    // while the local pointer still refers to it.
    EXPECT_EQ(shape->getUseCount(), 1);
}

TEST_F(LuaClassesTest, UserdataThatIsNoObjectIsRefused)
{
    // A foreign userdata, even dressed with a class metatable, is never read
    // as an object.
    run("proxy = newproxy(true)\n"
        "getmetatable(proxy).__index = ShapeBase_mt.__index");
    // The lookup itself works on any userdata that carries the class __index, so finding a method
    // proves nothing about the value. The refusal comes later, when the call casts its self
    // argument.
    EXPECT_EQ(text("proxy.value == ShapeBase.value"), "true");
    EXPECT_EQ(text("proxy.anything"), "nil");
    EXPECT_NE(errorOf("proxy:value()").find("attempt to cast a 'userdata' lua value"), std::string::npos);
    EXPECT_EQ(text("LuaObject.getFieldsTable(io.stdout)"), "nil");
    const std::string error = errorOf("ShapeBase.value(io.stdout)");
    EXPECT_TRUE(
        error.starts_with("C++ call failed: LUA ERROR: attempt to cast a 'userdata' lua value to 'class std::shared_ptr<class ShapeBase>'"))
        << error;
}

TEST_F(LuaClassesTest, KeysThatAreNoStringsAreReadByTheirText)
{
    // The key 7 is looked up as '7', while true has no text and is looked up as the empty string.
    // The key 8 becomes '8', for which there is no entry.
    run("ShapeBase['7'] = 'seven'\n"
        "ShapeBase[''] = 'empty'\n"
        "shape = ShapeBase.create()");
    EXPECT_EQ(text("shape[7]"), "seven");
    EXPECT_EQ(text("shape[true]"), "empty");
    EXPECT_EQ(text("shape[8]"), "nil");
}

// The method lookup is compiled into the traces of the scripts that use it.
// Whatever comes before the class table once it exists (an own field of the
// object, an accessor) must win there too, in a trace made before it came.
struct LaterLookupCase
{
    // Becomes part of the test name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Lua code run after the trace exists; empty for the native store.
    const char* change;
    const char* expected;

    // Lets GoogleTest show a failing row by its name instead of its raw bytes.
    friend void PrintTo(const LaterLookupCase& row, std::ostream* out) { *out << row.name; }
};

class LaterLookupTest : public BinderTest, public testing::WithParamInterface<LaterLookupCase>
{};

TEST_P(LaterLookupTest, winsOverTheMethodLookedUpBefore)
{
    const auto shape = std::make_shared<ShapeBase>();
    // Two userdata of one object, so that a change made through either can be checked through
    // both.
    for (const char* name : {"shape", "again"}) {
        g_lua.pushObject(shape);
        g_lua.setGlobal(name);
    }
    // The loop is long enough for LuaJIT, which by default compiles a loop after some dozens of
    // rounds. The method is turned into the word 'method', and any other value is returned as it
    // was read.
    run("function readValue(o)\n"
        "    local seen\n"
        "    for i = 1, 500 do seen = o.value end\n"
        "    return seen == ShapeBase.value and 'method' or seen\n"
        "end\n"
        "other = ShapeBase.create()");
    // This has to run before the change, because it is what creates the trace; if the method is
    // not found here, the rest of the test means nothing.
    ASSERT_EQ(text("readValue(shape)"), "method");

    // The first character is tested: an empty text selects the store made from C++.
    if (*GetParam().change)
        run(GetParam().change);
    else
        shape->setLuaField("value", std::string("native"));
    EXPECT_EQ(text("readValue(shape)"), GetParam().expected);
    EXPECT_EQ(text("readValue(again)"), GetParam().expected);
}

// The rows cover a store through either userdata or from C++, and an accessor in the class or in
// its root base. In the last row the method must stay visible.
const LaterLookupCase kLaterLookupCases[] = {
    {"fieldStoredThroughTheUserdata", "shape.value = 'own'", "own"},
    {"fieldStoredThroughAnotherUserdata", "again.value = 'own'", "own"},
    {"fieldStoredByNativeCode", "", "native"},
    {"accessorOfTheClass", "ShapeBase_fieldmethods.get_value = function() return 'accessor' end", "accessor"},
    {"accessorOfABase", "LuaObject_fieldmethods.get_value = function() return 'base accessor' end", "base accessor"},
    // A field of another object of the class changes nothing for this one.
    {"fieldOfAnotherObject", "other.value = 'other'", "method"},
};

INSTANTIATE_TEST_SUITE_P(LuaClasses, LaterLookupTest, testing::ValuesIn(kLaterLookupCases),
    [](const auto& param) { return std::string(param.param.name); });

using LuaClassesDeathTest = BinderTest;

TEST_F(LuaClassesDeathTest, PushingAnObjectOfAnUnregisteredClassIsFatal)
{
    // EXPECT_EXIT runs the statement in a child process, so the fatal exit with code 255 does not
    // end the test program. The message is a regular expression, which is why its plus signs and
    // question mark are escaped.
    EXPECT_EXIT(g_lua.pushObject(std::make_shared<ShapeHidden>()), testing::ExitedWithCode(255),
        "metatable for class 'ShapeHidden' not found, did you bind the C\\+\\+ class\\?");
}

}
