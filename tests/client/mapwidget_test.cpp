// The game map widget inside the client: found by its id under the
// interface's root, drawn through the client's draw events into each pool
// while a session is online, dropped once destroyed, and the list its view
// keeps of the tiles that show a text.

#include <client/ui/uimaptest.h>

#include <client/client.h>
#include <client/clientmapwidget.h>
#include <client/clienttiletexts.h>
#include <client/clientworld.h>
#include <client/map/map.h>
#include <client/map/tiletextlist.h>
#include <client/map/view/mapview.h>
#include <client/things/monster.h>
#include <client/things/sessionstate.h>
#include <framework/graphics/drawpool/drawcommand.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/lua/luainterface.h>

#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/poolframe.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mapwidgettest {
namespace {

using uimaptest::kCentre;

class OnlineSession : public GameSession
{
public:
    bool isOnline() const override { return online; }

    bool online = true;
};

// The real lookup, with each call the client makes of the widget written down.
class RecordingWorld : public ClientWorld
{
public:
    class Recorded : public MapWidget
    {
    public:
        Recorded(MapWidgetPtr widget, std::vector<std::string>& calls) : m_widget(std::move(widget)), m_calls(calls) {}

        bool isDestroyed() const override { return m_widget->isDestroyed(); }
        void updateVisibleTiles() override { m_widget->updateVisibleTiles(); }
        void placeAttachedWidgets() override { m_widget->placeAttachedWidgets(); }
        void draw(DrawPoolType type) override
        {
            m_calls.push_back("draw " + std::to_string(static_cast<int>(type)));
            m_widget->draw(type);
        }
        bool isDrawingLights() const override { return m_widget->isDrawingLights(); }
        bool isLightLit() const override { return m_widget->isLightLit(); }
        void addTextTile(const TilePtr& tile) override { m_widget->addTextTile(tile); }
        void removeTextTile(const TilePtr& tile) override { m_widget->removeTextTile(tile); }

    private:
        MapWidgetPtr m_widget;
        std::vector<std::string>& m_calls;
    };

    MapWidgetPtr findMapWidget(std::string_view id) const override
    {
        MapWidgetPtr found = ClientWorld::findMapWidget(id);
        return found ? std::make_shared<Recorded>(found, calls) : nullptr;
    }

    mutable std::vector<std::string> calls;
};

// What each recorded command is: "action", or the colour of its quads and
// how many there are.
std::vector<std::string> commandKinds(const std::vector<const DrawCommand*>& commands)
{
    std::vector<std::string> kinds;
    for (const DrawCommand* command : commands) {
        if (command->action)
            kinds.emplace_back("action");
        else if (command->coords)
            kinds.push_back(fmt::format("{:08x} x{}", command->state.color.rgba(), command->coords->getVertices().size() / 12));
    }
    return kinds;
}

void runActions(const std::vector<const DrawCommand*>& commands)
{
    for (const DrawCommand* command : commands) {
        if (command->action)
            command->action();
    }
}

class MapWidgetTest : public uimaptest::UIMapTest
{
protected:
    void SetUp() override
    {
        UIMapTest::SetUp();
        client.setSession(&session);
        client.setWorld(&world);
        for (int x = -1; x <= 1; ++x)
            g_map.addThing(item(tiletest::Ground), Position(kCentre.x + x, kCentre.y, 7), -1);
    }

    void TearDown() override
    {
        client.terminate();
        UIMapTest::TearDown();
    }

    // The game map widget at the rectangle, found by the map pool's first
    // recording and placed by the frame's preload.
    UIMapPtr gameMap(const Rect& rect = uimaptest::kFramedRect)
    {
        const UIMapPtr map = makeMap(rect);
        map->setId(std::string(Client::kMapWidgetId));
        client.draw(DrawPoolType::Map);
        client.preload();
        for (const DrawPoolType type : {DrawPoolType::Map, DrawPoolType::Light, DrawPoolType::ForegroundMap})
            takePoolFrameCommands(type);
        return map;
    }

    // One frame of the pool as the client records it, taken by the main thread.
    std::vector<const DrawCommand*> recorded(DrawPoolType type)
    {
        g_drawPool.repaint(type);
        client.draw(type);
        return takePoolFrameCommands(type);
    }

