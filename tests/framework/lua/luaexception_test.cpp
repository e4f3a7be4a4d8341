/*
 * Pins down the text that a LuaException builds and what building it does to the Lua stack. With
 * level -1 the message stays as given, with level 0 a traceback is added, and both empty the
 * stack, whereas a bad cast leaves it alone. The last test does the same without a Lua state.
 */
#include <framework/lua/luaexception.h>
#include <framework/lua/luainterface.h>
#include <framework/lua/typenames.h>

#include <support/luafixture.h>

namespace {

using LuaExceptionTest = LuaFixture;

// Five values make an emptied stack easy to tell from one left as it was.
void pushFive()
{
    for (int i = 0; i < 5; ++i)
        g_lua.pushInteger(i);
}

TEST_F(LuaExceptionTest, NegativeLevelKeepsTheMessageAsItIs)
{
    pushFive();
    const LuaException e("abc", -1);
    EXPECT_STREQ(e.what(), "LUA ERROR:\nabc");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaExceptionTest, LevelZeroAddsATraceback)
{
    pushFive();
    const LuaException e("plain", 0);
    // No Lua function is running, so the traceback consists of its heading alone.
    EXPECT_STREQ(e.what(), "LUA ERROR: plain\nstack traceback:");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaExceptionTest, BadCastNamesBothTypesAndKeepsTheStack)
{
    pushFive();
    const LuaBadValueCastException e("boolean", stdext::type_name<uint16_t>());
    EXPECT_TRUE(std::string(e.what()).starts_with("LUA ERROR: attempt to cast a 'boolean' lua value to 'unsigned short'\nstack traceback:"))
        << e.what();
    // Unlike the two exceptions above, this one must not disturb the values already pushed.
    EXPECT_EQ(g_lua.stackSize(), 5);
    EXPECT_STREQ(LuaBadValueCastException("nil", "").what(), "LUA ERROR: attempt to cast a 'nil' lua value to ''\nstack traceback:");
}

TEST_F(LuaExceptionTest, BelongsToTheExceptionFamily)
{
    try {
        throw LuaBadValueCastException("table", "int");
    } catch (const stdext::exception& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("LUA ERROR: attempt to cast a 'table' lua value to 'int'"));
    }
}

TEST(LuaExceptionWithoutState, IsBuiltWithoutTheState)
{
    // A plain TEST is used because the fixture would provide a state; with one present, the check
    // would prove nothing.
    ASSERT_FALSE(g_lua.hasState());
    // Compared with the same level under a state, the traceback heading is missing too.
    EXPECT_STREQ(LuaException("late", 0).what(), "LUA ERROR: late");
    EXPECT_STREQ(LuaException("late", -1).what(), "LUA ERROR:\nlate");
}

}
