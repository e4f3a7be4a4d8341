#pragma once

#include "statsclock.h"

#include <cstdint>
#include <string>

// The categories under which zones are filed; scripts ask for them by number.
namespace StatsCategory {
constexpr int Polling = 1;
constexpr int Drawing = 2;
constexpr int DispatcherEvents = 3;
constexpr int ScriptCallbacks = 4;
constexpr int ServerMessages = 6;
constexpr int Count = 7;
}

// What is kept of a zone that took too long.
struct StatsZoneRecord
{
    int64_t duration = 0; // microseconds
    std::string name;
    std::string extraDescription;
};

// The zones of one name that a batch counted: how many ended and their
// durations added up. Trivial, so that a batch's table of them costs nothing
// to make.
struct StatsZoneTotal
{
    const std::string* name;
    uint32_t calls;
    int64_t duration; // microseconds
};

// A timing zone: measures the scope it lives in and, when it closes (also by
// an exception), adds its duration to g_stats under its category and name.
class StatsZone
{
public:
    StatsZone(int category, std::string name, std::string extraDescription = {});
    ~StatsZone();

    StatsZone(const StatsZone&) = delete;
    StatsZone& operator=(const StatsZone&) = delete;

private:
    int m_category;
    StatsZoneRecord m_record;
    StatsClock::Ticks m_start;
};
