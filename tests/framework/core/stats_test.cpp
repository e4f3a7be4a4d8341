/*
 * Feeds zones and object counts into the statistics and compares the reports they produce. The
 * first group uses a private Stats with made-up durations and a clock moved by hand, so whole
 * reports can be compared as text. The census tests add a small widget tree to it. The last group
 * goes through the shared g_stats, as real zones, batches and the dispatcher do; durations there
 * are real, so those tests look only for names and call counts.
 */
#include <framework/core/stats.h>
#include <framework/core/statskeyedzonebatch.h>
#include <framework/core/statswidgetcensus.h>
#include <framework/core/statszone.h>
#include <framework/core/time.h>
#include <framework/events/eventdispatcher.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The time in microseconds that fakeNow reports. Both fixtures set it to 0 before a test, and the
// test moves it on by assignment.
int64_t g_fakeNow = 0;
int64_t fakeNow()
{
    return g_fakeNow;
}

size_t countLines(const std::string& text)
{
    // Report lines each end in a newline, so this counts the header too.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Statistics of their own, with zones of chosen durations and a clock that
// only moves when told to.
class StatsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Starting from 0 makes the elapsed time equal to g_fakeNow until a category is cleared.
        g_fakeNow = 0;
        stats.setTimeSource(&fakeNow);
    }

    // Adds a finished zone with a chosen duration in microseconds, so no time has to pass for it.
    void addZone(int category, std::string name, int64_t duration, std::string extra = {})
    {
        stats.addZone(category, {duration, std::move(name), std::move(extra)});
    }

    Stats stats;
};

TEST_F(StatsTest, typesAndCategoriesOutOfRange)
{
    addZone(7, "ignored", 5000);
    addZone(-1, "ignored", 5000);
    EXPECT_EQ(stats.types(), 7);
    // Time has to pass here: with none elapsed a report is empty anyway, and the checks below
    // would show nothing about the category.
    g_fakeNow = 1000;
    for (int category : {7, -1, 100}) {
        EXPECT_EQ(stats.get(category, 10, false), "");
        EXPECT_EQ(stats.getSlow(category, 10, 0, false), "");
        stats.clear(category);
        stats.clearSlow(category);
    }
}

TEST_F(StatsTest, prettyReportOrdersByTotal)
{
    // The smaller total goes in first, so the order of insertion cannot pass for the order by
    // total.
    addZone(3, "beta", 100);
    for (int i = 0; i < 3; ++i)
        addZone(3, "alpha", 100);
    g_fakeNow = 1000;
    // Time is the share of all recorded time and Cpu the share of elapsed time: alpha has 300 of
    // 400, which is 75, and 300 of 1000, which is 30. Its 300 microseconds show as 0 whole
    // milliseconds.
    EXPECT_EQ(stats.get(3, 10, true),
        "Function                                     Calls Time (ms)  Time (%)   Cpu (%)\n"
        "alpha                                            3         0        75        30\n"
        "beta                                             1         0        25        10\n");
    // The plain header holds the category, the limit, the clock, the recorded total and the time
    // since the last clear.
    EXPECT_EQ(stats.get(3, 10, false), "Stats|3|10|1000|400|1000\nalpha|3|300\nbeta|1|100\n");
}

TEST_F(StatsTest, limitCountsRowsFromZero)
{
    addZone(1, "a", 10);
    addZone(1, "b", 20);
    addZone(1, "c", 30);
    g_fakeNow = 1000;
    // The limit is the index of the last row shown, so 0 still lists one row and -1 lists none.
    // The total of 60 covers the rows that were cut as well.
    EXPECT_EQ(stats.get(1, 0, false), "Stats|1|0|1000|60|1000\nc|1|30\n");
    EXPECT_EQ(countLines(stats.get(1, 1, true)), 3u);
    EXPECT_EQ(countLines(stats.get(1, -1, true)), 1u);
}

TEST_F(StatsTest, emptyWithoutTotalsOrElapsedTime)
{
    g_fakeNow = 1000;
    EXPECT_EQ(stats.get(2, 10, true), "");
    // A zone of no duration leaves the total at 0, and there is nothing to take shares of.
    addZone(2, "zero", 0);
    EXPECT_EQ(stats.get(2, 10, true), "");
    addZone(2, "some", 10);
    stats.clear(2);
    addZone(2, "some", 10);
    EXPECT_EQ(stats.get(2, 10, true), ""); // cleared this very microsecond
    // The clear moved the start to 1000, so the header gives 500 elapsed at a clock of 1500.
    g_fakeNow = 1500;
    EXPECT_EQ(stats.get(2, 10, false), "Stats|2|10|1500|10|500\nsome|1|10\n");
}

