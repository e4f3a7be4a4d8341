#pragma once

#include "stats.h"
#include "statsclock.h"
#include "statszone.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The zones of a run of work items timed back to back, each named by a key
// of one byte from a table of 256 names made once (a server message by its
// opcode). One clock read ends an item's zone and starts the next one's.
// Each item is its own zone: its duration in whole microseconds counts as
// one call of its name, and an item above the slow threshold keeps its
// record, as a StatsZone around it would. Meanwhile the totals are kept by
// key, so that ending an item compares and hashes no name; they go to
// g_stats in one step, in the order their names first ended, when the batch
// ends.
//
// A batch belongs to the thread that made it.
class StatsKeyedZoneBatch
{
public:
    using Names = std::array<std::string, 256>;

    StatsKeyedZoneBatch(int category, const Names& names);
    ~StatsKeyedZoneBatch();

    StatsKeyedZoneBatch(const StatsKeyedZoneBatch&) = delete;
    StatsKeyedZoneBatch& operator=(const StatsKeyedZoneBatch&) = delete;

    // Ends the zone of the item that ran since the batch began or since the
    // previous close, under the name of `key`.
    void close(uint8_t key)
    {
        const StatsClock::Ticks now = StatsClock::now();
        const int64_t duration = StatsClock::microsBetween(m_mark, now);
        m_mark = now;
        if (g_stats.isPaused())
            return;
        StatsZoneTotal& total = totalFor(key);
        ++total.calls;
        total.duration += duration;
        if (duration > Stats::kSlowZoneMicros)
            m_slow.push_back({duration, m_names[key], {}});
    }

private:
    StatsZoneTotal& totalFor(uint8_t key)
    {
        uint16_t& slot = m_slotOf[key];
        if (slot == 0) {
            m_totals[m_used] = {&m_names[key], 0, 0};
            slot = ++m_used;
        }
        return m_totals[slot - 1];
    }

    int m_category;
    const Names& m_names;
    StatsClock::Ticks m_mark;
    // 1 + the index in m_totals of each key's total; 0: none yet.
    std::array<uint16_t, 256> m_slotOf{};
    uint16_t m_used = 0;
    // Only the first m_used are written.
    std::array<StatsZoneTotal, 256> m_totals;
    std::vector<StatsZoneRecord> m_slow;
};
