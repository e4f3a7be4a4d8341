#pragma once

// What the tests of the game objects share: a Lua state with the client's
// API, the dispatcher drained by hand under a settable clock, a few thing
// types read from a written dat file, and a map world that records what the
// things ask of it.

#include <client/assets/light.h>
#include <client/assets/lightview.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/things/thingsworld.h>
#include <framework/core/clock.h>
#include <framework/core/point.h>
#include <framework/events/eventdispatcher.h>
#include <framework/ui/widget/uiwidget.h>

#include <client/assets/spritemanager.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/datwriter.h>
#include <support/luafixture.h>
#include <support/memorystream.h>
#include <support/sprwriter.h>
#include <support/vfsfixture.h>

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace thingstest {

// A map world with an attached-widget table of its own, which writes down
// every call.
class RecordingWorld : public ThingsWorld
{
public:
    void addAttachedWidget(const UIWidgetPtr& widget, const AttachableObjectPtr& owner) override
    {
        calls.push_back("add " + widget->getId());
        table.try_emplace(widget, owner);
    }
    bool isWidgetAttached(const UIWidgetPtr& widget) const override { return table.contains(widget); }
    bool removeAttachedWidget(const UIWidgetPtr& widget) override
    {
        calls.push_back("remove " + widget->getId());
        const bool held = table.erase(widget) > 0;
        if (!widget->isDestroyed())
            widget->destroy();
        return held;
    }
    UIWidgetPtr getAttachedWidgetsParent() const override { return parent; }

    TileHooks getTileHooks(const Position& position) const override
    {
        const auto found = hooks.find(position);
        return found == hooks.end() ? TileHooks{} : found->second;
    }
    Position getCentralPosition() const override { return central; }
    AwareExtents getAwareExtents() const override { return awareExtents; }
    void removeThing(const ThingPtr& thing) override { removed.push_back(thing); }
    void removeStaticText(const StaticTextPtr& text) override { removedStaticTexts.push_back(text); }
    void removeAnimatedText(const AnimatedTextPtr& text) override { removedAnimatedTexts.push_back(text); }

    std::vector<std::string> calls;
    std::map<UIWidgetPtr, std::weak_ptr<AttachableObject>> table;
    UIWidgetPtr parent;
    std::unordered_map<Position, TileHooks> hooks;
    Position central{100, 100, 7};
    AwareExtents awareExtents;
    std::vector<ThingPtr> removed;
    std::vector<StaticTextPtr> removedStaticTexts;
    std::vector<AnimatedTextPtr> removedAnimatedTexts;
};

class RecordingLightView : public LightView
{
public:
    void addLightSource(const Point& position, const Light& light) override { lights.emplace_back(position, light); }

    std::vector<std::pair<Point, Light>> lights;
};

class ThingsTest : public LuaFixture
{
protected:
    ThingsTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        static std::once_flag ready;
        std::call_once(ready, [] {
            g_dispatcher.init();
            g_foregroundMapDispatcher.init();
        });
        setNow(1000);
        g_game.setClientVersion(1100);
        g_things.init();
        g_things.readDat(*memoryStream(thingTypes()));
        setThingsWorld(&world);
    }

    void TearDown() override
    {
        // What a test left scheduled runs now, against this test's world,
        // and never in a later test.
        setNow(1'000'000'000);
        for (int round = 0; round < 3; ++round) {
            poll();
            g_foregroundMapDispatcher.poll();
        }
        setThingsWorld(nullptr);
        if (world.parent && !world.parent->isDestroyed())
            world.parent->destroy();
        g_things.terminate();
        g_game.setClientVersion(0);
        setNow(0);
        LuaFixture::TearDown();
    }

    static void setNow(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }
    static void poll() { g_dispatcher.poll(); }
    // Replaces the fixture's thing types.
    static void readTypes(const DatWriter& writer)
    {
        g_things.init();
        g_things.readDat(*memoryStream(writer.bytes()));
    }

    // Items 100 (still) and 101; effect 1 of three phases and effect 2 of
    // one; creature 1 and missile 1.
    static std::string thingTypes()
    {
        return DatWriter(DatLayout{.clientVersion = 1100})
            .item(DatRecord().group(DatGroup{}))
            .item(DatRecord().group(DatGroup{}))
            .creature(DatRecord().group(DatGroup{}))
            .effect(DatRecord().group(DatGroup{.phases = 3}))
            .effect(DatRecord().group(DatGroup{}))
            .missile(DatRecord().group(DatGroup{}))
            .bytes();
    }

    RecordingWorld world;
};

// With sprites 1 to 120, each a solid square of its own colour, and the
// draw pools, which record without GL.
class DrawingThingsTest : public ThingsTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        ThingsTest::SetUp();
        SprWriter sprites(false, false);
        for (int id = 1; id <= 120; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(2 * id), 100, 200));
        writeReal("work/things.spr", sprites.bytes());
        ASSERT_TRUE(g_sprites.loadSpr("/things"));
        g_drawPool.init();
    }
    void TearDown() override
    {
        g_drawPool.terminate();
        g_sprites.unload();
        ThingsTest::TearDown();
    }
};

}
