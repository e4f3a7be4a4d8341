/*
 * Builds a small world for one test at a time and takes it down again afterwards. SetUp writes a
 * dat file in memory, reads it into the global thing types, adds the flags that the records leave
 * out, and installs an object that answers creature questions from public fields. The helper
 * functions then make items, effects, creatures and tiles that rely on those types. Nearly
 * everything touched is global state, so TearDown has to undo what SetUp or a test changed.
 */
#pragma once

// What the tests of tiles and the map share: the client's Lua API, the
// dispatcher drained by hand under a settable clock, thing types of every
// stack kind read from a written dat file, and creatures that answer the
// tile's creature questions from their own fields.

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/creaturecalls.h>
#include <client/map/tile.h>
#include <client/things/effect.h>
#include <client/things/item.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/gameconfig.h>

#include <support/datwriter.h>
#include <support/luafixture.h>
#include <support/memorystream.h>

#include <memory>
#include <mutex>

namespace tiletest {

// The item ids of the fixture's types.
enum ItemId : uint16_t {
    // Ids follow the order of the item records in thingTypes(): the first record is 100, the next
    // 101, up to 118. A record inserted in the middle shifts every later id, so add new ones at
    // the end of both lists.
    Ground = 100,        // speed 150, minimap colour 10
    Border = 101,        // 1 x 1
    Bottom = 102,        // minimap colour 20
    Top = 103,           // minimap colour 30
    Common = 104,
    Elevated = 105,      // elevation 10
    Wall = 106,          // not walkable, not pathable, blocks projectiles
    Splash = 107,
    LargeCommon = 108,   // 2 x 2
    LargeBorder = 109,   // 2 x 2
    HookBottom = 110,    // hooks south and east
    IgnoreLookItem = 111,
    LightItem = 112,
    Corpse = 113,        // lying corpse
    FullGroundItem = 114, // a full ground, speed 100
    Stairs = 115,        // floor change
    WideCommon = 116,    // 3 x 1
    ColouredCommon = 117, // minimap colour 40
    DisplacedCommon = 118,
};
// Effects 1 and 2 (three phases), 3 a top effect (three phases), 4 a 2 x 2
// effect (three phases), 5 of one phase.
constexpr uint32_t kTopEffect = 3;
// The loop in thingTypes() writes three effects first, so the 2 x 2 one becomes number 4.
constexpr uint32_t kLargeEffect = 4;

// Derives from Thing directly, not from Creature, so its health, colour, steps and the like are
// reached through TestCreatureCalls. Tests set the public fields to choose the answers.
class TestCreature : public Thing
{
public:
    enum class Kind { Monster, Player, LocalPlayer };

    explicit TestCreature(Kind kind = Kind::Monster) : kind(kind) {}

    // All test creatures share type 1, the single creature record that thingTypes() writes, so the
    // types must be loaded first.
    ThingType* getThingType() const override { return g_things.getThingTypePtr(1, ThingCategoryCreature); }
    bool isCreature() const override { return true; }
    bool isMonster() const override { return kind == Kind::Monster; }
    // The local player counts as a player too: Kind::LocalPlayer answers true both here and in
    // isLocalPlayer().
    bool isPlayer() const override { return kind != Kind::Monster; }
    bool isLocalPlayer() const override { return kind == Kind::LocalPlayer; }
    uint32_t getId() const override { return id; }

    Kind kind;
    uint32_t id = 0;
    bool passable = false;
    bool invisible = false;
    uint8_t health = 100;
    // Counts the onDeath calls, so a test can tell one death from a repeated one.
    int deaths = 0;
    Color color = Color::white;
    // Its drawn square holds every point.
    bool coversPoints = false;
    int elevation = 0;
    bool walking = false;
    Zmb::Direction direction = Zmb::South;
    Position stepDestination;
    int64_t deathTime = 0;
};

// Holds no state of its own: each answer is read from the creature passed in, so one instance
// serves any number of creatures.
class TestCreatureCalls : public CreatureCalls
{
public:
    bool isPassable(const Thing& creature) const override { return of(creature).passable; }
    bool isInvisible(const Thing& creature) const override { return of(creature).invisible; }
    uint8_t getHealthPercent(const Thing& creature) const override { return of(creature).health; }
    void onDeath(Thing& creature) override
    {
        // The time comes from the settable clock: a death straight after SetUp is stamped 10000.
        ++of(creature).deaths;
        of(creature).deathTime = g_clock.millis();
    }
    Color getColor(const Thing& creature) const override { return of(creature).color; }
    void setColor(Thing& creature, const Color& color) override { of(creature).color = color; }
    // The point is ignored; the field alone decides between a hit and a miss.
    bool containsPoint(const Thing& creature, const Point&) const override { return of(creature).coversPoints; }
    int getDrawElevation(const Thing& creature) const override { return of(creature).elevation; }
    bool isWalking(const Thing& creature) const override { return of(creature).walking; }
    Position getStepDestination(const Thing& creature) const override { return of(creature).stepDestination; }
    Zmb::Direction getDirection(const Thing& creature) const override { return of(creature).direction; }
    int64_t getDeathTime(const Thing& creature) const override { return of(creature).deathTime; }

private:
    // The cast to a reference throws std::bad_cast for a thing of another class, so a wrong thing
    // stops the test instead of giving made-up answers. Dropping const lets the reading and
    // writing calls share this helper; writing is valid only if the creature was not created
    // const.
    static TestCreature& of(const Thing& creature) { return const_cast<TestCreature&>(dynamic_cast<const TestCreature&>(creature)); }
};

class TileTest : public LuaFixture
{
protected:
    TileTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        // SetUp runs for every test, but the dispatcher is set up once per process, and TearDown
        // leaves it running.
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        // Starting at ten seconds rather than zero keeps the present apart from times left at
        // their default of 0, such as deathTime.
        setNow(10'000);
        g_app.forceEffectOptimization(false);
        g_app.optimize(false);
        // The dat reader takes the file's layout from the client version.
        g_game.setClientVersion(860);
        // The types must be initialised before the read fills them, and the read must happen while
        // the version is still 860, to match the layout that thingTypes() writes.
        g_things.init();
        g_things.readDat(*memoryStream(thingTypes()));
        // Tests run as version 1100; switching any earlier would make the reader expect another
        // layout.
        g_game.setClientVersion(1100);
        // These items have records without the attribute, so their flags are put on the loaded
        // types. That has to follow readDat, which supplies the types.
        setFlag(IgnoreLookItem, ThingFlagIgnoreLook);
        setFlag(LightItem, ThingFlagLight);
        setFlag(Corpse, ThingFlagLyingCorpse);
        setFlag(FullGroundItem, ThingFlagFullGround);
        setFlag(Stairs, ThingFlagFloorChange);
        setFlag(DisplacedCommon, ThingFlagDisplacement);
        g_things.getThingType(kTopEffect, ThingCategoryEffect)->setFlag(ThingFlagTopEffect, true);
        // Passes the address of a fixture member to global code, so TearDown must clear it before
        // the fixture is destroyed.
        setCreatureCalls(&creatures);
        // Registered with Thing as its base, so a creature handed to Lua through setGlobal can use
        // Thing's methods.
        g_lua.registerClass<TestCreature, Thing>();
    }

