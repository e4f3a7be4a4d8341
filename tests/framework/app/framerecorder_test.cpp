// One logic-thread iteration's recording of the draw pools, against draw
// events and an interface that record what they were asked and where.

#include <framework/app/applicationdrawevents.h>
#include <framework/app/framerecorder.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/ui/userinterface.h>

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// One logged call, with whether it came from the thread that built the log.
struct Recorded
{
    std::string what;
    bool onCallingThread;
};

// A log of calls in the order they arrive. Parallel tasks add to it at the same time, so access to
// the entries takes the lock, and readers get a copy that they can walk without holding it.
class Recording
{
public:
    void add(std::string what)
    {
        const std::lock_guard lock(m_lock);
        m_entries.push_back({std::move(what), std::this_thread::get_id() == m_caller});
    }
    std::vector<Recorded> entries() const
    {
        const std::lock_guard lock(m_lock);
        return m_entries;
    }
    bool has(const std::string& what) const
    {
        for (const Recorded& entry : entries()) {
            if (entry.what == what)
                return true;
        }
        return false;
    }
    // Answers for the first entry with this text. A missing entry also gives false, so a false
    // answer alone does not prove that the call ran on another thread.
    bool onCallingThread(const std::string& what) const
    {
        for (const Recorded& entry : entries()) {
            if (entry.what == what)
                return entry.onCallingThread;
        }
        return false;
    }

private:
    mutable std::mutex m_lock;
    // Taken at construction, so the log must be built on the thread that will call
    // FrameRecorder::record.
    std::thread::id m_caller = std::this_thread::get_id();
    std::vector<Recorded> m_entries;
};

class FakeDrawEvents : public ApplicationDrawEvents
{
public:
    explicit FakeDrawEvents(Recording& recording) : m_recording(recording) {}

    void prepareRecording() override { m_recording.add("prepare"); }
    void preload() override { m_recording.add("preload"); }
    void draw(DrawPoolType type) override
    {
        // Logged before the throw, so even a failing draw leaves its entry.
        m_recording.add("draw " + std::to_string(static_cast<int>(type)));
        if (type == throwingPool)
            throw std::runtime_error("the light went out");
    }
    bool canDraw(DrawPoolType type) const override { return drawable[static_cast<size_t>(type)]; }

    // Indexed by the number of the pool; the tests clear entry 0 for the map and entry 3 for the
    // foreground map.
    std::array<bool, 5> drawable{true, true, true, true, true};
    // The pool whose draw throws; None means that no pool is meant to fail.
    DrawPoolType throwingPool = DrawPoolType::None;

private:
    Recording& m_recording;
};

class FakeInterface : public UserInterface
{
public:
    explicit FakeInterface(Recording& recording) : m_recording(recording) {}
    void render(DrawPoolType type) override { m_recording.add("render " + std::to_string(static_cast<int>(type))); }

private:
    Recording& m_recording;
};

class FrameRecording : public testing::Test
{
protected:
    void SetUp() override
    {
        g_clock.setCurrentMicros(10'000'000);
        // The pools are set up anew for each test, because a frame left unreplayed by one test
        // would keep the next from recording that pool.
        g_drawPool.init();
    }
    void TearDown() override { g_drawPool.terminate(); }

    // Declared before the two fakes, which hold references to it, so it is built first and
    // destroyed last.
    Recording recording;
    FakeDrawEvents events{recording};
    FakeInterface ui{recording};
};

TEST_F(FrameRecording, theMapOnThisThreadTheRestInParallelTasks)
{
    FrameRecorder::record(events, ui);

    for (const char* what : {"render 4", "preload", "draw 2", "draw 3", "draw 0"})
        EXPECT_TRUE(recording.has(what)) << what;
    // Before any task could start.
    ASSERT_FALSE(recording.entries().empty());
    EXPECT_EQ(recording.entries()[0].what, "prepare");
    for (const char* what : {"prepare", "preload", "draw 0"})
        EXPECT_TRUE(recording.onCallingThread(what)) << what;
    // Pools 1 and 3 are recorded by pool 3's task.
    EXPECT_FALSE(recording.has("draw 1"));
    // One prepare, one render, one preload and three draws make six, so nothing was recorded
    // twice.
    EXPECT_EQ(recording.entries().size(), 6u);
}

