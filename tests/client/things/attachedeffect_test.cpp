// Attached effects as scripts set them up, and the registry that hands out
// copies of its templates.

#include "thingstest.h"

#include <client/things/attachableobject.h>
#include <client/things/attachedeffect.h>
#include <client/things/attachedeffectmanager.h>
#include <framework/core/position.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturemanager.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>

namespace {

// Image effects are looked up in the file system, which each test gets afresh.
class AttachedEffectTest : public thingstest::ThingsTest, public VfsFixture
{
protected:
    // The registry and the texture cache are global. Left filled, they would hand the next test
    // templates with taken ids and textures of files that its fresh file system does not have.
    void TearDown() override
    {
        g_attachedEffects.clear();
        g_textures.clearCache();
        ThingsTest::TearDown();
    }
};

TEST_F(AttachedEffectTest, PercentSettersHoldToTheByteInsteadOfWrapping)
{
    struct Case
    {
        float value;
        uint8_t stored;
    };
    // The value times 100 is cut to a whole number and held to 0..255: 0.999 gives 99, 3.0 gives
    // 255 and -1.0 gives 0. Without the limit 300 would wrap to 44.
    const Case cases[] = {{0.5f, 50}, {1.0f, 100}, {2.55f, 255}, {3.0f, 255}, {100.0f, 255}, {-1.0f, 0}, {0.999f, 99}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.value);
        AttachedEffect effect;
        effect.setSpeed(row.value);
        effect.setOpacity(row.value);
        EXPECT_FLOAT_EQ(effect.getSpeed(), row.stored * 0.01f);
        EXPECT_EQ(effect.getOpacityPercent(), row.stored);
    }
}

TEST_F(AttachedEffectTest, DirectionsAndDrawOrdersStayInsideTheirTables)
{
    AttachedEffect effect;
    effect.setDirection(static_cast<Zmb::Direction>(9));
    EXPECT_EQ(effect.getDirection(), Zmb::NorthWest);
    // The setters differ on a bad direction: setDirection falls back to the last one, while these
    // two ignore the call. Clamping here would put NorthWest on top, which the loop below would
    // catch.
    effect.setOnTopByDir(static_cast<Zmb::Direction>(9), true);
    effect.setDirOffset(static_cast<Zmb::Direction>(8), 3, 4, true);
    for (uint8_t direction = 0; direction < AttachedEffect::kDirections; ++direction)
        EXPECT_FALSE(effect.getDirControl(static_cast<Zmb::Direction>(direction)).onTop);

    effect.setOffset(-300, 7);
    // Has to follow setOffset, which writes the shared offset into the directions; this call then
    // replaces East and leaves North at (-300, 7).
    effect.setDirOffset(Zmb::East, -2, 5, true);
    EXPECT_EQ(effect.getDirControl(Zmb::North).offset, Point(-300, 7));
    EXPECT_EQ(effect.getDirControl(Zmb::East).offset, Point(-2, 5));
    EXPECT_TRUE(effect.getDirControl(Zmb::East).onTop);

    effect.setDrawOrder(static_cast<DrawOrder>(9));
    EXPECT_EQ(effect.getDrawOrder(), DrawOrder::Fifth);
    effect.attachEffect(nullptr);
    EXPECT_TRUE(effect.getAttachedEffects().empty());
}

TEST_F(AttachedEffectTest, MoveSpansWholeSquaresOfTheSpriteSize)
{
    AttachedEffect effect;
    // One square right and two up, at 32 pixels a square, give (1 * 32, -2 * 32).
    effect.move(Position(100, 100, 7), Position(101, 98, 7));
    EXPECT_EQ(effect.getMoveOffset(), Point(32, -64));
}

TEST_F(AttachedEffectTest, CreateChecksTheThingType)
{
    EXPECT_TRUE(AttachedEffect::create(1, ThingCategoryEffect));
    struct Case
    {
        uint16_t id;
        ThingCategory category;
    };
    // Id 0, an id without a type and an invalid category are refused alike: a null result and an
    // error that names both arguments.
    for (const Case row : {Case{0, ThingCategoryEffect}, Case{3, ThingCategoryEffect}, Case{1, ThingInvalidCategory}}) {
        const LogCapture log;
        EXPECT_FALSE(AttachedEffect::create(row.id, row.category));
        EXPECT_TRUE(log.saw(fmt::format("ERROR: AttachedEffectManager::getInstance({}, {}): invalid thing with id or category.", row.id,
            static_cast<int>(row.category))));
    }
}

