// The outfit window the server opens: the creatures that preview the outfit
// and the mount, and the lists the scripts receive.

#include "gametest.h"

#include <client/assets/outfit.h>
#include <client/assets/thingtypemanager.h>
#include <client/things/attachedeffect.h>
#include <client/things/creature.h>
#include <client/things/effect.h>
#include <client/things/effectalphasource.h>

#include <support/datwriter.h>
#include <support/memorystream.h>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

// Creature types up to the look types worn: the outfit of a creature is
// checked against them.
constexpr int kCreatureTypeCount = 400;

// The client's effect transparency, with own spells at half.
class HalfOwnSpellAlpha : public EffectAlphaSource
{
public:
    // The two values differ so that the preview's opacity tells which kind was asked for: 50
    // percent for own spells, 25 for any other.
    float getEffectAlpha(uint8_t kind) const override { return kind == Effect::kOwnSpell ? 0.5f : 0.25f; }
};

// Gives the outfit window what it needs without real assets: a small set of creature types built
// in memory, a fixed effect alpha, and a Lua handler that notes its arguments and keeps both
// preview creatures for the test to inspect.
class OutfitWindowTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        // Comes first because it prepares the Lua state that run() uses below and resets g_game.
        GameTest::SetUp();
        DatWriter writer(DatLayout{.clientVersion = 860});
        writer.item(DatRecord().group({}));
        for (int type = 0; type < kCreatureTypeCount; ++type)
            writer.creature(DatRecord().group({}));
        // Matches the version the bytes were written for, and is set before readDat() reads them.
        g_game.setClientVersion(860);
        g_things.init();
        g_things.readDat(*memoryStream(writer.bytes()));
        setEffectAlphaSource(&m_alpha);
        // The handler notes only the first two values of each list entry, so addons are not
        // compared. preview and mountPreview are Lua globals on purpose, for global() to fetch.
        run(R"(
            function g_game.onOpenOutfitWindow(creature, outfits, mountCreature, mounts, familiars, wings, auras, effects, shaders)
                preview, mountPreview = creature, mountCreature
                local function names(list)
                    local each = {}
                    for i, entry in ipairs(list) do each[i] = entry[1] .. ':' .. entry[2] end
                    return table.concat(each, ',')
                end
                noteHeard('onOpenOutfitWindow', creature:getDirection(), creature:getOutfit().type, names(outfits),
                    mountCreature and mountCreature:getOutfit().type or 'nil', names(mounts), names(familiars), names(wings),
                    names(auras), names(effects), names(shaders))
            end
        )");
    }

    void TearDown() override
    {
        // The source is a member of this fixture, so the pointer to it must not outlast the test.
        setEffectAlphaSource(nullptr);
        g_game.disableFeature(Zmb::GameMounts);
        // Ends the session and the Lua state while the creature types are still loaded; they are
        // released only afterwards.
        GameTest::TearDown();
        g_things.terminate();
        g_game.setClientVersion(0);
    }

    static Outfit wearing()
    {
        Outfit outfit;
        outfit.setCategory(ThingCategoryCreature);
        outfit.setLookType(128);
        // The mount is set whether or not the feature is on, so that the feature alone decides if
        // it is previewed.
        outfit.setMount(368);
        return outfit;
    }

    static CreaturePtr global(const char* name)
    {
        g_lua.getGlobal(name);
        CreaturePtr creature;
        // Reads the value without taking it off the stack, hence the pop after it. A global that
        // holds no creature leaves the pointer null, which the callers assert against.
        luavalue_cast(-1, creature);
        g_lua.pop();
        return creature;
    }

private:
    HalfOwnSpellAlpha m_alpha;
};

TEST_F(OutfitWindowTest, ThePreviewsFaceSouthWearTheOutfitAndTheMountOnlyWithMounts)
{
    for (const bool mounts : {false, true}) {
        SCOPED_TRACE(mounts ? "mounts" : "no mounts");
        g_game.setFeature(Zmb::GameMounts, mounts);
        goOnline();
        const auto aura = std::make_shared<AttachedEffect>();
        aura->setId(4);
        // Starts at full opacity, so the 50 percent found on the copy can come only from the alpha
        // source.
        aura->setOpacity(1.0f);
        g_game.getLocalPlayer()->attachEffect(aura);

        g_game.processOpenOutfitWindow(wearing(), {{128, "Citizen", 3, 0, 0}, {136, "Hunter", 1, 0, 0}}, {{368, "Horse", 0}},
            {{1, "Cat"}}, {{2, "Wings"}}, {{3, "Glow"}}, {{4, "Sparks"}}, {{5, "Outline"}});
        // The leading 2 is the preview's direction, south, and 128 its look type. The mount's look
        // type follows the outfits, or nil without the feature.
        EXPECT_THAT(heard(), ElementsAre(fmt::format("onOpenOutfitWindow 2 128 128:Citizen,136:Hunter {} 368:Horse 1:Cat 2:Wings 3:Glow "
                                                     "4:Sparks 5:Outline",
            mounts ? "368" : "nil")));

        // The preview wears a copy of the player's effect, at the alpha of
        // the player's own spells; the player's stays as it was.
        const CreaturePtr preview = global("preview");
        ASSERT_NE(preview, nullptr);
        ASSERT_EQ(preview->getAttachedEffects().size(), 1U);
        const AttachedEffectPtr& copy = preview->getAttachedEffects()[0];
        EXPECT_NE(copy, aura);
        EXPECT_EQ(copy->getId(), 4);
        EXPECT_EQ(copy->getOpacityPercent(), 50);
        EXPECT_EQ(aura->getOpacityPercent(), 100);
        // Without mounts the script receives nil, so there is no creature to look at.
        if (mounts) {
            const CreaturePtr mount = global("mountPreview");
            ASSERT_NE(mount, nullptr);
            EXPECT_EQ(mount->getDirection(), Zmb::South);
            EXPECT_EQ(mount->getOutfit().getCategory(), ThingCategoryCreature);
            // The player's effect is copied to the outfit's preview alone.
            EXPECT_TRUE(mount->getAttachedEffects().empty());
        }
        g_game.processGameEnd();
    }
}

} // namespace
