#include "statszone.h"

#include "stats.h"

StatsZone::StatsZone(int category, std::string name, std::string extraDescription)
    : m_category(category), m_record{0, std::move(name), std::move(extraDescription)}, m_start(std::chrono::steady_clock::now())
{}

StatsZone::~StatsZone()
{
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    m_record.duration = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    g_stats.addZone(m_category, std::move(m_record));
}
