#pragma once

// The server messages of the game protocol through the dispatch harness:
// each test speaks a profile and feeds messages by hand, with the thing
// types of the synthetic world loaded.

#include "protocolgametest.h"

#include <client/assets/thingtypemanager.h>
#include <support/dispatchharness.h>
#include <support/syntheticgameworld.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// A profile of one version as client and protocol version, with the
// features given.
inline GameProfile profileAt(uint16_t version, std::initializer_list<Zmb::GameFeature> features = {})
{
    GameProfile profile{"version", version, version, {}};
    for (const Zmb::GameFeature feature : features)
        profile = profile.with(feature);
    return profile;
}

class ServerMessageTest : public ProtocolGameTest
{
protected:
    void SetUp() override
    {
        ProtocolGameTest::SetUp();
        SyntheticGameWorld::loadThingTypes();
    }

    void TearDown() override
    {
        m_harness.reset();
        g_things.terminate();
        ProtocolGameTest::TearDown();
    }

    // A fresh session speaking the profile, in place of the one before.
    DispatchHarness& speak(const GameProfile& profile)
    {
        m_harness.reset();
        return m_harness.emplace(profile);
    }
    DispatchHarness& speak(const char* profile) { return speak(GameProfiles::named(profile)); }
    // The same with the game started, for messages whose own opcode would
    // start it.
    DispatchHarness& speakInGame(const GameProfile& profile)
    {
        DispatchHarness& harness = speak(profile);
        harness.startGame();
        return harness;
    }

    static ServerMessageWriter writer(const char* profile) { return ServerMessageWriter(GameProfiles::named(profile)); }

    // The message read exactly to the sentinel after it, with nothing
    // logged; what it raised.
    static std::vector<std::string> dispatchWhole(DispatchHarness& harness, const std::string& message)
    {
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.log, std::vector<std::string>{});
        return outcome.events;
    }

    // The message refused: nothing raised, the one error logged, which
    // holds `error`.
    static void expectRefused(DispatchHarness& harness, const std::string& message, const std::string& error)
    {
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, -1);
        EXPECT_EQ(outcome.events, std::vector<std::string>{});
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_NE(outcome.log[0].find(error), std::string::npos) << outcome.log[0];
    }

    std::optional<DispatchHarness> m_harness;
};
