/*
 * Starts the first item's time at construction and, if any key was counted, hands the totals to
 * g_stats at destruction.
 */
#include "statskeyedzonebatch.h"

#include <span>

StatsKeyedZoneBatch::StatsKeyedZoneBatch(int category, const Names& names) : m_category(category), m_names(names), m_mark(StatsClock::now())
{}

StatsKeyedZoneBatch::~StatsKeyedZoneBatch()
{
    if (m_used > 0)
        g_stats.addZoneTotals(m_category, std::span<const StatsZoneTotal>(m_totals.data(), m_used), m_slow);
}
