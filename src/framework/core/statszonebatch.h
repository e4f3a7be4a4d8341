#pragma once

#include "statszone.h"

#include <chrono>
#include <string>
#include <vector>

// The zones of a run of work items of one category, timed back to back as a
// dispatcher's drain runs its events: the end of one item is the start of
// the next, so that one clock read serves both, and the totals go to
// g_stats in one step when the batch ends. Each item counts as one zone of
// its name, as a StatsZone around it would count it.
//
// A batch belongs to the thread that made it.
class StatsZoneBatch
{
public:
    explicit StatsZoneBatch(int category);
    ~StatsZoneBatch();

    StatsZoneBatch(const StatsZoneBatch&) = delete;
    StatsZoneBatch& operator=(const StatsZoneBatch&) = delete;

    // Ends the zone of the item that ran since the batch began or since the
    // previous close.
    void close(const std::string& name);

    struct Total
    {
        std::string name;
        uint32_t calls = 0;
        int64_t duration = 0; // microseconds
    };

private:
    Total& totalFor(const std::string& name);

    int m_category;
    std::chrono::steady_clock::time_point m_mark;
    std::vector<Total> m_totals;
    std::vector<StatsZoneRecord> m_slow;
    size_t m_lastTotal = 0;
};
