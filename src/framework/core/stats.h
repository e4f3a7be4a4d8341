#pragma once

#include "statszone.h"
#include "statszonebatch.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

class UIWidget;
struct WidgetCensus;

enum class StatsCounter {
    WidgetsCreated,
    WidgetsDestroyed,
    TexturesCreated,
    TexturesDestroyed,
    ThingsCreated,
    ThingsDestroyed,
    CreaturesCreated,
    CreaturesDestroyed,
};

// The program's measurements of itself: the totals and slow records of the
// timing zones per category, the object counters and the set of live
// widgets, reported to scripts as text by g_stats.
//
// Zones close on any thread; the totals and slow lists are guarded by one
// mutex, the counters are atomic. The widget set belongs to the logic thread,
// where widgets are made and destroyed.
class Stats
{
public:
    // A zone above this many microseconds is slow and keeps its record.
    static constexpr int64_t kSlowZoneMicros = 1000;
    // A slow list that holds more than this drops its oldest record first.
    static constexpr size_t kMaxSlowRecords = 10000;

    using TimeSource = int64_t (*)();
    using WidgetCensusTaker = std::function<WidgetCensus()>;

    Stats();
    ~Stats();

    int types() const { return StatsCategory::Count; }
    std::string get(int category, int limit, bool pretty);
    void clear(int category);
    void clearAll();
    void pause() { m_paused.store(true); }
    void resume() { m_paused.store(false); }
    bool isPaused() const { return m_paused.load(); }
    std::string getSlow(int category, int limit, int minTime, bool pretty);
    void clearSlow(int category);
    int64_t getSleepTime() const { return m_sleepTime.load(std::memory_order_relaxed); }
    void resetSleepTime() { m_sleepTime.store(0, std::memory_order_relaxed); }
    std::string getWidgetsInfo(int limit, bool pretty);

    // The end of a zone: its duration counts under its category and name.
    void addZone(int category, StatsZoneRecord&& record);
    // The totals of a batch of zones, and the records of its slow ones in
    // the order they ended.
    void addZoneTotals(int category, const std::vector<StatsZoneBatch::Total>& totals, std::vector<StatsZoneRecord>& slow);
    void addZoneTotals(int category, std::span<const StatsZoneTotal> totals, std::vector<StatsZoneRecord>& slow);

    void count(StatsCounter counter) { m_counters[static_cast<size_t>(counter)].fetch_add(1, std::memory_order_relaxed); }
    uint32_t getCount(StatsCounter counter) const { return m_counters[static_cast<size_t>(counter)].load(std::memory_order_relaxed); }

    // A widget counts and joins the set when it is built, and leaves the set
    // when it is destroyed.
    void addWidget(UIWidget* widget);
    void removeWidget(UIWidget* widget);
    const std::set<UIWidget*>& getWidgets() const { return m_widgets; }

    // The widget layer installs the census of its widgets (takeWidgetCensus);
    // until then there are no widgets to report.
    void setWidgetCensusTaker(WidgetCensusTaker taker) { m_takeWidgetCensus = std::move(taker); }
    const WidgetCensusTaker& getWidgetCensusTaker() const { return m_takeWidgetCensus; }
    std::string formatWidgetsInfo(const WidgetCensus& census, int limit, bool pretty) const;

    // The clock of the reports and of clear(): microseconds since start-up.
    void setTimeSource(TimeSource now) { m_now = now; }

private:
    struct Category;

    Category* findCategory(int category);
    // The totals of either kind of batch, named as each kind keeps its names.
    template<typename Total>
    void addTotals(int category, std::span<const Total> totals, std::vector<StatsZoneRecord>& slow);
    // Under the mutex: the records in the order they ended.
    static void appendSlow(Category& block, std::vector<StatsZoneRecord>& slow);

    std::atomic<int64_t> m_sleepTime{0};
    std::unique_ptr<Category[]> m_categories;
    std::set<UIWidget*> m_widgets;
    std::array<std::atomic<uint32_t>, 8> m_counters{};
    std::atomic<bool> m_paused{false};
    std::mutex m_mutex;
    TimeSource m_now;
    WidgetCensusTaker m_takeWidgetCensus;
};

extern Stats g_stats;
