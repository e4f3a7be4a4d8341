/*
 * Gathers finished timing zones into per-category totals and a bounded list of slow records, and
 * turns these, the object counters and a widget census into text. Zones come in singly or in
 * batches and are dropped while the statistics are paused; both ways write under the mutex that
 * the zone reports and the clearing calls also take. The widget report takes no lock here: it
 * reads atomic counters and a census handed to it. Each report has a padded layout for people and
 * one separated by bars for scripts.
 */
#include "stats.h"

#include "statswidgetcensus.h"
#include "time.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <fmt/format.h>

namespace {

// Report rows are laid out for names of at most this many characters.
constexpr size_t kNameWidth = 45;
// The width of the name and first number together, equal to the headings' "Function" (8) plus 42.
// As a cut name has at most 45 characters, kRowWidth - name.size() is at least 5 and can't wrap
// around.
constexpr size_t kRowWidth = 50;

struct FunctionTotal
{
    uint32_t calls = 0;
    int64_t total = 0; // microseconds
};

std::string_view cutName(std::string_view name)
{
    return name.substr(0, kNameWidth);
}

using SourceLine = std::pair<const std::string*, const WidgetSourceTally*>;

// Largest first; among equal numbers the source that sorts later first.
std::vector<SourceLine> sortedSources(const std::map<std::string, WidgetSourceTally>& sources)
{
    // The lines point into the map instead of copying it, so the map must outlive them unchanged.
    std::vector<SourceLine> lines;
    lines.reserve(sources.size());
    for (const auto& [source, tally] : sources)
        lines.emplace_back(&source, &tally);
    std::sort(lines.begin(), lines.end(), [](const SourceLine& a, const SourceLine& b) {
        if (a.second->widgets != b.second->widgets)
            return a.second->widgets > b.second->widgets;
        // Keys of a map are unique, so this settles every tie and the order is the same on each
        // run.
        return *a.first > *b.first;
    });
    return lines;
}

// The first line is always printed; the list stops once limit lines are.
void appendSourceLines(fmt::memory_buffer& out, const std::map<std::string, WidgetSourceTally>& sources, uint32_t moreThan, int limit)
{
    int printed = 0;
    for (const auto& [source, tally] : sortedSources(sources)) {
        // The bound itself is left out: with moreThan 20, a source of 20 widgets is skipped and
        // one of 21 printed.
        if (tally->widgets <= moreThan)
            continue;
        fmt::format_to(std::back_inserter(out), "{}|{}|{}\n", *source, tally->widgets, tally->useCount);
        if (++printed >= limit)
            break;
    }
}

// Here limit bounds the depth, not the number of lines: a limit of 3 shows depths 0 to 2, marked
// by no, one and two dashes. A node that is left out takes its whole subtree with it.
void appendTreeLines(fmt::memory_buffer& out, const WidgetCensusNode& node, int depth, int limit)
{
    // Only the big subtrees are worth a line.
    if (depth >= limit || node.count < 50)
        return;
    fmt::format_to(std::back_inserter(out), "{}{}|{}\n", std::string(static_cast<size_t>(depth), '-'), node.id, node.count);
    for (const WidgetCensusNode& child : node.children)
        appendTreeLines(out, child, depth + 1, limit);
}

}

// Guarded by the mutex of Stats. A start of 0 makes the first report cover the time since the
// clock's own zero, until clear() moves it.
struct Stats::Category
{
    boost::unordered_flat_map<std::string, FunctionTotal> functions;
    std::deque<StatsZoneRecord> slow; // oldest first
    int64_t start = 0;
};

Stats::Stats() : m_categories(std::make_unique<Category[]>(StatsCategory::Count)), m_now(&stdext::micros) {}

// Defined here because destroying the array needs the complete Category, which the header only
// declares.
Stats::~Stats() = default;

// Null for a number outside the known categories. Scripts choose the number, so callers test the
// result and then do nothing or return an empty text.
Stats::Category* Stats::findCategory(int category)
{
    if (category < 0 || category >= StatsCategory::Count)
        return nullptr;
    return &m_categories[static_cast<size_t>(category)];
}

void Stats::addZone(int category, StatsZoneRecord&& record)
{
    Category* block = findCategory(category);
    if (!block || isPaused())
        return;

    std::lock_guard lock(m_mutex);
    // The first zone of a name creates its entry with zero totals. This must come before the
    // record is moved into the slow list, which takes its name along.
    FunctionTotal& function = block->functions[record.name];
    ++function.calls;
    function.total += record.duration;
    if (record.duration <= kSlowZoneMicros)
        return;
    // Tested before the push, so the list settles at kMaxSlowRecords + 1 entries, each new record
    // pushing out the oldest.
    if (block->slow.size() > kMaxSlowRecords)
        block->slow.pop_front();
    block->slow.push_back(std::move(record));
}

