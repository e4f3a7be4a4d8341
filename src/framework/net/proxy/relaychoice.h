#pragma once

// How a session chooses its relays at each check, apart from the relays
// themselves: over what its walk meets, in the order of the relays'
// addresses, it takes at most one relay more per check, the best candidate,
// while it has fewer than its maximum or when its worst relay scores more
// than 20 worse than that candidate; and over its maximum it lets its worst
// relay go. A relay that is not ready leaves the set.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct RelayChoiceEntry
{
    bool ready = false;
    bool member = false;
    // priority + ping, lower is better.
    uint32_t score = 0;
};

// Indexes into the entries walked.
struct RelayChoice
{
    std::optional<size_t> join;
    std::optional<size_t> close;
};

// A candidate replaces the worst member only when it scores more than this better.
inline constexpr uint64_t kRelayReplaceMargin = 20;

// On equal scores the relay met first keeps its place in every choice.
RelayChoice chooseRelays(std::span<const RelayChoiceEntry> relays, size_t maxRelays);