// Light and foreground map are still drawable here, yet neither is recorded: without the map their
// tasks do not start, and no preload happens.
TEST_F(FrameRecording, withoutTheMapOnlyTheInterfaceIsRecordedOnThisThread)
{
    events.drawable[0] = false;
    FrameRecorder::record(events, ui);
    ASSERT_EQ(recording.entries().size(), 2u);
    EXPECT_EQ(recording.entries()[0].what, "prepare");
    EXPECT_EQ(recording.entries()[1].what, "render 4");
    EXPECT_TRUE(recording.entries()[1].onCallingThread);
}

TEST_F(FrameRecording, anUnreplayedMapPoolLeavesOnlyTheInterface)
{
    // One waiting pool out of the three is enough to hold back all of them, so each is tried
    // alone.
    for (const DrawPoolType unconsumed : {DrawPoolType::Map, DrawPoolType::Light, DrawPoolType::ForegroundMap}) {
        SCOPED_TRACE(static_cast<int>(unconsumed));
        // Throws away the frame left by the previous row; otherwise that pool would still be
        // waiting and could explain the result by itself.
        g_drawPool.terminate();
        g_drawPool.init();
        g_drawPool.preDraw(unconsumed, [] { g_drawPool.addFilledRect(Rect(0, 0, 4, 4)); });
        // Makes sure the waiting frame exists, since the test would otherwise prove nothing about
        // it.
        ASSERT_TRUE(g_drawPool.hasUnconsumedFrame(unconsumed));

        // The fixture's log would keep the entries of earlier rows, so each pass gets its own log
        // and fakes.
        Recording pass;
        FakeDrawEvents passEvents(pass);
        FakeInterface passUi(pass);
        FrameRecorder::record(passEvents, passUi);
        ASSERT_EQ(pass.entries().size(), 2u);
        EXPECT_EQ(pass.entries()[1].what, "render 4");
    }
}

// The reverse of the case above: a waiting interface frame holds back the interface alone, and the
// map is still drawn.
TEST_F(FrameRecording, anUnreplayedInterfaceIsNotRecordedAgain)
{
    g_drawPool.preDraw(DrawPoolType::ForegroundUI, [] { g_drawPool.addFilledRect(Rect(0, 0, 4, 4)); });
    FrameRecorder::record(events, ui);
    EXPECT_FALSE(recording.has("render 4"));
    EXPECT_TRUE(recording.has("draw 0"));
}

// Its task drains the foreground-map dispatcher; without the task this
// thread does, whatever else is drawn.
TEST_F(FrameRecording, theForegroundMapDispatcherRunsInEveryIteration)
{
    struct Case
    {
        const char* name;
        bool map;
        bool foregroundMap;
    };
    static std::once_flag ready;
    std::call_once(ready, [] { g_foregroundMapDispatcher.init(); });
    // In the first row the foreground map is drawable, but without the map it gets no task; in the
    // second it is switched off itself. Either way the calling thread has to run the event.
    for (const Case& row : {Case{"no map", false, true}, Case{"no foreground map", true, false}}) {
        SCOPED_TRACE(row.name);
        events.drawable[0] = row.map;
        events.drawable[3] = row.foregroundMap;
        bool ran = false;
        std::thread::id where;
        // The event refers to locals of this round, so it must have run by the time record
        // returns.
        g_foregroundMapDispatcher.addEvent([&] {
            ran = true;
            where = std::this_thread::get_id();
        });
        FrameRecorder::record(events, ui);
        EXPECT_TRUE(ran);
        EXPECT_EQ(where, std::this_thread::get_id());
    }
}

// An exception in one task must reach the caller of record, but not before the other work has
// ended. The entries checked afterwards would otherwise be missing now and then, and a task could
// still be using the fakes while the fixture is torn down.
TEST_F(FrameRecording, aTaskThatThrowsFailsTheIterationOnceEveryTaskEnded)
{
    events.throwingPool = DrawPoolType::Light;
    EXPECT_THROW(FrameRecorder::record(events, ui), std::runtime_error);
    // The map and the other tasks were recorded all the same.
    for (const char* what : {"render 4", "draw 3", "draw 0"})
        EXPECT_TRUE(recording.has(what)) << what;
}

} // namespace
