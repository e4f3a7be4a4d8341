#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Grace periods over the recordings of the draw pools, for data that a
// recording reads without a lock or a reference: its owner unlinks it, starts
// a period, and frees it only once the period has ended, that is once every
// recording that was running when the period started has finished.
// Recordings that start later cannot see the unlinked data.
//
// Each recording (a thread's current-pool scope) is counted under the epoch
// it saw on entry; a period flips the epoch and ends when no recording of
// the old epoch is left. One period runs at a time, so a count holds only
// recordings of its own epoch.
//
// Entering and leaving are for any thread; starting and polling a period are
// for one owner thread (the main thread).
class RecordingGrace
{
public:
    // Returns the count the recording was entered under, for leave().
    unsigned enter();
    void leave(unsigned parity);

    // Starts a period; false while the previous one has not ended.
    bool startPeriod();
    // Whether the period started last has ended (true when none was started).
    bool periodEnded() const;

private:
    std::atomic<uint64_t> m_epoch{0};
    std::array<std::atomic<uint64_t>, 2> m_recordings{};
};
