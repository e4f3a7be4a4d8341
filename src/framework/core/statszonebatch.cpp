/*
 * Adds up item times by name: closeGroup reads the clock once for a whole group and totalFor finds
 * the entry it counts under.
 */
#include "statszonebatch.h"

#include "stats.h"

#include <algorithm>
#include <utility>

StatsZoneBatch::StatsZoneBatch(int category) : m_category(category), m_mark(StatsClock::now()) {}

StatsZoneBatch::~StatsZoneBatch()
{
    if (!m_totals.empty())
        g_stats.addZoneTotals(m_category, m_totals, m_slow);
}

void StatsZoneBatch::closeGroup(const std::string& name)
{
    const StatsClock::Ticks now = StatsClock::now();
    const int64_t duration = StatsClock::microsBetween(m_mark, now);
    // The mark, the item count and the limit are updated before the pause check, so the first
    // group after a pause is not charged for the items before it.
    m_mark = now;
    const size_t items = std::exchange(m_groupItems, 0);
    // The limit goes 1, 2, 4 and so on up to 64 while groups end in under 20 microseconds; one of
    // 20 or more sets it back to 1.
    m_groupLimit = duration < kQuickGroupMicros ? std::min(m_groupLimit * 2, kMaxSharedItems) : 1;
    if (g_stats.isPaused())
        return;
    Total& total = totalFor(name);
    total.calls += static_cast<uint32_t>(items);
    total.duration += duration;
    if (duration > Stats::kSlowZoneMicros)
        m_slow.push_back({duration, name, {}});
}

// Most items of a batch share a name or two: the last one found is tried
// first.
StatsZoneBatch::Total& StatsZoneBatch::totalFor(const std::string& name)
{
    if (m_lastTotal < m_totals.size() && m_totals[m_lastTotal].name == name)
        return m_totals[m_lastTotal];
    for (size_t i = 0; i < m_totals.size(); ++i) {
        if (m_totals[i].name == name) {
            m_lastTotal = i;
            return m_totals[i];
        }
    }
    m_lastTotal = m_totals.size();
    return m_totals.emplace_back(Total{name});
}
