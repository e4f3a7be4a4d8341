/*
 * Checks how Lua values turn into native types and back when they cross a bound function. One
 * fixture binds a probe per native type; the tests run tables of Lua expressions through the
 * probes and compare the text that comes back, or the error raised, with the expected one. A
 * second fixture stores Lua functions as std::function objects in static members, and its tests
 * call them from C++ to see how arguments, results, errors, garbage collection and the end of the
 * Lua state are handled.
 */
#include "binderfixture.h"

#include <support/logcapture.h>

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Each probe takes one argument of a native type and gives back, as text,
// the value it received.
class LuaValueCastsTest : public BinderTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the bindings below go into the global g_lua.
        BinderTest::SetUp();
        bindProbe<bool>("asBool");
        bindProbe<int8_t>("asI8");
        bindProbe<uint8_t>("asU8");
        bindProbe<int16_t>("asI16");
        bindProbe<uint16_t>("asU16");
        bindProbe<int>("asInt");
        bindProbe<uint32_t>("asU32");
        bindProbe<int64_t>("asI64");
        bindProbe<uint64_t>("asU64");
        bindProbe<double>("asDouble");
        bindProbe<Fw::LogLevel>("asLevel");
        g_lua.bindGlobalFunction("asFloat", [](float value) { return fmt::format("{}", value); });
        g_lua.bindGlobalFunction("asString", [](const std::string& value) { return "[" + value + "]"; });
        g_lua.bindGlobalFunction("asView", [](std::string_view value) { return "[" + std::string(value) + "]"; });
        // The size shows what text could hide: 'a\0b' arrives here with all 3 bytes, while asView
        // gives only the part before the zero byte.
        g_lua.bindGlobalFunction("stringSize", [](const std::string& value) { return static_cast<int>(value.size()); });
        g_lua.bindGlobalFunction(
            "asShape", [](const std::shared_ptr<ShapeBase>& shape) { return shape ? shape->getClassName() : "empty"; });
    }

    template<typename T>
    static void bindProbe(std::string_view name)
    {
        // The number becomes text in C++, so the result does not depend on how Lua prints numbers;
        // with Lua's own format 18446744073709551615 would lose its last digits.
        g_lua.bindGlobalFunction(name, [](T value) {
            // Enums and one-byte integers go through int, so the text is their number.
            if constexpr (std::is_enum_v<T>)
                return fmt::format("{}", static_cast<int>(value));
            else if constexpr (std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t>)
                return fmt::format("{}", static_cast<int>(value));
            else
                return fmt::format("{}", value);
        });
    }
};

TEST_F(LuaValueCastsTest, ArgumentsConvertAsTheTypeSays)
{
    // Numbers are cut towards zero, then wrapped to the width of the type: -2.9 gives -2, 300 as
    // uint8_t is 300 - 256 = 44, and 200 as int8_t is 200 - 256 = -56. The large uint64_t inputs
    // are values a double holds exactly, so 2^64 + 2^12 wraps to 4096. A LogLevel wraps at 256 as
    // well, 259 becoming 3. A shape of another class gives an empty pointer, not an error.
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"asBool(nil)", "false"},
        {"asBool(false)", "false"},
        {"asBool(0)", "true"},
        {"asBool('')", "true"},
        {"asBool('false')", "true"},
        {"asInt(nil)", "0"},
        {"asInt('12')", "12"},
        {"asInt(' 0x10 ')", "16"},
        {"asInt(3.9)", "3"},
        {"asInt(2.9)", "2"},
        {"asInt(-2.9)", "-2"},
        {"asInt(4294967297)", "1"},
        {"asU8(-1)", "255"},
        {"asU8(300)", "44"},
        {"asU8(256)", "0"},
        {"asI8(200)", "-56"},
        {"asI16(40000)", "-25536"},
        {"asU16(-1)", "65535"},
        {"asU32(-1)", "4294967295"},
        {"asU32(4294967296)", "0"},
        {"asU32(4294967297.5)", "1"},
        {"asI64(-2^53)", "-9007199254740992"},
        {"asU64(-1)", "18446744073709551615"},
        {"asU64(2^63)", "9223372036854775808"},
        {"asU64(2^63 + 2^11)", "9223372036854777856"},
        {"asU64(2^64 + 2^12)", "4096"},
        {"asU64(-(2^64) - 2^12)", "18446744073709547520"},
        {"asLevel(3)", "3"},
        {"asLevel(259)", "3"},
        {"asDouble('2.5e1')", "25"},
        {"asFloat(0.1)", "0.1"},
        {"asFloat(1e300)", "inf"},
        {"asFloat(-1e300)", "-inf"},
        {"asString(nil)", "[]"},
        {"asString(false)", "[]"},
        {"asString({})", "[]"},
        {"asString(12)", "[12]"},
        {"asString(1.5)", "[1.5]"},
        {"stringSize('a\\0b')", "3"},
        {"asView('a\\0b')", "[a]"},
        {"asView(7)", "[7]"},
        {"asShape(nil)", "empty"},
        {"asShape(ShapeSquare.create())", "ShapeSquare"},
        {"asShape(ShapeOther.create())", "empty"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(text(row.call), row.expected);
    }
}

