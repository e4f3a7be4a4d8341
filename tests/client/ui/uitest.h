#pragma once

// What the tests of the game widgets share: a Lua state with the client's
// API, the dispatcher drained by hand under a settable clock, a few item,
// effect, missile and outfit types over sprites of their own colours, the draw
// pools (which record without GL), and the widgets a test makes, destroyed
// when it ends.

#include <client/assets/spritemanager.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/widget/uiwidget.h>

#include <support/datwriter.h>
#include <support/luafixture.h>
#include <support/memorystream.h>
#include <support/poolframe.h>
#include <support/sprwriter.h>
#include <support/vfsfixture.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

// The item types, each drawn from sprites of one colour of its own.
enum ItemType : int {
    Plain = 100,
    Stackable = 101,
    Chargeable = 102,
    // By its market category.
    Quiver = 103,
    // 2 x 2 sprites: an exact size of 64.
    Large = 104,
    // Displaced by (8, 4).
    Displaced = 105,
};
constexpr int kFirstMissingItemType = 106;

enum EffectType : int {
    // Of sprite 3.
    SmallEffect = 1,
    // Of the large item's sprites: an exact size of 64.
    LargeEffect = 2,
};
constexpr int kFirstMissingEffectType = 3;

// 3 x 3 patterns, one a direction: pattern (x, y) is sprite 1 + x + 3y.
constexpr int kMissile = 1;
constexpr int kFirstMissingMissileType = 2;

// The outfits, each of 4 directions drawn from the sprite of its own
// number (sprite 6 from type 6 on); their exact sizes count for a mounted
// rider's frame.
enum CreatureType : int {
    // 1 x 1 sprite.
    StandingOutfit = 1,
    // 2 x 2 sprites: an exact size of 64.
    TallOutfit = 2,
    // 2 x 2 sprites claiming exact sizes of 70 and 110.
    WideOutfit70 = 3,
    WideOutfit110 = 4,
    // 1 x 1, ridden.
    MountOutfit = 5,
};
// Types 6 to this one are plain 1 x 1 outfits.
constexpr int kHighestCreatureType = 128;

// The colour of sprite n (1-based).
inline Color spriteColor(int sprite)
{
    return Color(static_cast<uint8_t>(20 * sprite), 100, 200);
}

// A style node of the class with these keys, in this order.
inline ZBMLNodePtr styleOf(std::string_view widgetClass, std::initializer_list<std::pair<std::string, std::string>> properties)
{
    ZBMLNodePtr node = ZBMLNode::create(std::string(widgetClass));
    for (const auto& [tag, value] : properties) {
        ZBMLNodePtr child = ZBMLNode::create(tag, true);
        child->setValue(value);
        node->addChild(child);
    }
    return node;
}

class UiTest : public LuaFixture, public VfsFixture
{
protected:
    UiTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        setNow(10'000);
        g_game.setClientVersion(1100);
        SprWriter sprites(false, false);
        for (int sprite = 1; sprite <= 9; ++sprite) {
            const Color color = spriteColor(sprite);
            sprites.sprite(solidSprite(32, color.r(), color.g(), color.b()));
        }
        writeReal("work/widgets.spr", sprites.bytes());
        ASSERT_TRUE(g_sprites.loadSpr("/widgets"));
        g_things.init();
        DatWriter dat(DatLayout{.clientVersion = 1100});
        dat.item(DatRecord().group(DatGroup{}))
            .item(DatRecord().attr(5).group(DatGroup{}))
            .item(DatRecord().group(DatGroup{}))
            .item(DatRecord().attr(34).u16(25).u16(0).u16(0).str("quiver").u16(0).u16(0).group(DatGroup{}))
            .item(DatRecord().group(DatGroup{.width = 2, .height = 2, .exactSize = 64}))
            .item(DatRecord().attr(25).u16(8).u16(4).group(DatGroup{}))
            .effect(DatRecord().group(DatGroup{.sprites = {3}}))
            .effect(DatRecord().group(DatGroup{.width = 2, .height = 2, .exactSize = 64, .sprites = {5, 6, 7, 8}}))
            .missile(DatRecord().group(DatGroup{.patternX = 3, .patternY = 3, .sprites = {1, 2, 3, 4, 5, 6, 7, 8, 9}}));
        const auto outfit = [](uint8_t side, uint8_t exactSize, uint32_t sprite) {
            const size_t count = static_cast<size_t>(side) * side * 4;
            return DatRecord().group(DatGroup{
                .width = side, .height = side, .exactSize = exactSize, .patternX = 4, .sprites = std::vector<uint32_t>(count, sprite)});
        };
        dat.creature(outfit(1, 32, StandingOutfit))
            .creature(outfit(2, 64, TallOutfit))
            .creature(outfit(2, 70, WideOutfit70))
            .creature(outfit(2, 110, WideOutfit110))
            .creature(outfit(1, 32, MountOutfit));
        for (int type = MountOutfit + 1; type <= kHighestCreatureType; ++type)
            dat.creature(outfit(1, 32, 6));
        g_things.readDat(*memoryStream(dat.bytes()));
        g_things.getThingTypePtr(Chargeable, ThingCategoryItem)->setFlag(ThingFlagChargeable, true);
        g_drawPool.init();
    }

    void TearDown() override
    {
        for (const UIWidgetPtr& widget : m_made) {
            if (!widget->isDestroyed())
                widget->destroy();
        }
        m_made.clear();
        // What a test left scheduled runs now, and never in a later test.
        setNow(1'000'000'000);
        g_dispatcher.poll();
        g_drawPool.terminate();
        g_things.terminate();
        g_sprites.unload();
        g_game.setClientVersion(0);
        setNow(0);
        LuaFixture::TearDown();
    }

    static void setNow(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }

    // A widget of the test at that rectangle, destroyed when it ends.
    template<typename W>
    std::shared_ptr<W> make(const Rect& rect = Rect(0, 0, 64, 64))
    {
        auto widget = std::make_shared<W>();
        widget->setRect(rect);
        m_made.push_back(widget);
        return widget;
    }

    // The widget's own drawing, as the interface pool recorded it.
    static PoolFrame drawnBy(const UIWidgetPtr& widget)
    {
        return recordPoolFrameWithPasses([&] { widget->drawSelf(DrawPoolType::ForegroundUI); });
    }

private:
    std::vector<UIWidgetPtr> m_made;
};

} // namespace uitest