TEST_F(StatsTest, onlyZonesAboveOneMillisecondAreSlow)
{
    // The bound itself is not slow; only a longer zone is. Both still count in the ordinary
    // report, whose total is 2001.
    addZone(4, "exactly 1000", 1000);
    addZone(4, "1001", 1001, "extra");
    g_fakeNow = 7;
    EXPECT_EQ(stats.getSlow(4, 10, 0, false), "Slow|4|10|0|7\n1001|1001|extra\n");
    EXPECT_EQ(stats.get(4, 10, false), "Stats|4|10|7|2001|7\n1001|1|1001\nexactly 1000|1|1000\n");
}

TEST_F(StatsTest, slowListKeepsTheNewest10001Records)
{
    for (int i = 0; i < 10002; ++i)
        addZone(6, "zone " + std::to_string(i), 1001);
    // The limit is far above the number of records, so a missing one was dropped from the list and
    // not cut from the report.
    const std::string report = stats.getSlow(6, 20000, 0, false);
    EXPECT_EQ(countLines(report), 1u + 10001u);
    // The bar ends the name, so no other zone can match this search.
    EXPECT_EQ(report.find("zone 0|"), std::string::npos);
    EXPECT_NE(report.find("\nzone 1|1001|\n"), std::string::npos);
    EXPECT_NE(report.find("\nzone 10001|1001|\n"), std::string::npos);
}

TEST_F(StatsTest, slowReportFiltersByMinimumTimeOldestFirst)
{
    // The minimum is given in milliseconds and durations in microseconds: at 5, 4999 falls out and
    // 5000 stays.
    addZone(3, "a", 4999, "x");
    addZone(3, "b", 5000, "x");
    addZone(3, "c", 7000);
    addZone(3, std::string(50, 'n'), 9000, "long");
    g_fakeNow = 1000;
    EXPECT_EQ(stats.getSlow(3, 10, 5, false), "Slow|3|10|5|1000\nb|5000|x\nc|7000|\n" + std::string(50, 'n') + "|9000|long\n");
    // The pretty form cuts the name of 50 characters to 45 and shows whole milliseconds; the plain
    // form above keeps both in full.
    EXPECT_EQ(stats.getSlow(3, 10, 5, true),
        "Function                                 Time (ms)   Extra description\n"
        "b                                                5                   x\n"
        "c                                                7                    \n" +
            std::string(45, 'n') + "    9                long\n");
    // Filtered records do not use up the limit: the first one is skipped, and limit 0 still shows
    // the next.
    EXPECT_EQ(stats.getSlow(3, 0, 5, false), "Slow|3|0|5|1000\nb|5000|x\n");
}

TEST_F(StatsTest, clearsKeepWhatTheyDoNotName)
{
    addZone(5, "slow", 2000);
    g_fakeNow = 100;
    // Drops the totals and restarts the elapsed time at 100, but leaves the slow record.
    stats.clear(5);
    EXPECT_EQ(stats.getSlow(5, 10, 0, false), "Slow|5|10|0|100\nslow|2000|\n");

    addZone(5, "fast", 10);
    // The reverse: the slow list goes, while the totals and the start stay, so at 300 the elapsed
    // time is 200.
    stats.clearSlow(5);
    g_fakeNow = 300;
    EXPECT_EQ(stats.get(5, 10, false), "Stats|5|10|300|10|200\nfast|1|10\n");
    EXPECT_EQ(stats.getSlow(5, 10, 0, false), "Slow|5|10|0|300\n");

    // clearAll empties everything but keeps the start time of the clear above.
    addZone(5, "slow", 2000);
    stats.clearAll();
    EXPECT_EQ(stats.get(5, 10, false), "");
    EXPECT_EQ(stats.getSlow(5, 10, 0, false), "Slow|5|10|0|300\n");
    addZone(5, "after", 10);
    EXPECT_EQ(stats.get(5, 10, false), "Stats|5|10|300|10|200\nafter|1|10\n");
    EXPECT_EQ(stats.getSleepTime(), 0);
}

