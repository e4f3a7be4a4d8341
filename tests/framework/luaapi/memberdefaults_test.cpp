// A member of a bound class called on nil, or on an object of another class,
// runs nothing: the script gets the member's default and one warning, and
// goes on without an error.

#include "scriptvfstest.h"

#include <support/logcapture.h>

namespace {

class MemberDefaultsTest : public ScriptVfsTest
{
protected:
    void SetUp() override
    {
        ScriptVfsTest::SetUp();
        // Every value is written so that its type shows: strings quoted,
        // tables by their length; nothing returned is the empty text.
        run("function shown(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do\n"
            "    local value = select(i, ...)\n"
            "    if type(value) == 'string' then parts[i] = string.format('%q', value)\n"
            "    elseif type(value) == 'table' then parts[i] = '{' .. #value .. '}'\n"
            "    else parts[i] = tostring(value) end\n"
            "  end\n"
            "  return table.concat(parts, ', ')\n"
            "end\n"
            "config = g_configs.create('/c.zbml')\n"
            "event = g_dispatcher.addEvent(function() end)");
    }

    void TearDown() override
    {
        // The event of the test runs now, not in a later test.
        g_dispatcher.poll();
        ScriptVfsTest::TearDown();
    }
};

TEST_F(MemberDefaultsTest, NilOrForeignSelfGivesTheDefaultWithOneWarning)
{
    const struct
    {
        const char* call;
        const char* shown;
    } cases[] = {
        {"Config.getValue(nil, 'k')", "\"\""},
        {"Config.getList(nil, 'k')", "{0}"},
        {"Config.getNode(nil, 'k')", "nil"},
        {"Config.exists(event, 'k')", "false"},
        {"Config.getFileName(event)", "\"\""},
        {"Module.getSandbox(nil)", ""},
        {"Module.getName(config)", "\"\""},
        {"Module.isLoaded(nil)", "false"},
        {"Event.isCanceled(nil)", "false"},
        {"Event.isExecuted(config)", "false"},
        {"ScheduledEvent.ticks(event)", "0"},
        {"ScheduledEvent.remainingTicks(nil)", "0"},
        {"Server.isOpen(nil)", "false"},
        {"Connection.getIp(config)", "0"},
        {"Protocol.isConnected(nil)", "false"},
        {"Protocol.getConnection(nil)", "nil"},
        {"Protocol.getXteaKey(nil)", "{0}"},
        {"Protocol.send(nil, nil, true)", ""},
        {"InputMessage.getU8()", "0"},
        {"InputMessage.setBuffer(nil, 'abc')", ""},
        {"InputMessage.getBuffer(event)", "\"\""},
        {"InputMessage.eof(nil)", "false"},
        {"OutputMessage.getMessageSize(nil)", "0"},
        {"OutputMessage.setBuffer(config, 'abc')", ""},
        {"OutputMessage.addString(nil, 'abc')", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        const LogCapture log;
        EXPECT_EQ(errorOf(std::string("result = shown(") + row.call + ")"), "");
        EXPECT_EQ(text("result"), row.shown);
        EXPECT_EQ(
            log.lines(), std::vector<std::string>{"WARNING: Lua warning: member function call skipped because the passed object is nil"});
    }
}

} // namespace
