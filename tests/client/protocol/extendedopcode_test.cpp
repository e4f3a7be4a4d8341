// The extended opcodes of the server as the protocol object's script field
// sees them: which reach it, with what, and what a missing field costs.

#include "servermessagetest.h"

#include <client/protocol/messagedispatcher.h>
#include <framework/core/stats.h>
#include <framework/net/inputmessage.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace extendedopcodetest {
namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;

class ExtendedOpcodeTest : public ServerMessageTest
{
protected:
    static constexpr const char* kHandler = "function(protocol, opcode, buffer) "
                                            "__dispatchRecord(string.format('extended(%s, %d, %q)', "
                                            "protocol:getClassName(), opcode, buffer)) end";

    static std::string extended(uint8_t opcode, const std::string& buffer)
    {
        return ServerMessageWriter(GameProfiles::named("1098")).u8(0x32).u8(opcode).string(buffer).take();
    }
};

// 0 switches the extended opcodes on and 2 answers a ping; every other
// reaches the field with the object, the opcode and the payload as sent.
TEST_F(ExtendedOpcodeTest, onlyOpcodesOtherThan0And2ReachTheField)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakInGame(profile);
        run(fmt::format("__dispatchProtocol.onExtendedOpcode = {}", kHandler));
        const std::string messages = extended(0, "on") + extended(2, "pong") + extended(7, std::string("{\0}", 3)) + extended(255, "");
        const DispatchOutcome outcome = harness.dispatchWithSentinel(messages);
        EXPECT_EQ(
            outcome.events, (Events{R"(extended(DispatchHarnessProtocol, 7, "{\0}"))", R"(extended(DispatchHarnessProtocol, 255, ""))"}));
        ASSERT_EQ(outcome.opcodes.size(), 5U);
        EXPECT_EQ(outcome.opcodes.back(), std::make_pair(int{DispatchHarness::kSentinel}, static_cast<int>(messages.size())));
        // The pong answers no ping of the session's.
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_EQ(outcome.log[0].rfind("ERROR: got an invalid ping from server", 0), 0U) << outcome.log[0];
        EXPECT_TRUE(harness.protocol()->isExtendedOpcodesEnabled());
    }
}

// A field found missing is not looked up again: one set natively stays
// unseen until a script assigns the field, which marks it present.
TEST_F(ExtendedOpcodeTest, aMissingFieldIsLookedUpOnceUntilAScriptSetsIt)
{
    DispatchHarness& harness = speakInGame(GameProfiles::named("1098"));
    EXPECT_EQ(harness.dispatch(extended(7, "first")).events, Events{});

    run(fmt::format("handler = {}", kHandler));
    g_lua.getGlobal("handler");
    harness.protocol()->setField("onExtendedOpcode");
    EXPECT_EQ(harness.dispatch(extended(7, "second")).events, Events{});

    run("__dispatchProtocol.onExtendedOpcode = handler");
    EXPECT_EQ(harness.dispatch(extended(7, "third")).events, Events{R"(extended(DispatchHarnessProtocol, 7, "third"))"});
}

// The call is timed under the protocol's own class.
TEST_F(ExtendedOpcodeTest, theCallIsTimedAsProtocolGameOnExtendedOpcode)
{
    const ScopedGameProfile speaking(GameProfiles::named("1098"));
    const auto protocol = ProtocolGame::create();
    g_lua.pushObject(protocol);
    g_lua.setGlobal("plainProtocol");
    // A zone of no measurable length would not show in the report.
    run("plainProtocol.onExtendedOpcode = function() local start = os.clock() repeat until os.clock() - start > 0.002 end");
    g_stats.clear(StatsCategory::ScriptCallbacks);
    const auto message = std::make_shared<InputMessage>();
    message->setBuffer(extended(7, "slow"));
    message->setReadPos(message->getHeaderPos());
    EXPECT_EQ(MessageDispatcher(*protocol).parseMessage(message), MessageDispatcher::End::Consumed);
    EXPECT_NE(g_stats.get(StatsCategory::ScriptCallbacks, 10, false).find("\nProtocolGame:onExtendedOpcode|1|"), std::string::npos)
        << g_stats.get(StatsCategory::ScriptCallbacks, 10, false);
    run("plainProtocol = nil");
}

} // namespace
} // namespace extendedopcodetest
