// The client's draw events: what the application may record each frame and
// what the client records, against a session, a map and a map widget that
// the test stands in for.

#include <client/client.h>

#include <framework/app/framerecorder.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/ui/userinterface.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers from its public fields, so a test can switch the online state, the version or the one
// feature between two calls without any log-in.
class FakeSession : public GameSession
{
public:
    bool isOnline() const override { return online; }
    uint16_t getProtocolVersion() const override { return version; }
    // Only number 100 follows the flag. Each other feature reads as off, whatever the test sets.
    bool getFeature(Zmb::GameFeature feature) const override { return feature == 100 && spriteFileFeature; }

    bool online = false;
    uint16_t version = 0;
    bool spriteFileFeature = false;
};

// Logs the calls made on it in one shared list, so a test can check their order across kinds as
// well as their number. The three flags are plain answers and leave no trace in the list.
class FakeMapWidget : public MapWidget
{
public:
    bool isDestroyed() const override { return destroyed; }
    void updateVisibleTiles() override { calls.push_back("update"); }
    void placeAttachedWidgets() override { calls.push_back("place"); }
    // The pool is written as its enum number: a recording of the map pool reads "draw 0".
    void draw(DrawPoolType type) override { calls.push_back("draw " + std::to_string(static_cast<int>(type))); }
    bool isDrawingLights() const override { return lights; }
    bool isLightLit() const override { return lit; }

    bool destroyed = false;
    bool lights = false;
    bool lit = false;
    std::vector<std::string> calls;
};

// Hands out the same widget whatever id is asked for, and keeps each id. A test can thus tell a
// lookup that found nothing from one that never happened.
class FakeWorld : public GameWorld
{
public:
    MapWidgetPtr findMapWidget(std::string_view id) const override
    {
        // The lookup is const, hence the mutable list.
        lookups.emplace_back(id);
        return widget;
    }

    MapWidgetPtr widget;
    mutable std::vector<std::string> lookups;
};

// Stands in for the program's interface: the drag state is set by hand, and rendering only notes
// which pool was asked for.
class DraggingInterface : public UserInterface
{
public:
    bool isDragging() const override { return dragging; }
    void render(DrawPoolType type) override { rendered.push_back(type); }

    bool dragging = false;
    std::vector<DrawPoolType> rendered;
};

// The client is new for each test, but the clock, the draw pools and the application's interface
// are the process's own, so they are set up before a test and the last two put back after it.
class ClientDrawEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        // Past every pool's refresh delay since their (never made) last recording.
        g_clock.setCurrentMicros(10'000'000);
        g_drawPool.init();
        client.setSession(&session);
        client.setWorld(&world);
        // The program's interface has to be read before it is replaced, or TearDown would have
        // nothing to put back.
        programUi = &g_app.getUserInterface();
        g_app.setUserInterface(&ui);
        widget = std::make_shared<FakeMapWidget>();
    }

    // The application must let go of ui here, since ui is a member of the fixture and dies with
    // it.
    void TearDown() override
    {
        g_app.setUserInterface(programUi);
        g_drawPool.terminate();
    }

    // The map widget is looked up by the recording of the map pool.
    void findTheMapWidget()
    {
        // The session must already be online when this is called: offline, the map pool's
        // recording looks nothing up and the client stays without a widget.
        world.widget = widget;
        client.draw(DrawPoolType::Map);
    }

    FakeSession session;
    FakeWorld world;
    DraggingInterface ui;
    UserInterface* programUi = nullptr;
    std::shared_ptr<FakeMapWidget> widget;
    Client client;
};

