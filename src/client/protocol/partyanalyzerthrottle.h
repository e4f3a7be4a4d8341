#pragma once

// Hands the party analyzer's messages to the scripts at most once a second.
// The server sends one a second or more; the first of a connection is
// raised at once, as is one that comes a second or more after the last
// raise. One that comes sooner is kept, in place of any kept before it, and
// raised when the second since the last raise ends, so that the scripts
// always end with the latest totals. What is kept goes with the throttle
// (the connection's protocol), unraised.
//
// Logic thread only; the time is g_clock's.

#include "partyanalyzerdata.h"

#include <framework/core/clock.h>
#include <framework/events/declarations.h>

#include <optional>

class PartyAnalyzerThrottle
{
public:
    static constexpr ticks_t kIntervalMillis = 1000;

    PartyAnalyzerThrottle() = default;
    ~PartyAnalyzerThrottle();
    PartyAnalyzerThrottle(const PartyAnalyzerThrottle&) = delete;
    PartyAnalyzerThrottle& operator=(const PartyAnalyzerThrottle&) = delete;

    // g_game.onPartyAnalyzer(first, second, typeByte, members, names), now
    // or when the second ends.
    void offer(PartyAnalyzerUpdate update);

private:
    void raiseKept();
    // The throttle may be gone once the scripts return: the state is set
    // before.
    static void raise(const PartyAnalyzerUpdate& update);

    std::optional<ticks_t> m_lastRaised;
    std::optional<PartyAnalyzerUpdate> m_kept;
    ScheduledEventPtr m_keptEvent;
};