// The values a cast to an integer cannot represent still have a defined
// result; NaN and the infinities give 0.
TEST_F(LuaValueCastsTest, NumbersBeyondAnyIntegerConvertWithoutUndefinedBehaviour)
{
    // Finite values wrap however large they are: 2^40 is a multiple of 2^32, so 2^40 + 5 leaves 5,
    // and 1e300 is a multiple of 256, so a uint8_t gets 0. 2^63 is one above the greatest int64_t
    // and wraps to the least.
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"asInt(0/0)", "0"},
        {"asInt(1/0)", "0"},
        {"asU64(-1/0)", "0"},
        {"asU8(1e300)", "0"},
        {"asI64(2^63)", "-9223372036854775808"},
        {"asInt(2^40 + 5)", "5"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(text(row.call), row.expected);
    }
}

TEST_F(LuaValueCastsTest, ValuesOfTheWrongKindFailWithBothTypeNames)
{
    // A string fails only if it does not read as a number: '12' casts to 12 in the first test,
    // 'twelve' does not.
    const struct
    {
        const char* call;
        const char* message;
    } cases[] = {
        {"asInt(true)", "attempt to cast a 'boolean' lua value to 'int'"},
        {"asInt('twelve')", "attempt to cast a 'string' lua value to 'int'"},
        {"asU64({})", "attempt to cast a 'table' lua value to 'unsigned __int64'"},
        {"asFloat(print)", "attempt to cast a 'function' lua value to 'float'"},
        {"asLevel('x')", "attempt to cast a 'string' lua value to 'enum Fw::LogLevel'"},
        {"asShape(7)", "attempt to cast a 'number' lua value to 'class std::shared_ptr<class ShapeBase>'"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        // Position 0 means that the error starts with this text; what follows it is not compared.
        EXPECT_EQ(errorOf(row.call).find(std::string("C++ call failed: LUA ERROR: ") + row.message), 0u);
    }
}

TEST_F(LuaValueCastsTest, PushesGiveTheLuaFormOfEachType)
{
    // setGlobal takes the pushed value off the stack again, so the size of 0 at the end shows that
    // no push left anything extra.
    const auto pushed = [](auto value) {
        luavalue_push(value);
        g_lua.setGlobal("pushed");
        return text("type(pushed) .. ' ' .. tostring(pushed)");
    };
    EXPECT_EQ(pushed(true), "boolean true");
    EXPECT_EQ(pushed(int8_t{-5}), "number -5");
    EXPECT_EQ(pushed(uint16_t{65535}), "number 65535");
    EXPECT_EQ(pushed(uint32_t{4294967295}), "number 4294967295");
    // Lua holds this as a double and prints 14 significant digits, so 2^53 + 1 comes out rounded.
    EXPECT_EQ(pushed(uint64_t{9007199254740993}), "number 9.007199254741e+15");
    EXPECT_EQ(pushed(2.5f), "number 2.5");
    EXPECT_EQ(pushed(Fw::LogError), "number 4");
    // The length 10 is 7 characters of "string " and 3 bytes of value; without it the literal
    // would end at the zero byte.
    EXPECT_EQ(pushed(std::string("a\0b", 3)), std::string("string a\0b", 10));
    EXPECT_EQ(pushed("literal"), "string literal");
    EXPECT_EQ(pushed(std::shared_ptr<ShapeBase>()), "nil nil");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// The bound lambdas capture nothing and reach the stored callbacks through static members. Statics
// outlive the fixture object, so SetUp and TearDown both clear them and no callback passes from
// one test to the next.
class LuaCallbackTest : public BinderTest
{
protected:
    void SetUp() override
    {
        BinderTest::SetUp();
        s_stored = nullptr;
        s_storedWithArguments = nullptr;
        g_lua.bindGlobalFunction("keep", [](const std::function<void()>& callback) { s_stored = callback; });
        g_lua.bindGlobalFunction("keepWithArguments",
            [](const std::function<void(Fw::LogLevel, std::string_view, int64_t)>& callback) { s_storedWithArguments = callback; });
    }

    void TearDown() override
    {
        s_stored = nullptr;
        s_storedWithArguments = nullptr;
        BinderTest::TearDown();
    }

    static inline std::function<void()> s_stored;
    static inline std::function<void(Fw::LogLevel, std::string_view, int64_t)> s_storedWithArguments;
};

TEST_F(LuaCallbackTest, LuaFunctionRunsWhenNativeCodeCallsIt)
{
    run("calls = 0\n"
        "function counted() calls = calls + 1 return 1, 2, 3 end\n"
        "keep(counted)");
    ASSERT_TRUE(s_stored);
    // A value left on the stack on purpose: the size must still be 1 after both calls, so the
    // three results of counted are dropped and nothing below them is taken.
    g_lua.pushString("below");
    s_stored();
    const std::function<void()> copy = s_stored;
    copy();
    EXPECT_EQ(text("calls"), "2");
    EXPECT_EQ(g_lua.stackSize(), 1);
}

TEST_F(LuaCallbackTest, ArgumentsArriveInOrderWithTheirExactBytes)
{
    // Where math.type does not exist, the fourth entry is the type of time, which shows that an
    // int64_t arrives as a plain number.
    run("function listen(level, message, time) got = {level, message, time, math.type and 0 or type(time)} end\n"
        "keepWithArguments(listen)");
    ASSERT_TRUE(s_storedWithArguments);
    s_storedWithArguments(Fw::LogWarning, std::string_view("a\0b", 3), 1700000000);
    EXPECT_EQ(text("got[1]"), "3");
    EXPECT_EQ(text("#got[2]"), "3");
    EXPECT_EQ(text("got[3]"), "1700000000");
    EXPECT_EQ(text("got[4]"), "number");
}

TEST_F(LuaCallbackTest, NilGivesAnEmptyCallbackAndOtherValuesFail)
{
    run("keep(nil)");
    EXPECT_FALSE(s_stored);
    const std::string error = errorOf("keep(5)");
    EXPECT_EQ(
        error.find("C++ call failed: LUA ERROR: attempt to cast a 'number' lua value to 'class std::function<void __cdecl(void)>'"), 0u)
        << error;
    // Lua can call a table with __call, but the cast goes by the type of the value and refuses it.
    EXPECT_NE(errorOf("keep(setmetatable({}, {__call = print}))").find("'table' lua value"), std::string::npos);
}

TEST_F(LuaCallbackTest, FailuresInsideTheFunctionAreLoggedNotPassedOn)
{
    const LogCapture capture;
    run("keep(function() error('inside the callback') end)\n"
        "held = nil");
    // The function is referenced by nothing but the weak table: still there
    // until a collection.
    EXPECT_NO_THROW(s_stored());
    EXPECT_EQ(g_lua.stackSize(), 0);
    const std::string log = capture.text();
    EXPECT_NE(log.find("ERROR: lua function callback failed: LUA ERROR:\ntest:1: inside the callback\nstack traceback:"), std::string::npos)
        << log;
}

TEST_F(LuaCallbackTest, CollectedFunctionReportsItselfExpired)
{
    const LogCapture capture;
    // No Lua variable names the function, so the collection removes it although s_stored still
    // exists: a stored callback does not keep its function alive.
    run("keep(function() end)");
    g_lua.collectGarbage();
    EXPECT_NO_THROW(s_stored());
    const std::string log = capture.text();
    EXPECT_NE(
        log.find(
            "ERROR: lua function callback failed: LUA ERROR: attempt to call an expired lua function from C++,did you forget to hold a "
            "reference for that function?\nstack traceback:"),
        std::string::npos)
        << log;
}

TEST_F(LuaCallbackTest, CallbackHeldPastTheStateDoesNothing)
{
    // The global name keeps the function from being collected, so only the end of the state is
    // tested here.
    run("function kept() end\n"
        "keep(kept)");
    g_lua.terminate();
    EXPECT_NO_THROW(s_stored());
    // The tear-down that follows gets a state again. The old callback is still held at this point
    // and is released in TearDown, with the new state in place.
    g_lua.init();
}

}