// Each row goes through the same client, so it has to leave it offline and without a widget for
// the next one.
TEST_F(ClientDrawEvents, canDrawOfEachPool)
{
    const struct Case
    {
        const char* name;
        bool online;
        bool withWidget;
        bool lights;
        bool lit;
        // Pool 2 is the one that needs both light flags: drawn and lit gives true, while either
        // flag alone gives false with its neighbours still true.
        std::vector<bool> pools; // canDraw of pools 0 to 4
    } cases[] = {
        {"offline: only the interface", false, false, false, false, {false, false, false, false, true}},
        {"online without a map widget: only the map and the interface", true, false, true, true, {true, false, false, false, true}},
        {"online, lights drawn and lit", true, true, true, true, {true, true, true, true, true}},
        {"online, lights drawn but not lit", true, true, true, false, {true, true, false, true, true}},
        {"online, lit but lights not drawn", true, true, false, true, {true, true, false, true, true}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        session.online = row.online;
        widget->lights = row.lights;
        widget->lit = row.lit;
        if (row.withWidget)
            findTheMapWidget();
        std::vector<bool> pools;
        for (int type = 0; type < 5; ++type)
            pools.push_back(client.canDraw(static_cast<DrawPoolType>(type)));
        EXPECT_EQ(pools, row.pools);
        EXPECT_FALSE(client.canDraw(DrawPoolType::None));
        // Going offline drops the widget again.
        session.online = false;
        // Recording any map-side pool while offline is enough to drop the widget; it need not be
        // the map pool that found it.
        client.draw(DrawPoolType::Light);
        EXPECT_EQ(client.getMapWidget(), nullptr);
    }
}

// Two conditions hold a pool back one after the other: first its frame is still waiting, then it
// is too fresh. The clock stands still until both have been seen.
TEST_F(ClientDrawEvents, thePoolsOfAnUnconsumedOrRecentFrameAreNotDrawn)
{
    session.online = true;
    findTheMapWidget();
    DrawPool& pool = *g_drawPool.get(DrawPoolType::ForegroundMap);
    g_drawPool.preDraw(DrawPoolType::ForegroundMap, [] { g_drawPool.addFilledRect(Rect(0, 0, 4, 4)); });
    EXPECT_FALSE(client.canDraw(DrawPoolType::ForegroundMap)) << "the main thread has not replayed it";
    // Takes the frame as the main thread would, which leaves the refresh delay as the sole reason
    // for the next refusal.
    ASSERT_TRUE(pool.takeFrame());
    EXPECT_FALSE(client.canDraw(DrawPoolType::ForegroundMap)) << "its refresh delay has not passed";
    // 2000 microseconds carry the clock past this pool's delay without any real waiting.
    g_clock.setCurrentMicros(g_clock.micros() + 2000);
    EXPECT_TRUE(client.canDraw(DrawPoolType::ForegroundMap));
}

// The map's texts wait on the foreground-map dispatcher, which the map
// widget's foreground recording drains: without a widget, a frame's
// recording drains it on the logic thread.
TEST_F(ClientDrawEvents, withoutAMapWidgetAFrameDrainsTheForegroundMapDispatcherOnTheLogicThread)
{
    // The dispatcher belongs to the process, so it is set up once even when the test is repeated
    // in one run.
    static std::once_flag ready;
    std::call_once(ready, [] { g_foregroundMapDispatcher.init(); });
    session.online = true;
    bool ran = false;
    std::thread::id where;
    // The event holds references to the locals above, so it has to run before the test returns.
    g_foregroundMapDispatcher.addEvent([&] {
        ran = true;
        where = std::this_thread::get_id();
    });
    FrameRecorder::record(client, ui);
    EXPECT_TRUE(ran);
    // Had the recording handed the event to a worker, the two thread ids would differ.
    EXPECT_EQ(where, std::this_thread::get_id());
}

// The clock does not move between the two checks, so the drag alone turns the refusal into a yes.
TEST_F(ClientDrawEvents, aDraggedWidgetMakesTheInterfaceDrawAnew)
{
    DrawPool& pool = *g_drawPool.get(DrawPoolType::ForegroundUI);
    g_drawPool.preDraw(DrawPoolType::ForegroundUI, [] { g_drawPool.addFilledRect(Rect(0, 0, 4, 4)); });
    ASSERT_TRUE(pool.takeFrame());
    EXPECT_FALSE(client.canDraw(DrawPoolType::ForegroundUI)) << "recorded less than 100 ms ago";
    ui.dragging = true;
    EXPECT_TRUE(client.canDraw(DrawPoolType::ForegroundUI));
}

TEST_F(ClientDrawEvents, drawRecordsThroughTheMapWidgetOnlyWhileOnline)
{
    client.draw(DrawPoolType::ForegroundUI);
    EXPECT_EQ(ui.rendered, std::vector<DrawPoolType>{DrawPoolType::ForegroundUI});

    // The world has a widget to give from here on, so the empty lookups below come from being
    // offline and not from a missing widget.
    world.widget = widget;
    for (const DrawPoolType type : {DrawPoolType::Map, DrawPoolType::Light, DrawPoolType::ForegroundMap})
        client.draw(type);
    EXPECT_TRUE(world.lookups.empty()) << "offline, nothing is looked up";
    EXPECT_TRUE(widget->calls.empty());

    session.online = true;
    client.draw(DrawPoolType::Light);
    EXPECT_TRUE(widget->calls.empty()) << "only the map pool looks the widget up";
    client.draw(DrawPoolType::Map);
    client.draw(DrawPoolType::Light);
    client.draw(DrawPoolType::ForegroundMap);
    client.preload();
    // One lookup serves all the later recordings and the preload: the client keeps the widget it
    // found.
    EXPECT_EQ(world.lookups, std::vector<std::string>{"gameMapPanel"});
    EXPECT_EQ(widget->calls, (std::vector<std::string>{"draw 0", "draw 2", "draw 1", "draw 3", "update", "place"}));

    // A destroyed widget is dropped and looked up again.
    widget->destroyed = true;
    widget->calls.clear();
    world.widget = nullptr;
    // The preload meets the destroyed widget and must not call it. The second lookup comes from
    // the map pool's recording after it.
    client.preload();
    client.draw(DrawPoolType::Map);
    EXPECT_TRUE(widget->calls.empty());
    EXPECT_EQ(client.getMapWidget(), nullptr);
    EXPECT_EQ(world.lookups.size(), 2u);
}

// The rows sit on both sides of the version edge, 1280 and 1281, and show that feature 100 turns
// the answer back to no at 1281. Both questions give the same answer in each row.
TEST_F(ClientDrawEvents, spriteStreamsPerThreadFromVersion1281WithoutFeature100)
{
    const struct Case
    {
        uint16_t version;
        bool spriteFileFeature;
        bool perThread;
    } cases[] = {{0, false, false}, {1280, false, false}, {1281, false, true}, {1281, true, false}, {1511, false, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.version);
        session.version = row.version;
        session.spriteFileFeature = row.spriteFileFeature;
        EXPECT_EQ(client.usesSpriteStreamPerThread(), row.perThread);
        EXPECT_EQ(client.forcesAsyncTextureLoading(), row.perThread);
    }
}

// Four different values make a mixed-up kind visible. Kinds 0 and 1 read the own-spell opacity, as
// does 5, which is past the known ones; the call without a kind reads a separate opacity, still 1.
TEST_F(ClientDrawEvents, effectAlphasByKind)
{
    client.setOwnSpellEffectAlpha(0.1f);
    client.setOtherPlayerSpellEffectAlpha(0.2f);
    client.setCreatureSpellEffectAlpha(0.3f);
    client.setBossAreaCreatureEffectAlpha(0.4f);
    EXPECT_EQ(client.getEffectAlpha(uint8_t{0}), 0.1f);
    EXPECT_EQ(client.getEffectAlpha(uint8_t{1}), 0.1f);
    EXPECT_EQ(client.getEffectAlpha(uint8_t{2}), 0.2f);
    EXPECT_EQ(client.getEffectAlpha(uint8_t{3}), 0.3f);
    EXPECT_EQ(client.getEffectAlpha(uint8_t{4}), 0.4f);
    EXPECT_EQ(client.getEffectAlpha(uint8_t{5}), 0.1f);
    EXPECT_EQ(client.getEffectAlpha(), 1.0f);
}

} // namespace