std::string Stats::get(int category, int limit, bool pretty)
{
    Category* block = findCategory(category);
    if (!block)
        return {};

    std::lock_guard lock(m_mutex);
    struct Row
    {
        // Points at the key inside the hash map, which an insertion may move; it holds only
        // because the mutex is kept until the text is built.
        const std::string* name;
        FunctionTotal function;
        size_t order;
    };
    std::vector<Row> rows;
    rows.reserve(block->functions.size());
    int64_t sum = 0;
    for (const auto& [name, function] : block->functions) {
        rows.push_back({&name, function, rows.size()});
        sum += function.total;
    }
    const int64_t now = m_now();
    const int64_t elapsed = now - block->start;
    // Both are divisors of the percentages below. A category without measured time therefore gives
    // an empty text, without even the heading.
    if (sum == 0 || elapsed == 0)
        return {};

    // Largest total first; among equal totals the entry met later first.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.function.total != b.function.total)
            return a.function.total > b.function.total;
        // The order number is unique, so two different rows never compare equal.
        return a.order > b.order;
    });

    fmt::memory_buffer out;
    auto to = std::back_inserter(out);
    if (pretty)
        fmt::format_to(to, "Function{:>42}{:>10}{:>10}{:>10}\n", "Calls", "Time (ms)", "Time (%)", "Cpu (%)");
    else
        fmt::format_to(to, "Stats|{}|{}|{}|{}|{}\n", category, limit, now, sum, elapsed);

    // The row at index limit is still printed: a limit of 0 gives one row, a negative one none.
    for (size_t i = 0; i < rows.size() && static_cast<int64_t>(i) <= limit; ++i) {
        const Row& row = rows[i];
        const int64_t total = row.function.total;
        if (pretty) {
            const std::string_view name = cutName(*row.name);
            // Whole numbers, truncated. A total of 2500 microseconds in a sum of 10000 over an
            // elapsed 50000 prints as 2 ms, 25 % of the time and 5 % cpu.
            fmt::format_to(to, "{}{:>{}}{:>10}{:>10}{:>10}\n", name, row.function.calls, kRowWidth - name.size(), total / 1000,
                total * 100 / sum, total * 100 / elapsed);
        } else {
            fmt::format_to(to, "{}|{}|{}\n", *row.name, row.function.calls, total);
        }
    }
    return fmt::to_string(out);
}

std::string Stats::getSlow(int category, int limit, int minTime, bool pretty)
{
    Category* block = findCategory(category);
    if (!block)
        return {};

    std::lock_guard lock(m_mutex);
    fmt::memory_buffer out;
    auto to = std::back_inserter(out);
    if (pretty)
        fmt::format_to(to, "Function{:>42}{:>20}\n", "Time (ms)", "Extra description");
    else
        fmt::format_to(to, "Slow|{}|{}|{}|{}\n", category, limit, minTime, m_now());

    // Milliseconds to microseconds, widened first so that a large minTime can't overflow an int. A
    // minTime of 5 skips a record of 4999.
    const int64_t minDuration = int64_t{minTime} * 1000;
    int64_t printed = 0;
    for (const StatsZoneRecord& record : block->slow) {
        if (record.duration < minDuration)
            continue;
        // Counts only records that passed the minimum, oldest first, and like get() lets one more
        // than limit through.
        if (printed++ > limit)
            break;
        if (pretty) {
            const std::string_view name = cutName(record.name);
            fmt::format_to(to, "{}{:>{}}{:>20}\n", name, record.duration / 1000, kRowWidth - name.size(), record.extraDescription);
        } else {
            fmt::format_to(to, "{}|{}|{}\n", record.name, record.duration, record.extraDescription);
        }
    }
    return fmt::to_string(out);
}

void Stats::clear(int category)
{
    Category* block = findCategory(category);
    if (!block)
        return;
    std::lock_guard lock(m_mutex);
    // Restarts the period that the cpu share is measured over, together with the totals it is
    // compared with. Slow records stay until clearSlow().
    block->start = m_now();
    block->functions.clear();
}

void Stats::clearSlow(int category)
{
    Category* block = findCategory(category);
    if (!block)
        return;
    std::lock_guard lock(m_mutex);
    block->slow.clear();
}

void Stats::clearAll()
{
    {
        std::lock_guard lock(m_mutex);
        for (int category = 0; category < StatsCategory::Count; ++category) {
            m_categories[static_cast<size_t>(category)].functions.clear();
            m_categories[static_cast<size_t>(category)].slow.clear();
        }
    }
    // Needs no mutex, the sleep time being atomic.
    resetSleepTime();
}

// Not subject to pause(): objects are counted even while zones are dropped, so that created minus
// destroyed stays the number alive.
void Stats::addWidget(UIWidget* widget)
{
    m_widgets.insert(widget);
    count(StatsCounter::WidgetsCreated);
}

void Stats::removeWidget(UIWidget* widget)
{
    m_widgets.erase(widget);
    count(StatsCounter::WidgetsDestroyed);
}

