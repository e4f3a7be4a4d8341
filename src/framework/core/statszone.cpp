/*
 * Reads the clock last on construction and first on destruction, so that moving the strings is not
 * part of the measured time.
 */
#include "statszone.h"

#include "stats.h"

StatsZone::StatsZone(int category, std::string name, std::string extraDescription)
    : m_category(category), m_record{0, std::move(name), std::move(extraDescription)}, m_start(StatsClock::now())
{}

StatsZone::~StatsZone()
{
    m_record.duration = StatsClock::microsBetween(m_start, StatsClock::now());
    g_stats.addZone(m_category, std::move(m_record));
}