TEST_F(StatsTest, pausedZonesCountNothing)
{
    addZone(1, "poll", 10);
    stats.pause();
    // 5000 would also be slow, so one zone tests both the totals and the slow list.
    addZone(1, "poll", 5000);
    addZone(1, "other", 5000);
    stats.resume();
    addZone(1, "poll", 20);
    g_fakeNow = 1000;
    EXPECT_EQ(stats.get(1, 10, false), "Stats|1|10|1000|30|1000\npoll|2|30\n");
    EXPECT_EQ(stats.getSlow(1, 10, 0, false), "Slow|1|10|0|1000\n");
}

// A widget as the census sees it.
struct FakeWidget
{
    std::string id;
    std::string source;
    std::vector<std::shared_ptr<FakeWidget>> children;
    // Widgets start with a mark that no census has set.
    uint8_t mark = 7;

    const std::string& getId() const { return id; }
    const std::string& getSource() const { return source; }
    const std::vector<std::shared_ptr<FakeWidget>>& getChildren() const { return children; }
    // A fixed count makes the sums easy to check: 55 items report a use count of 110.
    int64_t getUseCount() const { return 2; }
    void setStatsMark(uint8_t value) { mark = value; }
    uint8_t getStatsMark() const { return mark; }
};

// A root holding a panel of 55 items, and 3 widgets outside the tree.
class WidgetCensusTest : public StatsTest
{
protected:
    void SetUp() override
    {
        StatsTest::SetUp();
        root = make("root", "root.zbui");
        auto panel = make("panel", "ui.zbui");
        root->children.push_back(panel);
        for (int i = 0; i < 55; ++i)
            panel->children.push_back(make("item", "item.zbui"));
        for (int i = 0; i < 3; ++i)
            make("orphan", "orphan.zbui");
        // The counters are separate from the tree, so creation is counted by hand: a root, a
        // panel, 55 items and 3 orphans make 60.
        for (size_t i = 0; i < all.size(); ++i)
            stats.count(StatsCounter::WidgetsCreated);
        // Two created and one destroyed leave one texture, shown as 1 (1/2).
        stats.count(StatsCounter::TexturesCreated);
        stats.count(StatsCounter::TexturesCreated);
        stats.count(StatsCounter::TexturesDestroyed);
        stats.count(StatsCounter::ThingsCreated);
        stats.count(StatsCounter::CreaturesCreated);
    }

    // Registers the widget in both containers. A caller may drop the returned pointer, as the
    // orphans' loop does, because the entry in all keeps the widget alive.
    std::shared_ptr<FakeWidget> make(std::string id, std::string source)
    {
        auto widget = std::make_shared<FakeWidget>();
        widget->id = std::move(id);
        widget->source = std::move(source);
        all.push_back(widget);
        set.insert(widget.get());
        return widget;
    }

    std::vector<std::shared_ptr<FakeWidget>> all;
    // Plain pointers that own nothing; they stay valid as long as all holds the widgets.
    std::set<FakeWidget*> set;
    std::shared_ptr<FakeWidget> root;
};

TEST_F(WidgetCensusTest, prettyReport)
{
    const WidgetCensus census = takeWidgetCensus(set, root.get());
    EXPECT_EQ(census.unreached, 3u);
    // The brackets after Widgets hold destroyed, created and unreached. The number beside an
    // active widget counts all its descendants, so root has the panel and its 55 items, 56 in
    // total, and a dash marks one level of depth.
    EXPECT_EQ(stats.formatWidgetsInfo(census, 5, true),
        "Widgets: 60 (0/60/3)\n"
        "Textures: 1 (1/2)\n"
        "Creatures: 1 (0/1)\n"
        "Things: 1 (0/1)\n"
        "Active widgets (Widget|Childerns)\n"
        "root|56\n"
        "-panel|55\n"
        "\n\nAll Widgets (Source|Widgets|UseCount)\n\n"
        "item.zbui|55|110\n"
        "\n\nUnused Widgets (Source|Widgets|UseCount)\n\n"
        "orphan.zbui|3|6\n");
}