    OnlineSession session;
    RecordingWorld world;
    Client client;
};

TEST_F(MapWidgetTest, OnlyAMapWidgetOfTheIdUnderTheRootIsFound)
{
    const UIWidgetPtr plain = UIWidget::create();
    plain->setId(std::string(Client::kMapWidgetId));
    root->addChild(plain);
    EXPECT_EQ(world.findMapWidget(Client::kMapWidgetId), nullptr) << "a widget that is no map";
    plain->destroy();

    const UIMapPtr map = makeMap();
    EXPECT_EQ(world.findMapWidget(Client::kMapWidgetId), nullptr) << "another id";
    const UIWidgetPtr panel = UIWidget::create();
    root->addChild(panel);
    root->removeChild(map);
    panel->addChild(map);
    map->setId(std::string(Client::kMapWidgetId));
    const MapWidgetPtr found = ClientWorld().findMapWidget(Client::kMapWidgetId);
    ASSERT_NE(found, nullptr) << "deeper under the root";
    EXPECT_EQ(std::static_pointer_cast<ClientMapWidget>(found)->getWidget(), map);
    panel->destroy();
}

TEST_F(MapWidgetTest, TheInterfacePoolHoldsTheFrameAndAHoleCutWithBlendingOff)
{
    const UIMapPtr map = gameMap(Rect(0, 0, 800, 354));
    const std::vector<const DrawCommand*> commands = recorded(DrawPoolType::ForegroundUI);
    const std::string black = fmt::format("{:08x}", Color::black.rgba());
    std::vector<std::string> kinds = commandKinds(commands);
    ASSERT_GE(kinds.size(), 4u);
    kinds.resize(4);
    EXPECT_EQ(kinds, (std::vector<std::string>{black + " x4", "action", "00000000 x1", "action"}));
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { map->drawSelf(DrawPoolType::ForegroundUI); });
    EXPECT_EQ(rectsOfColor(frame, Color::transparent), std::vector<Rect>{Rect(160, 1, 480, 352)});
    EXPECT_EQ(g_drawPool.get(DrawPoolType::ForegroundUI)->getPublishedRects().widget, Rect(160, 1, 480, 352));

    // The two actions switch blending off around the fill and on again.
    const GlContext context(Size(8, 8));
    ASSERT_TRUE(context.isValid()) << context.error();
    const GlCallRecorder gl;
    commands[1]->action();
    commands[3]->action();
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"disable(3042)", "enable(3042)"}));
}

TEST_F(MapWidgetTest, TheMapPoolIsDrawnFromTheViewsRectanglesOverBlackAndTheOthersOverTransparent)
{
    const UIMapPtr map = gameMap();
    const MapView& view = map->getMapView();
    const std::vector<const DrawCommand*> commands = recorded(DrawPoolType::Map);
    const DrawPool& pool = *g_drawPool.get(DrawPoolType::Map);
    EXPECT_EQ(pool.getPublishedRects().dest, uimaptest::kFramedMapRect);
    EXPECT_EQ(pool.getPublishedRects().src, view.getSourceRect());
    EXPECT_TRUE(view.getSourceRect().isValid());
    runActions(commands);
    EXPECT_EQ(pool.getOwnFrameBuffer()->getClearColor(), Color::black);
    // The view's draw hooks were handed to the pool's frame buffer.
    EXPECT_TRUE(pool.getBeforeDraw());

    const std::vector<const DrawCommand*> information = recorded(DrawPoolType::CreatureInformation);
    const DrawPool& informationPool = *g_drawPool.get(DrawPoolType::CreatureInformation);
    EXPECT_FALSE(informationPool.getPublishedRects().dest.isValid());
    EXPECT_FALSE(informationPool.getPublishedRects().src.isValid());
    runActions(information);
    if (informationPool.getOwnFrameBuffer()) {
        EXPECT_EQ(informationPool.getOwnFrameBuffer()->getClearColor(), Color::transparent);
    }
}

TEST_F(MapWidgetTest, TheLightPoolIsDrawnOnlyWithTheLightsOn)
{
    const UIMapPtr map = gameMap();
    EXPECT_FALSE(client.canDraw(DrawPoolType::Light));
    map->setDrawLights(true);
    ASSERT_TRUE(client.canDraw(DrawPoolType::Light));
    EXPECT_FALSE(recorded(DrawPoolType::Light).empty());
    map->setDrawLights(false);
    EXPECT_FALSE(client.canDraw(DrawPoolType::Light));
}

