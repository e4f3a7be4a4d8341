#pragma once

#include "statszone.h"

#include <string>
#include <vector>

// The zones of a run of work items of one category, timed back to back as a
// dispatcher's drain runs its events: the end of one item is the start of
// the next, so that one clock read serves both, and the totals go to
// g_stats in one step when the batch ends. Each item counts as one zone of
// its name, as a StatsZone around it would count it.
//
// Items of one name in a row that each end quickly share their clock reads:
// reading the clock costs more than many an event, so after a quick item the
// next read waits for twice as many items of that name, up to
// kMaxSharedItems, and after a slower one it comes with the next item again.
// Such a group counts each of its items as a call; when the group as a whole
// was slow, it is one slow record.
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
    // previous close. `nextSharesName`: the next item has the same name, so
    // that the clock may be read once for both.
    void close(const std::string& name, bool nextSharesName = false)
    {
        ++m_groupItems;
        if (!nextSharesName || m_groupItems >= m_groupLimit)
            closeGroup(name);
    }

    static constexpr size_t kMaxSharedItems = 64;
    // A group of items that ends within this many microseconds lets the next
    // group grow.
    static constexpr int64_t kQuickGroupMicros = 20;

    struct Total
    {
        std::string name;
        uint32_t calls = 0;
        int64_t duration = 0; // microseconds
    };

private:
    void closeGroup(const std::string& name);
    Total& totalFor(const std::string& name);

    int m_category;
    StatsClock::Ticks m_mark;
    std::vector<Total> m_totals;
    std::vector<StatsZoneRecord> m_slow;
    size_t m_lastTotal = 0;
    // The items ended since the last clock read, and how many may share it.
    size_t m_groupItems = 0;
    size_t m_groupLimit = 1;
};
