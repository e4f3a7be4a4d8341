// The message classes as scripts see them: how values cross into them and
// what their buffers give back.

#include <support/luafixture.h>

#include <string>

namespace {

// Runs short Lua scripts against the message classes and compares what they return, or the error
// they raise, with the expected text. The fixture is opened with the framework's bindings, and
// each snippet creates its own objects, so the rows do not depend on each other.
class MessageScriptTest : public LuaFixture
{
protected:
    MessageScriptTest() : LuaFixture(LuaApi::Framework) {}
};

TEST_F(MessageScriptTest, valuesCrossAsTheBindingsDefineThem)
{
    // 65535 is written as two bytes of 255, hence 510. addString puts a two-byte length before the
    // two bytes kept, hence 4. After setBuffer the read position stands behind the data, so the
    // last row steps back two; 01 02 reads as 1 + 2 * 256 = 513, and peeking leaves the position
    // for the read that follows.
    const struct
    {
        const char* code;
        const char* shown;
    } rows[] = {
        {"local m = OutputMessage.create() return #m:getBuffer()", "0"},
        {"local m = OutputMessage.create() m:addU8(1) return #m:getBuffer()", "1"},
        // Integers keep the low bits of their width.
        {"local m = OutputMessage.create() m:addU8(256) m:addU16(-1) return m:getBuffer():byte(1, -1)", "0"},
        {"local m = OutputMessage.create() m:addU16(-1) local a, b = m:getBuffer():byte(1, 2) return a + b", "510"},
        {"local m = OutputMessage.create() m:addU8('7') return m:getBuffer():byte(1)", "7"},
        // Views end at the first zero byte; setBuffer keeps every byte.
        {"local m = OutputMessage.create() m:addBytes('ab\\0cd') return #m:getBuffer()", "2"},
        {"local m = OutputMessage.create() m:addString('ab\\0cd') return #m:getBuffer()", "4"},
        {"local m = OutputMessage.create() m:setBuffer('ab\\0cd') return #m:getBuffer()", "5"},
        {"local m = InputMessage.create() m:setBuffer('ab\\0cd') return m:getMessageSize() .. ' ' .. #m:getBuffer()", "5 5"},
        {"local m = InputMessage.create() return m:getReadSize() .. ' ' .. m:getMessageSize() .. ' ' .. tostring(m:eof())", "0 0 true"},
        {"local m = InputMessage.create() m:setBuffer('\\1\\2') m:setReadPos(m:getReadPos() - 2) "
         "return m:peekU16() .. ' ' .. m:getU16() .. ' ' .. tostring(m:eof())",
            "513 513 true"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // The snippet is wrapped in a function called at once, so that several statements can
        // serve as one expression.
        EXPECT_EQ(text(std::string("(function() ") + row.code + " end)()"), row.shown);
    }
}

TEST_F(MessageScriptTest, readsAndWritesPastTheEndAreScriptErrors)
{
    // The errors are searched for a part of their text, as the script side may add to the message.
    EXPECT_NE(errorOf("InputMessage.create():getU8()").find("InputMessage eof reached"), std::string::npos);
    EXPECT_NE(errorOf("local m = OutputMessage.create() m:addU8(true)").find("attempt to cast"), std::string::npos);
    EXPECT_NE(errorOf("Protocol.create():send(nil)").find("no message to send"), std::string::npos);
}

}