TEST_F(WidgetCensusTest, plainReportWithLimitZeroStillListsOneSourceEach)
{
    // The strays are known to the set but were never counted as created, so unreached rises to 5
    // while the created number stays at 60.
    make("stray", "a.zbui");
    make("stray", "b.zbui");
    const WidgetCensus census = takeWidgetCensus(set, root.get());
    EXPECT_EQ(stats.formatWidgetsInfo(census, 0, false),
        "60|0|60|5\n"
        "1|1|2\n"
        "1|0|1\n"
        "1|0|1\n"
        "Active widgets (Widget|Childerns)\n"
        "AllWidgets|Source|Widgets|UseCount\n"
        "item.zbui|55|110\n"
        "UnusedWidgets|Source|Widgets|UseCount\n"
        "orphan.zbui|3|6\n");
    // Equal numbers: the source that sorts later comes first.
    const std::string lines = stats.formatWidgetsInfo(census, 10, false);
    // Orphans lead with 3 widgets; the two strays tie at 1, and b comes before a.
    EXPECT_NE(lines.find("orphan.zbui|3|6\nb.zbui|1|2\na.zbui|1|2\n"), std::string::npos);
}

TEST_F(WidgetCensusTest, withoutAWidgetLayerThereAreNoWidgets)
{
    // The object counters do not need the census, so their lines keep their numbers while the
    // widget lists are empty.
    EXPECT_EQ(stats.getWidgetsInfo(10, false),
        "60|0|60|0\n1|1|2\n1|0|1\n1|0|1\nActive widgets (Widget|Childerns)\n"
        "AllWidgets|Source|Widgets|UseCount\nUnusedWidgets|Source|Widgets|UseCount\n");
    // The taker supplies the census when a report is asked for, and the tree appears in it.
    stats.setWidgetCensusTaker([this] { return takeWidgetCensus(set, root.get()); });
    EXPECT_NE(stats.getWidgetsInfo(10, false).find("root|56\n-panel|55\n"), std::string::npos);
}

// The zones of the program close into g_stats; its clock is held still so
// that no report comes out empty for want of elapsed time.
class GlobalStatsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_fakeNow = 0;
        g_stats.setTimeSource(&fakeNow);
        for (int category = 0; category < StatsCategory::Count; ++category) {
            // Clearing while the clock stands at 0 sets the start there. It leaves slow records of
            // earlier tests in place, so a test that counts them has to clear those itself.
            g_stats.clear(category);
            // A total above 0, so that entries of 0 microseconds show too.
            g_stats.addZone(category, {1, "marker", {}});
        }
        // Moved only after the clears, so that every category has 1000 microseconds elapsed.
        g_fakeNow = 1000;
    }
    void TearDown() override
    {
        // g_stats outlives the test, so a pause or the held clock would otherwise carry over into
        // whatever runs next.
        g_stats.resume();
        g_stats.setTimeSource(&stdext::micros);
    }
};

TEST_F(GlobalStatsTest, aZoneCountsWhenItCloses)
{
    {
        // The inner block ends the zone's life, and with it the measurement, before the report is
        // read.
        StatsZone zone(StatsCategory::ServerMessages, "message (0x0A)", "extra");
    }
    // The search stops after the call count, because the duration that follows is real and varies.
    EXPECT_NE(g_stats.get(StatsCategory::ServerMessages, 10, false).find("\nmessage (0x0A)|1|"), std::string::npos);

    g_stats.pause();
    {
        StatsZone zone(StatsCategory::ServerMessages, "while paused");
    }
    g_stats.resume();
    EXPECT_EQ(g_stats.get(StatsCategory::ServerMessages, 10, false).find("while paused"), std::string::npos);
}

// Items of one name in a row may share clock reads; each still counts.
TEST_F(GlobalStatsTest, aBatchCountsEveryItemOfTheGroupsThatShareClockReads)
{
    {
        // The flag passed to close tells whether the next item has the same name. It is true for
        // the first 199 quick items and false for the last, since other follows. A later quick
        // item on its own brings the count to 201.
        StatsZoneBatch batch(StatsCategory::DispatcherEvents);
        for (int i = 0; i < 200; ++i)
            batch.close("quick", i + 1 < 200);
        batch.close("other", true);
        batch.close("other");
        batch.close("quick");
    }
    const std::string report = g_stats.get(StatsCategory::DispatcherEvents, 10, false);
    EXPECT_NE(report.find("\nquick|201|"), std::string::npos) << report;
    EXPECT_NE(report.find("\nother|2|"), std::string::npos) << report;
}

