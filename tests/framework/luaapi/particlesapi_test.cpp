// g_particles and ParticleEffectType as scripts use them.

#include <framework/graphics/particles/particlemanager.h>
#include <framework/lua/luainterface.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/vfsfixture.h>

namespace {

// Both effects name the particle type spark, which is defined after them. It is not an effect
// type, so it must not appear among the results.
constexpr const char* kEffects = R"(Effect
  name: sparks
  description: a few sparks
  System
    Emitter
      particle-type: spark
Effect
  name: smoke
  description: grey puffs
  System
    Emitter
      particle-type: spark
Particle
  name: spark
  duration: 2
)";

class ParticlesApiTest : public LuaFixture, public VfsFixture
{
protected:
    ParticlesApiTest() : LuaFixture(LuaApi::Framework) {}

    void TearDown() override
    {
        // The manager is a global, so imported types would otherwise still be there in the next
        // test.
        g_particles.terminate();
        LuaFixture::TearDown();
    }

    // The effect types a script sees, as "name=description" in name order.
    static std::string effectTypes()
    {
        // pairs() gives no fixed order, so the entries are sorted before joining. The table key
        // and getName() are both written, which shows a type filed under the wrong name: smoke
        // gives "smoke=smoke:grey puffs:ParticleEffectType".
        run("local shown = {}\n"
            "for name, type in pairs(g_particles.getEffectsTypes()) do\n"
            "  shown[#shown + 1] = name .. '=' .. type:getName() .. ':' .. type:getDescription() .. ':' .. type:getClassName()\n"
            "end\n"
            "table.sort(shown)\n"
            "return table.concat(shown, ' ')",
            1);
        return g_lua.popString();
    }
};

TEST_F(ParticlesApiTest, importedEffectTypesAreFoundByName)
{
    EXPECT_EQ(effectTypes(), "");
    writeReal("work/particles/effects.zbps", kEffects);
    // The path has no extension, yet it finds effects.zbps.
    EXPECT_EQ(text("g_particles.importParticle('/particles/effects')"), "true");
    EXPECT_EQ(effectTypes(), "smoke=smoke:grey puffs:ParticleEffectType sparks=sparks:a few sparks:ParticleEffectType");
    EXPECT_EQ(text("g_particles.getEffectsTypes().sparks == g_particles.getEffectsTypes().sparks"), "true") << "the same object each time";

    // TearDown calls terminate() again, so it has to work on a manager that is already empty.
    run("g_particles.terminate()");
    EXPECT_EQ(effectTypes(), "");
}

TEST_F(ParticlesApiTest, aDocumentThatDoesNotLoadIsReportedAndAddsNothing)
{
    const LogCapture log;
    EXPECT_EQ(text("g_particles.importParticle('/particles/missing')"), "false");
    EXPECT_FALSE(log.text().empty());
    EXPECT_EQ(effectTypes(), "");
}

TEST_F(ParticlesApiTest, aScriptMakesAnEmptyEffectType)
{
    EXPECT_EQ(text("ParticleEffectType.create():getClassName()"), "ParticleEffectType");
    // The arguments 1 and 2 are accepted and leave the name empty. The brackets make the two empty
    // strings visible as "[]".
    EXPECT_EQ(text("'[' .. ParticleEffectType.create(1, 2):getName() .. ParticleEffectType.create():getDescription() .. ']'"), "[]");
    EXPECT_EQ(text("ParticleEffectType.create() == ParticleEffectType.create()"), "false");
}

}