TEST_F(AttachedEffectTest, RegistryHandsOutFreshCopiesOfItsTemplates)
{
    const AttachedEffectPtr spark = g_attachedEffects.registerByThing(1, "spark", 1, ThingCategoryEffect);
    ASSERT_TRUE(spark);
    // registerByThing returns the template itself and not a copy, so a change made after
    // registering still reaches the effects that getById hands out.
    spark->setSpeed(0.5f);
    const AttachedEffectPtr first = g_attachedEffects.getById(1);
    setNow(1200);
    const AttachedEffectPtr second = g_attachedEffects.getById(1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first, spark);
    EXPECT_FLOAT_EQ(second->getSpeed(), 0.5f);
    EXPECT_EQ(second->getName(), "spark");
    EXPECT_EQ(second->getThingId(), 1);

    // A later change of the template reaches later copies only.
    spark->setDuration(700);
    EXPECT_EQ(first->getDuration(), 0);
    EXPECT_EQ(g_attachedEffects.getById(1)->getDuration(), 700);
}

TEST_F(AttachedEffectTest, RegistryMessages)
{
    g_attachedEffects.registerByThing(1, "spark", 1, ThingCategoryEffect);
    // Registering does not check the thing id, so 9 is accepted here and the error comes when
    // getById(2) tries to make a copy.
    g_attachedEffects.registerByThing(2, "far", 9, ThingCategoryEffect);
    struct Case
    {
        const char* name;
        // Held as a function so that the call runs after LogCapture has been set up for its row;
        // calling it while filling the table would lose the message.
        std::function<AttachedEffectPtr()> call;
        const char* message;
    };
    const Case cases[] = {
        {"taken id", [] { return g_attachedEffects.registerByThing(1, "again", 1, ThingCategoryEffect); },
            "AttachedEffectManager::registerByThing(1, again): has already been registered."},
        {"taken id for an image", [] { return g_attachedEffects.registerByImage(1, "again", "/x", true); },
            "AttachedEffectManager::registerByImage(1, again): has already been registered."},
        {"unknown id", [] { return g_attachedEffects.getById(5); }, "AttachedEffectManager::getById(5): not found."},
        {"thing past the types", [] { return g_attachedEffects.getById(2); },
            "AttachedEffectManager::getById(2): invalid thing with id 9."},
        {"missing image", [] { return g_attachedEffects.registerByImage(3, "ghost", "/images/none", true); },
            "AttachedEffectManager::registerByImage(3, ghost): Texture(/images/none) not found."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        EXPECT_FALSE(row.call());
        EXPECT_TRUE(log.saw(std::string("ERROR: ") + row.message));
    }
    // The template with the bad thing stays registered.
    EXPECT_EQ(g_attachedEffects.size(), 2u);
    // The count of 2 shows that the failed registrations left no entry behind. Removing the
    // unknown id 77 afterwards changes nothing.
    g_attachedEffects.remove(2);
    g_attachedEffects.remove(77);
    EXPECT_EQ(g_attachedEffects.size(), 1u);
}

TEST_F(AttachedEffectTest, CloneCopiesTheSettingsAndSharesTheChildrenButNotTheTimers)
{
    AttachedEffect source;
    source.setId(4);
    source.setLoop(2);
    // Starts the bounce timer at 1000. The clone is made at 5000 and starts its own timer then, so
    // a copy begins its bounce afresh while the source's timer runs on.
    source.setBounce(1, 10, 100);
    source.setLight(Light{3, 200});
    source.setDirOffset(Zmb::South, 1, 2, true);
    const auto child = std::make_shared<AttachedEffect>();
    source.attachEffect(child);
    setNow(5000);
    const AttachedEffectPtr copy = std::make_shared<AttachedEffect>(source)->clone();
    EXPECT_EQ(copy->getId(), 4);
    EXPECT_EQ(copy->getLoop(), 2);
    EXPECT_EQ(copy->getLight(), (Light{3, 200}));
    EXPECT_TRUE(copy->getDirControl(Zmb::South).onTop);
    EXPECT_EQ(copy->getBounce().height, 10);
    EXPECT_EQ(copy->getBounce().timer.startTicks(), 5000);
    EXPECT_EQ(source.getBounce().timer.startTicks(), 1000);
    ASSERT_EQ(copy->getAttachedEffects().size(), 1u);
    // The child is the same object in both, so a change made to it through the copy shows in the
    // source as well.
    EXPECT_EQ(copy->getAttachedEffects().front(), child);
}

// The script side of copies, and the checks of the registry from Lua.
TEST_F(AttachedEffectTest, ScriptsShareTheFieldsOfACloneWithItsSource)
{
    run("source = AttachedEffect.create(1, 2)\n"
        "source.onAttach = function() end\n"
        "copy = source:clone()\n"
        "copy.mark = 'set on the copy'");
    EXPECT_EQ(text("copy.onAttach == source.onAttach"), "true");
    // Sharing works both ways: a field set on a copy appears on its source, so script fields
    // cannot hold state of a single copy.
    EXPECT_EQ(text("source.mark"), "set on the copy");
    // Collecting the source must not take the shared fields along, as the copy still uses them.
    run("source = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(text("copy.mark"), "set on the copy");
    EXPECT_EQ(text("copy:getSpeed()"), "1");

    run("spark = g_attachedEffects.registerByThing(1, 'spark', 1, 2)");
    EXPECT_EQ(text("g_attachedEffects.getById(1) ~= g_attachedEffects.getById(1)"), "true");
    EXPECT_EQ(text("g_attachedEffects.registerByThing(1, 'spark', 1, 2)"), "nil");
    EXPECT_EQ(text("AttachedEffect.create(0, 2)"), "nil");
}

TEST_F(AttachedEffectTest, ScriptsSeeTheClampedValuesAndPassLightsAsTables)
{
    run("e = AttachedEffect.create(1, 2)\n"
        "e:setSpeed(3) e:setDirection(9)");
    // The speed of 3 is stored as 255 percent and read back times 0.01; two decimals hide the
    // float's rounding.
    EXPECT_EQ(text("string.format('%.2f', e:getSpeed())"), "2.55");
    EXPECT_EQ(text("e:getDirection()"), "7");
    // A table with some of the light's fields is accepted, whereas a plain number or a missing
    // argument raises a Lua error.
    run("e:setLight({intensity = 3})");
    EXPECT_NE(errorOf("e:setLight(5)"), "");
    EXPECT_NE(errorOf("e:setLight()"), "");
}

TEST_F(AttachedEffectTest, AnEffectAttachedFromScriptsIsDetachedByItsDuration)
{
    run("e = g_attachedEffects.registerByThing(1, 'spark', 1, 2)\n"
        "copy = g_attachedEffects.getById(1)\n"
        "copy:setDuration(500)\n"
        "copy.onDetach = function() detachedAt = g_clock.millis() end\n"
        "holder = AttachedEffect.create(1, 2)");
    // Any attachable object holds it; a second effect serves as the owner's
    // stand-in through the native side.
    const auto owner = std::make_shared<AttachableObject>();
    // getGlobal leaves the value on top of the Lua stack, where index -1 reads it; the pop
    // afterwards keeps the stack balanced.
    g_lua.getGlobal("copy");
    AttachedEffectPtr copy;
    ASSERT_TRUE(luavalue_cast(-1, copy));
    g_lua.pop();
    owner->attachEffect(copy);
    poll();
    // Attached at 1000 with 500 ms to live: at 1499 the script has not noted a time, and at 1500
    // it notes that very tick.
    setNow(1499);
    poll();
    EXPECT_EQ(text("detachedAt"), "nil");
    setNow(1500);
    poll();
    EXPECT_EQ(text("detachedAt"), "1500");
}

TEST_F(AttachedEffectTest, AnImageFoundWithItsExtensionAddedIsLoadedByEachCopy)
{
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    const Bytes png = PngBuilder::rgbaImage(2, 1, pixels);
    // The file is glow.png while the effect is registered as /images/glow, so the lookup has to
    // add the extension itself.
    writeReal("work/images/glow.png", std::string(png.begin(), png.end()));
    const AttachedEffectPtr glow = g_attachedEffects.registerByImage(9, "glow", "/images/glow", false);
    ASSERT_TRUE(glow);
    // The template carries no texture; getById loads it for the copy, and the false given at
    // registration arrives there as an unsmoothed texture.
    EXPECT_FALSE(glow->getTexture());
    const AttachedEffectPtr copy = g_attachedEffects.getById(9);
    ASSERT_TRUE(copy && copy->getTexture());
    EXPECT_EQ(copy->getTexture()->getSize(), Size(2, 1));
    EXPECT_FALSE(copy->getTexture()->isSmooth());
}

}
