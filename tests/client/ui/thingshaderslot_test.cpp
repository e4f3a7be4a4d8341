// The shader name of a widget that shows a thing, over a GL context that
// compiles the shader programs: it applies to the thing shown, the one
// shown next, and not to a thing handed in (a creature takes it once the
// widget dresses it).

#include "uitest.h"

#include <client/things/creature.h>
#include <client/things/effect.h>
#include <client/things/item.h>
#include <client/things/missile.h>
#include <client/ui/uicreature.h>
#include <client/ui/uieffect.h>
#include <client/ui/uiitem.h>
#include <client/ui/uimissile.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>

#include <support/glcontextfixture.h>

#include <memory>

namespace {

using namespace uitest;

// Follows a shader name from a widget to the shader id of the thing it shows. Each case makes a
// widget, gives it a name, changes what it shows by id, outfit or object, and then compares the
// thing's id with glowId() or asks hasShader(). The programs live in the global g_shaders and need
// a current GL context, so the fixture creates the context before registering them and drops it
// only after the draw pools are terminated.
constexpr const char* kPlainShader =
    "varying vec2 v_TexCoord;\nuniform sampler2D u_Tex0;\nvoid main() { gl_FragColor = texture2D(u_Tex0, v_TexCoord); }\n";

class ThingShaderSlotTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_graphics = std::make_unique<ScopedGlGraphics>(Size(64, 64));
        // A fatal failure in SetUp keeps the test body from running, so no case goes on without a
        // context.
        ASSERT_TRUE(m_graphics->context().isValid()) << m_graphics->context().error();
        g_shaders.createFragmentShaderFromCode("first", kPlainShader, false);
        g_shaders.createFragmentShaderFromCode("glow", kPlainShader, false);
        // glowId() dereferences this lookup, so a program that failed to compile must stop the
        // case here.
        ASSERT_NE(g_shaders.getShader("glow"), nullptr);
    }
    void TearDown() override
    {
        // Nothing of GL may outlive the context.
        g_drawPool.terminate();
        m_graphics.reset();
        UiTest::TearDown();
    }

    // Looked up by name at each call; valid only while "glow" is registered.
    static uint8_t glowId() { return g_shaders.getShader("glow")->getShaderId(); }

    std::unique_ptr<ScopedGlGraphics> m_graphics;
};

TEST_F(ThingShaderSlotTest, TheNameAppliesToTheShownItemAndTheNextButNotToOneHandedIn)
{
    const UIItemPtr widget = make<UIItem>();
    // The widget keeps the name although there is no item to put it on yet.
    widget->setShader("glow");
    EXPECT_FALSE(widget->hasShader()) << "no item";
    widget->setItemId(Plain);
    EXPECT_EQ(widget->getItem()->getShaderId(), glowId());
    EXPECT_TRUE(widget->hasShader());
    widget->setItemId(Stackable);
    EXPECT_EQ(widget->getItem()->getShaderId(), glowId());

    const ItemPtr handedIn = Item::create(Plain);
    // Replacing the item by an object leaves that object's own id alone, even though the widget
    // still holds the name "glow".
    widget->setItem(handedIn);
    EXPECT_EQ(handedIn->getShaderId(), 0);
    EXPECT_FALSE(widget->hasShader());

    // Naming a shader while the handed-in item is shown does reach it. The unknown name in between
    // makes the second "glow" a change of name.
    widget->setShader("none such");
    widget->setShader("glow");
    EXPECT_TRUE(widget->hasShader());
    widget->setShader("none such");
    EXPECT_EQ(handedIn->getShaderId(), 0);
    EXPECT_FALSE(widget->hasShader());

    // Ids left on things name no program once the registry is emptied.
    widget->setShader("glow");
    g_shaders.clear();
    EXPECT_FALSE(widget->hasShader());
}

TEST_F(ThingShaderSlotTest, TheShaderKeyComesAfterTheItemKeys)
{
    const UIItemPtr widget = make<UIItem>();
    g_lua.pushObject(widget);
    g_lua.setGlobal("w");
    // Records what hasShader() answers at the moment the item changes, while the style is still
    // being applied.
    run("seen = {} w.onItemChange = function(self) seen[#seen + 1] = tostring(self:hasShader()) end");
    // The shader is listed first, yet the single "false" shows that the item was set before the
    // name took hold. Scripts reacting to the item change therefore do not see the shader yet.
    widget->applyStyle(styleOf("UIItem", {{"shader", "glow"}, {"item-id", "100"}}));
    EXPECT_EQ(text("table.concat(seen, ' ')"), "false");
    EXPECT_TRUE(widget->hasShader());
}

TEST_F(ThingShaderSlotTest, TheNameAppliesToEachEffectAndMissileShownForAnId)
{
    const UIEffectPtr effect = make<UIEffect>();
    effect->setShader("glow");
    effect->setEffectId(SmallEffect);
    EXPECT_EQ(effect->getEffect()->getShaderId(), glowId());
    // The effect that stands in for an id of no type.
    effect->setEffectId(kFirstMissingEffectType);
    EXPECT_EQ(effect->getEffect()->getShaderId(), glowId());
    const EffectPtr handedIn = std::make_shared<Effect>();
    // As with items, an effect given as an object keeps its own id of 0.
    effect->setEffect(handedIn);
    EXPECT_FALSE(effect->hasShader());

    const UIMissilePtr missile = make<UIMissile>();
    missile->setShader("glow");
    EXPECT_FALSE(missile->hasShader()) << "no missile";
    missile->setMissileId(kMissile);
    EXPECT_TRUE(missile->hasShader());
    // An unknown name takes the shader off the missile already shown.
    missile->setShader("none such");
    EXPECT_FALSE(missile->hasShader());
}

TEST_F(ThingShaderSlotTest, TheNameAppliesToEachCreatureTheWidgetDresses)
{
    Outfit outfit;
    outfit.setLookType(StandingOutfit);
    const UICreaturePtr widget = make<UICreature>();
    widget->setShader("glow");
    EXPECT_FALSE(widget->hasShader()) << "no creature";
    // With no creature shown, setting an outfit makes the widget create one, which takes the name.
    widget->setOutfit(outfit);
    EXPECT_EQ(widget->getCreature()->getShaderId(), glowId());

    const CreaturePtr handedIn = Creature::create();
    handedIn->setOutfit(outfit);
    widget->setCreature(handedIn);
    EXPECT_FALSE(widget->hasShader());
    outfit.setLookType(TallOutfit);
    // This dresses the creature handed in above, not a new one, so from here on it carries the
    // widget's shader.
    widget->setOutfit(outfit);
    EXPECT_EQ(handedIn->getShaderId(), glowId());
    // The unknown name resets the id on that same creature to 0.
    widget->setShader("none such");
    EXPECT_EQ(handedIn->getShaderId(), 0);
}

} // namespace