    void TearDown() override
    {
        setCreatureCalls(nullptr);
        g_game.enableTileThingLuaCallback(false);
        g_game.setClientVersion(0);
        g_app.forceEffectOptimization(true);
        g_app.optimize(true);
        // SetUp leaves this setting and the Lua callback switch alone; resetting both here lets a
        // test change them without affecting the next.
        g_gameConfig.setShowDeathAnimation(true);
        g_things.terminate();
        setNow(0);
        LuaFixture::TearDown();
    }

    // The clock counts microseconds, so 10000 milliseconds are stored as 10000000.
    static void setNow(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }
    static void setFlag(uint16_t itemId, ThingFlag flag) { g_things.getThingType(itemId, ThingCategoryItem)->setFlag(flag, true); }

    static ItemPtr item(uint16_t id) { return Item::create(id); }
    static EffectPtr effect(uint32_t id)
    {
        auto made = std::make_shared<Effect>();
        made->setId(id);
        return made;
    }
    static std::shared_ptr<TestCreature> creature(TestCreature::Kind kind = TestCreature::Kind::Monster)
    {
        return std::make_shared<TestCreature>(kind);
    }
    static TilePtr tile(const Position& position = {100, 100, 7}) { return std::make_shared<Tile>(position); }
    // pushObject leaves the object on the Lua stack and setGlobal takes it off, so the stack ends
    // at its former height.
    static void setGlobal(const std::string& name, const LuaObjectPtr& object)
    {
        g_lua.pushObject(object);
        g_lua.setGlobal(name);
    }

    // Written in the 860 layout, whose file bytes are the attribute codes.
    static std::string thingTypes()
    {
        const auto sized = [](uint8_t width, uint8_t height) { return DatGroup{.width = width, .height = height}; };
        DatWriter writer(DatLayout{.clientVersion = 860});
        // A u16 call supplies the value of the attribute just before it: here speed 150, then
        // minimap colour 10. Swapping calls would attach a number to the wrong attribute.
        writer.item(DatRecord().attr(ThingAttrGround).u16(150).attr(ThingAttrMinimapColor).u16(10).group({}))
            .item(DatRecord().attr(ThingAttrGroundBorder).group({}))
            .item(DatRecord().attr(ThingAttrOnBottom).attr(ThingAttrMinimapColor).u16(20).group({}))
            .item(DatRecord().attr(ThingAttrOnTop).attr(ThingAttrMinimapColor).u16(30).group({}))
            .item(DatRecord().group({}))
            .item(DatRecord().attr(ThingAttrElevation).u16(10).group({}))
            .item(DatRecord().attr(ThingAttrNotWalkable).attr(ThingAttrBlockProjectile).attr(ThingAttrNotPathable).group({}))
            .item(DatRecord().attr(ThingAttrSplash).group({}))
            .item(DatRecord().group(sized(2, 2)))
            .item(DatRecord().attr(ThingAttrGroundBorder).group(sized(2, 2)))
            .item(DatRecord().attr(ThingAttrOnBottom).attr(ThingAttrHookSouth).attr(ThingAttrHookEast).group({}))
            .item(DatRecord().group({}))
            .item(DatRecord().group({}))
            .item(DatRecord().group({}))
            .item(DatRecord().attr(ThingAttrGround).u16(100).group({}))
            .item(DatRecord().group({}))
            .item(DatRecord().group(sized(3, 1)))
            .item(DatRecord().attr(ThingAttrMinimapColor).u16(40).group({}))
            .item(DatRecord().group({}))
            .creature(DatRecord().group({}));
        // The loop variable only counts; the ids come from the writing order, which kTopEffect and
        // kLargeEffect depend on.
        for (int id = 1; id <= 3; ++id)
            writer.effect(DatRecord().group(DatGroup{.phases = 3}));
        writer.effect(DatRecord().group(DatGroup{.width = 2, .height = 2, .phases = 3}));
        writer.effect(DatRecord().group({}));
        return writer.bytes();
    }

    TestCreatureCalls creatures;
};

}
