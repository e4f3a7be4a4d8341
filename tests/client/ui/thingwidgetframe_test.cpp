// An item or a creature that lies on the map and shows in a widget, through
// the client's draw events and the application's frame recorder: the map
// pool recorded on this thread while a task records the interface, and the
// widget's writes to the thing made before either starts. The
// ThreadSanitizer tree holds the frame free of races.

#include "uitest.h"

#include <client/client.h>
#include <client/things/attachedeffect.h>
#include <client/things/creature.h>
#include <client/things/effectalphasource.h>
#include <client/things/item.h>
#include <client/ui/uicreature.h>
#include <client/ui/uiitem.h>
#include <framework/app/framerecorder.h>
#include <framework/app/graphicalapplication.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/ui/userinterface.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace uitest;

class OnlineSession : public GameSession
{
public:
    bool isOnline() const override { return true; }
};

// A map whose only thing is the given one, drawn at (64, 64) into the map
// pool, which the map widget records itself.
class OneThingMap : public MapWidget
{
public:
    explicit OneThingMap(ThingPtr thing) : m_thing(std::move(thing)) {}
    bool isDestroyed() const override { return false; }
    void updateVisibleTiles() override {}
    void placeAttachedWidgets() override {}
    void draw(DrawPoolType type) override
    {
        if (type == DrawPoolType::Map)
            g_drawPool.preDraw(type, [this] { m_thing->draw({64, 64}); });
    }
    bool isDrawingLights() const override { return false; }
    bool isLightLit() const override { return false; }

private:
    ThingPtr m_thing;
};

class OneMapWorld : public GameWorld
{
public:
    MapWidgetPtr findMapWidget(std::string_view) const override { return widget; }
    MapWidgetPtr widget;
};

class OneWidgetInterface : public UserInterface
{
public:
    void render(DrawPoolType type) override
    {
        g_drawPool.preDraw(type, [this, type] { widget->draw(Rect(0, 0, 200, 200), type); });
    }
    UIWidgetPtr widget;
};

// A field of the state of each textured quad of a pool's published frame:
// its colour, its opacity.
template<typename Field>
std::vector<Field> texturedOf(DrawPoolType type, Field PoolState::*field)
{
    std::vector<Field> values;
    for (const DrawCommand* command : takePoolFrameCommands(type)) {
        if (command->coords && command->state.texture)
            values.push_back(command->state.*field);
    }
    return values;
}

class ThingWidgetFrameTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        static std::once_flag ready;
        std::call_once(ready, [] { g_foregroundMapDispatcher.init(); });
        m_programUi = &g_app.getUserInterface();
        g_app.setUserInterface(&m_ui);
        m_client.setSession(&m_session);
        m_client.setWorld(&m_world);
    }
    void TearDown() override
    {
        g_app.setUserInterface(m_programUi);
        UiTest::TearDown();
    }

    OnlineSession m_session;
    OneMapWorld m_world;
    OneWidgetInterface m_ui;
    UserInterface* m_programUi = nullptr;
    Client m_client;

    // Records three frames, each a second later, and checks each.
    void recordFrames(const std::function<void()>& check)
    {
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            setNow(20'000 + 1000 * frame);
            g_drawPool.repaint(DrawPoolType::ForegroundUI);
            g_drawPool.repaint(DrawPoolType::Map);
            FrameRecorder::record(m_client, m_ui);
            check();
            texturedOf(DrawPoolType::ForegroundMap, &PoolState::color);
        }
    }

    // Records three frames and checks the colours of the things drawn into
    // the map and the interface.
    void recordFramesDrawing(const std::vector<Color>& colors, const std::function<void()>& check)
    {
        recordFrames([&] {
            EXPECT_EQ(texturedOf(DrawPoolType::Map, &PoolState::color), colors);
            EXPECT_EQ(texturedOf(DrawPoolType::ForegroundUI, &PoolState::color), colors);
            check();
        });
    }

    // A creature in the standing outfit, on the map and in a creature
    // widget, its texture built beforehand (see the item's case).
    std::pair<CreaturePtr, UICreaturePtr> sharedCreature()
    {
        Outfit outfit;
        outfit.setCategory(ThingCategoryCreature);
        outfit.setLookType(StandingOutfit);
        const CreaturePtr creature = Creature::create();
        creature->setOutfit(outfit);
        creature->setHealthPercent(100);
        m_world.widget = std::make_shared<OneThingMap>(creature);
        const UICreaturePtr widget = make<UICreature>(Rect(10, 10, 64, 64));
        m_ui.widget = widget;
        widget->setCreature(creature);
        creature->getThingType()->getTexture(0);
        return {creature, widget};
    }
};

TEST_F(ThingWidgetFrameTest, TheMapAndTheWidgetDrawTheSharedItemAsTheWidgetWantsItInTheSameFrame)
{
    const ItemPtr item = Item::create(Plain);
    m_world.widget = std::make_shared<OneThingMap>(item);
    const UIItemPtr widget = make<UIItem>(Rect(10, 10, 32, 32));
    m_ui.widget = widget;
    widget->setItem(item);
    const Color green(0, 255, 0);
    widget->setColor(green);
    // The map and the widget ask for the item's texture at the same time;
    // the one that finds it being built draws nothing in that frame. Built
    // beforehand, both draw it from the first frame.
    item->getThingType()->getTexture(0);
    // Changed elsewhere since the widget took it.
    item->setId(Stackable);

    recordFramesDrawing({green}, [&] { EXPECT_EQ(item->getId(), static_cast<uint32_t>(Plain)); });
}

TEST_F(ThingWidgetFrameTest, TheMapAndTheWidgetDrawTheSharedCreatureAsTheWidgetWantsItInTheSameFrame)
{
    const auto [creature, widget] = sharedCreature();
    widget->setImageColor(Color(255, 0, 0));
    // Changed elsewhere since the widget took it.
    Outfit outfit = creature->getOutfit();
    outfit.setLookType(TallOutfit);
    creature->setOutfit(outfit);

    // The outfit, then its mark pulsing at its top on each whole second.
    recordFramesDrawing({Color::white, Color(255, 0, 0, 153)},
        [shown = creature] { EXPECT_EQ(shown->getOutfit().getLookType(), static_cast<uint16_t>(StandingOutfit)); });
}

// The client's transparency of creatures' spells shows on the effect in
// both pools; the draws leave the effect's own opacity as it was, for the
// two tasks that read it at once write nothing into it.
TEST_F(ThingWidgetFrameTest, TheMapAndTheWidgetDrawASharedCreaturesEffectInTheSpellTransparencyWithoutWritingIt)
{
    const CreaturePtr creature = sharedCreature().first;
    const AttachedEffectPtr aura = AttachedEffect::create(SmallEffect, ThingCategoryEffect);
    creature->attachEffect(aura);
    g_things.getThingTypePtr(SmallEffect, ThingCategoryEffect)->getTexture(0);
    m_client.setCreatureSpellEffectAlpha(0.5f);
    setEffectAlphaSource(&m_client);

    recordFrames([&] {
        // The outfit and the effect, which the map draws in a later draw order.
        EXPECT_EQ(texturedOf(DrawPoolType::Map, &PoolState::opacity), (std::vector<float>{1.0f, 0.5f}));
        EXPECT_EQ(texturedOf(DrawPoolType::ForegroundUI, &PoolState::opacity), (std::vector<float>{0.5f, 1.0f}));
        EXPECT_EQ(static_cast<int>(aura->getOpacityPercent()), 100);
    });
    setEffectAlphaSource(nullptr);
}

} // namespace