std::string Stats::getWidgetsInfo(int limit, bool pretty)
{
    // An empty std::function would throw when called, so without a taker an empty census stands
    // in; the counters and headings are still printed.
    return formatWidgetsInfo(m_takeWidgetCensus ? m_takeWidgetCensus() : WidgetCensus{}, limit, pretty);
}

std::string Stats::formatWidgetsInfo(const WidgetCensus& census, int limit, bool pretty) const
{
    fmt::memory_buffer out;
    auto to = std::back_inserter(out);

    // For 120 made and 100 gone the line reads "Textures: 20 (100/120)", or "20|100|120" for
    // scripts, which tell the kinds apart by their order alone.
    const auto appendObjectLine = [&](std::string_view label, StatsCounter created, StatsCounter destroyed) {
        const uint32_t made = getCount(created);
        const uint32_t gone = getCount(destroyed);
        if (pretty)
            fmt::format_to(to, "{}: {} ({}/{})\n", label, made - gone, gone, made);
        else
            fmt::format_to(to, "{}|{}|{}\n", made - gone, gone, made);
    };
    const uint32_t widgetsMade = getCount(StatsCounter::WidgetsCreated);
    const uint32_t widgetsGone = getCount(StatsCounter::WidgetsDestroyed);
    if (pretty)
        fmt::format_to(to, "Widgets: {} ({}/{}/{})\n", widgetsMade - widgetsGone, widgetsGone, widgetsMade, census.unreached);
    else
        fmt::format_to(to, "{}|{}|{}|{}\n", widgetsMade - widgetsGone, widgetsGone, widgetsMade, census.unreached);
    appendObjectLine("Textures", StatsCounter::TexturesCreated, StatsCounter::TexturesDestroyed);
    appendObjectLine("Creatures", StatsCounter::CreaturesCreated, StatsCounter::CreaturesDestroyed);
    appendObjectLine("Things", StatsCounter::ThingsCreated, StatsCounter::ThingsDestroyed);

    // NOTE: the misspelt "Childerns" is part of the report's fixed text.
    fmt::format_to(to, "Active widgets (Widget|Childerns)\n");
    for (const WidgetCensusNode& root : census.roots)
        appendTreeLines(out, root, 0, limit);

    fmt::format_to(to, "{}", pretty ? "\n\nAll Widgets (Source|Widgets|UseCount)\n\n" : "AllWidgets|Source|Widgets|UseCount\n");
    // Of all widgets only sources with more than 20 are listed; of the unreached ones below, a
    // single widget is enough.
    appendSourceLines(out, census.allSources, 20, limit);
    fmt::format_to(to, "{}", pretty ? "\n\nUnused Widgets (Source|Widgets|UseCount)\n\n" : "UnusedWidgets|Source|Widgets|UseCount\n");
    appendSourceLines(out, census.unreachedSources, 0, limit);
    return fmt::to_string(out);
}

namespace {

// The two overloads let addTotals() serve both kinds of batch: one holds the name itself, the
// other a pointer to it, which must not be null.
const std::string& nameOf(const StatsZoneBatch::Total& total)
{
    return total.name;
}

const std::string& nameOf(const StatsZoneTotal& total)
{
    return *total.name;
}

}

// The template can live in this source file because both of its uses, the addZoneTotals()
// overloads, are here too.
template<typename Total>
void Stats::addTotals(int category, std::span<const Total> totals, std::vector<StatsZoneRecord>& slow)
{
    Category* block = findCategory(category);
    if (!block || isPaused())
        return;

    // Held once for the whole batch, so a report sees either all of its zones or none.
    std::lock_guard lock(m_mutex);
    for (const Total& total : totals) {
        FunctionTotal& function = block->functions[nameOf(total)];
        function.calls += total.calls;
        function.total += total.duration;
    }
    appendSlow(*block, slow);
}

void Stats::addZoneTotals(int category, const std::vector<StatsZoneBatch::Total>& totals, std::vector<StatsZoneRecord>& slow)
{
    // The span is spelled out because the template can't deduce Total from a vector.
    addTotals(category, std::span<const StatsZoneBatch::Total>(totals), slow);
}

void Stats::addZoneTotals(int category, std::span<const StatsZoneTotal> totals, std::vector<StatsZoneRecord>& slow)
{
    addTotals(category, totals, slow);
}

// Takes the records as they are, without comparing them with kSlowZoneMicros; choosing the slow
// ones is up to whoever filled the batch.
void Stats::appendSlow(Category& block, std::vector<StatsZoneRecord>& slow)
{
    for (StatsZoneRecord& record : slow) {
        if (block.slow.size() > kMaxSlowRecords)
            block.slow.pop_front();
        // Leaves a moved-from record behind; the caller's vector keeps its length and must be
        // cleared before it is filled again.
        block.slow.push_back(std::move(record));
    }
}