TEST_F(GlobalStatsTest, aSlowItemAfterQuickOnesOfItsNameIsRecordedAsSlow)
{
    {
        StatsZoneBatch batch(StatsCategory::DispatcherEvents);
        for (int i = 0; i < 100; ++i)
            batch.close("timer", true);
        // The sleep is real although the clock of g_stats stands still, so zones are not timed by
        // that clock. Twice the threshold puts the next item clearly above it.
        std::this_thread::sleep_for(std::chrono::microseconds(Stats::kSlowZoneMicros * 2));
        batch.close("timer", true);
        batch.close("timer");
    }
    const std::string slow = g_stats.getSlow(StatsCategory::DispatcherEvents, 10, 0, false);
    const size_t first = slow.find("\ntimer|");
    EXPECT_NE(first, std::string::npos) << slow;
    // A second record would mean that the delay was also charged to a quick neighbour of the same
    // name.
    EXPECT_EQ(slow.find("\ntimer|", first + 1), std::string::npos) << slow;
}

// Each item of a keyed batch is a zone of its own, as one StatsZone per item
// would count it: every close a call under its key's name, and only the one
// slow item keeps a record.
TEST_F(GlobalStatsTest, aKeyedBatchCountsEachItemUnderItsKeysNameAndKeepsEachSlowOne)
{
    static const StatsKeyedZoneBatch::Names names = [] {
        StatsKeyedZoneBatch::Names made;
        // Fills the whole table, so every key that can be passed has a distinct name to be found
        // by.
        for (size_t key = 0; key < made.size(); ++key)
            made[key] = "key " + std::to_string(key);
        return made;
    }();
    // The line count at the end allows for one record only, and the clear in SetUp keeps slow
    // ones.
    g_stats.clearSlow(StatsCategory::ServerMessages);
    {
        StatsKeyedZoneBatch batch(StatsCategory::ServerMessages, names);
        for (const uint8_t key : {7, 255, 7, 0, 7})
            batch.close(key);
        // A batch charges an item with the time since the previous close, so the sleep belongs to
        // the next close of 255 and not to the one after it.
        std::this_thread::sleep_for(std::chrono::microseconds(Stats::kSlowZoneMicros * 2));
        batch.close(255);
        batch.close(255);
        g_stats.pause();
        // Key 0 was closed once before the pause; this close must not raise it to 2.
        batch.close(0);
        g_stats.resume();
    }
    const std::string report = g_stats.get(StatsCategory::ServerMessages, 10, false);
    EXPECT_NE(report.find("\nkey 7|3|"), std::string::npos) << report;
    EXPECT_NE(report.find("\nkey 255|3|"), std::string::npos) << report;
    EXPECT_NE(report.find("\nkey 0|1|"), std::string::npos) << "a close while paused counts nothing\n" << report;
    const std::string slow = g_stats.getSlow(StatsCategory::ServerMessages, 10, 0, false);
    // Skips the header line, then checks that the first record starts with the key's name; rfind
    // from position 0 can only match there.
    EXPECT_EQ(slow.substr(slow.find('\n') + 1).rfind("key 255|", 0), 0U) << slow;
    // Two newlines are the header and a single record.
    EXPECT_EQ(std::count(slow.begin(), slow.end(), '\n'), 2) << slow;
}

TEST_F(GlobalStatsTest, dispatcherTimesEachEventAndThePoll)
{
    EventDispatcher dispatcher;
    dispatcher.init();
    dispatcher.addEventEx("probe event", [] {});
    dispatcher.deferEventEx("probe deferred", [] {});
    // One poll runs both the added and the deferred event, each recorded under the name it was
    // given.
    dispatcher.poll();
    dispatcher.shutdown();

    const std::string events = g_stats.get(StatsCategory::DispatcherEvents, 10, false);
    EXPECT_NE(events.find("\nprobe event|1|"), std::string::npos);
    EXPECT_NE(events.find("\nprobe deferred|1|"), std::string::npos);
    // Polling a dispatcher other than g_dispatcher counts as drawing.
    EXPECT_NE(g_stats.get(StatsCategory::Drawing, 10, false).find("\nPollDispatcher|1|"), std::string::npos);
    EXPECT_EQ(g_stats.get(StatsCategory::Polling, 10, false).find("PollDispatcher"), std::string::npos);

    // The same zone name lands in another category when the global dispatcher is polled, which is
    // why the check above has to come before this call.
    g_dispatcher.poll();
    EXPECT_NE(g_stats.get(StatsCategory::Polling, 10, false).find("\nPollDispatcher|1|"), std::string::npos);
}

}