TEST_F(MapWidgetTest, TheCreaturesInformationIsRecordedBeforeTheForegroundMapInItsOwnPool)
{
    const MonsterPtr monster = Monster::create();
    monster->setId(7);
    Outfit look;
    look.setCategory(ThingCategoryCreature);
    look.setLookType(1);
    monster->setOutfit(look);
    monster->setHealthPercent(50);
    g_map.addThing(monster, kCentre, -1);
    g_map.addCreature(monster);
    gameMap();
    world.calls.clear();

    g_drawPool.repaint(DrawPoolType::CreatureInformation);
    g_drawPool.repaint(DrawPoolType::ForegroundMap);
    client.draw(DrawPoolType::ForegroundMap);
    EXPECT_EQ(world.calls, (std::vector<std::string>{"draw 1", "draw 3"}));
    // The health bar's quads are the creature-information pool's alone.
    EXPECT_FALSE(takePoolFrameCommands(DrawPoolType::CreatureInformation).empty());
    EXPECT_EQ(monster->getShownHealth(), 50.0f) << "the frame's update read the bar";
    for (const DrawCommand* command : takePoolFrameCommands(DrawPoolType::ForegroundMap))
        EXPECT_FALSE(command->coords && command->state.color == Color::black) << "no bar in the foreground map";
    g_map.removeCreatureById(7);
}

TEST_F(MapWidgetTest, ADestroyedWidgetIsDroppedAndRecordsNothingMore)
{
    UIMapPtr map = gameMap();
    map->destroy();
    map.reset();
    for (const DrawPoolType type : {DrawPoolType::Map, DrawPoolType::Light, DrawPoolType::ForegroundMap}) {
        SCOPED_TRACE(static_cast<int>(type));
        world.calls.clear();
        EXPECT_TRUE(recorded(type).empty());
        EXPECT_TRUE(world.calls.empty());
    }
    client.preload();
    EXPECT_EQ(client.getMapWidget(), nullptr);
}

// The light and foreground-map tasks hold the widget while they record,
// and a script that the map pass runs on the logic thread meanwhile (the
// loot highlight asks one) may let it go: a task's hold may be the last.
// The widget must then die on the logic thread, where its view leaves the
// map's list and its script object is released: a task's hold is let go
// there, whether it is the last or not.
TEST_F(MapWidgetTest, AHoldOfTheWidgetThatADrawingTaskTookIsLetGoOnTheLogicThread)
{
    UIMapPtr map = gameMap();
    const MapWidgetPtr held = client.getMapWidget();
    const std::weak_ptr<UIMap> watched = map;
    map->destroy();
    forgetMap(map);
    g_dispatcher.poll();
    g_lua.collectGarbage();

    // The first question of every drawing task.
    std::thread([&held] { EXPECT_TRUE(held->isDestroyed()); }).join();
    map.reset();
    EXPECT_FALSE(watched.expired()) << "the task's hold waits for the logic thread";
    g_dispatcher.poll();
    EXPECT_TRUE(watched.expired());
}

TEST_F(MapWidgetTest, TilesThatShowATextJoinTheMainViewsListABeatLaterAndACleanTakesThemOff)
{
    ClientTileTexts texts(client);
    setTileTextList(&texts);
    EXPECT_FALSE(texts.exists());
    const UIMapPtr map = gameMap();
    EXPECT_TRUE(texts.exists());
    const TilePtr tile = g_map.getTile(kCentre);
    const auto listed = [&] { return map->getMapView().getTextTiles().tiles(); };

    tile->setText("loot", Color::white);
    tile->setTimer(2000, Color::white);
    g_dispatcher.poll();
    EXPECT_TRUE(listed().empty()) << "not before the server beat";
    setNow(10'000 + g_sessionState.getServerBeat());
    g_dispatcher.poll();
    EXPECT_EQ(listed(), std::vector<TilePtr>{tile});

    g_map.cleanTile(kCentre);
    setNow(20'000);
    g_dispatcher.poll();
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(tile->getText(), "loot") << "the texts stay the tile's";
    setTileTextList(nullptr);
}

}
}
