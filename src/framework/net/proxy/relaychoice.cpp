/*
 * Finds the best and worst ready member and the best ready candidate in one pass, then decides who
 * joins and who leaves. It returns indexes only; the caller opens and closes the relays.
 */
#include "relaychoice.h"

RelayChoice chooseRelays(std::span<const RelayChoiceEntry> relays, size_t maxRelays)
{
    std::optional<size_t> bestMember;
    std::optional<size_t> worstMember;
    std::optional<size_t> bestCandidate;
    size_t members = 0;
    for (size_t at = 0; at < relays.size(); ++at) {
        const RelayChoiceEntry& relay = relays[at];
        if (!relay.ready)
            continue;
        if (relay.member) {
            ++members;
            if (!bestMember || relay.score < relays[*bestMember].score)
                bestMember = at;
            if (!worstMember || relay.score > relays[*worstMember].score)
                worstMember = at;
        } else if (!bestCandidate || relay.score < relays[*bestCandidate].score) {
            bestCandidate = at;
        }
    }
    RelayChoice choice;
    if (!bestCandidate)
        return choice;
    // NOTE: compared wider than the scores, so that a candidate near the
    // top of the range cannot wrap round to look better.
    const bool replace =
        worstMember != bestMember && relays[*worstMember].score > static_cast<uint64_t>(relays[*bestCandidate].score) + kRelayReplaceMargin;
    // With a maximum of 2 and members at 50 and 90, a candidate at 69 gets in because 90 > 89, but
    // one at 70 does not.
    if (members == maxRelays && !replace)
        return choice;
    choice.join = bestCandidate;
    if (members + 1 > maxRelays && worstMember)
        choice.close = worstMember;
    return choice;
}
