#pragma once

// Server messages that only hand their fields to the scripts, as tables:
// each row is a profile and a message of the server message writer, with
// the bytes the message holds after its opcode and the g_game callbacks it
// raises. Read with a sentinel after it, a row must end exactly at the
// sentinel with nothing logged; cut short by its last byte, it must raise
// nothing and end in the handler.

#include "servermessagetest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct CallbackMessageCase
{
    std::string name;
    GameProfile profile;
    std::function<void(ServerMessageWriter&)> write;
    size_t fields = 0;
    std::vector<std::string> events;
};

class CallbackMessageTest : public ServerMessageTest
{
protected:
    // The game running for the row's profile, with what setUpSession adds.
    DispatchHarness& speakFor(const CallbackMessageCase& row)
    {
        DispatchHarness& harness = speakInGame(row.profile);
        setUpSession();
        return harness;
    }

    // For callbacks the harness does not record itself.
    virtual void setUpSession() {}

    static std::string written(const CallbackMessageCase& row)
    {
        ServerMessageWriter server(row.profile);
        row.write(server);
        return server.take();
    }

    void expectReadWhole(const std::vector<CallbackMessageCase>& rows)
    {
        for (const CallbackMessageCase& row : rows) {
            SCOPED_TRACE(row.name);
            DispatchHarness& harness = speakFor(row);
            const std::string message = written(row);
            EXPECT_EQ(message.size(), 1 + row.fields);
            EXPECT_EQ(dispatchWhole(harness, message), row.events);
        }
    }

    void expectCutShortRaisesNothing(const std::vector<CallbackMessageCase>& rows)
    {
        for (const CallbackMessageCase& row : rows) {
            if (row.fields == 0)
                continue;
            SCOPED_TRACE(row.name);
            DispatchHarness& harness = speakFor(row);
            std::string message = written(row);
            message.pop_back();
            const DispatchOutcome outcome = harness.dispatch(message);
            EXPECT_EQ(outcome.events, std::vector<std::string>{});
            EXPECT_EQ(outcome.log.size(), 1U);
        }
    }
};
