#pragma once

#include <framework/core/stats.h>
#include <framework/core/statszone.h>
#include <framework/core/time.h>

#include <cstdint>
#include <initializer_list>
#include <string>

// Reports of the zones of some categories (by default the server messages
// and the script callbacks) that count from now, with a clock held still so
// that none comes out empty for want of elapsed time.
class FreshZoneReports
{
public:
    explicit FreshZoneReports(std::initializer_list<int> categories = {StatsCategory::ScriptCallbacks, StatsCategory::ServerMessages})
    {
        s_now = 0;
        g_stats.setTimeSource(&heldStill);
        for (const int category : categories) {
            g_stats.clear(category);
            g_stats.clearSlow(category);
            // A total above 0, so that entries of 0 microseconds show too.
            g_stats.addZone(category, {1, "marker", {}});
        }
        s_now = 1000;
    }
    ~FreshZoneReports() { g_stats.setTimeSource(&stdext::micros); }
    FreshZoneReports(const FreshZoneReports&) = delete;
    FreshZoneReports& operator=(const FreshZoneReports&) = delete;

    static std::string totals(int category) { return g_stats.get(category, 20, false); }
    static std::string slow(int category) { return g_stats.getSlow(category, 20, 0, false); }

private:
    static int64_t heldStill() { return s_now; }
    static inline int64_t s_now = 0;
};
