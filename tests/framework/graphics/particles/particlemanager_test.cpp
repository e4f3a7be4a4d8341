/*
 * Tests the particle manager from importing documents to the end of the effects made from them.
 * Importing registers effect and particle types by name, createEffect() builds systems, emitters
 * and affectors from them, and poll() advances the running effects by the time passed on g_clock.
 * The tests set that clock by hand, so the number of steps in a poll is known in advance.
 * g_particles is shared by the whole process; the fixture's base class empties it after each test.
 */
#include "particledocument.h"

#include <framework/core/clock.h>
#include <framework/graphics/particles/particle.h>
#include <framework/graphics/particles/particleeffect.h>
#include <framework/graphics/particles/particleeffecttype.h>
#include <framework/graphics/particles/particleemitter.h>
#include <framework/graphics/particles/particlesystem.h>
#include <framework/graphics/particles/particletype.h>

#include <support/logcapture.h>
#include <support/particlegraphicsrecorder.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

namespace {

using testing::HasSubstr;

// One spark that lives 2 seconds, from an emitter of one burst.
constexpr const char* kSparks = R"(Effect
  name: sparks
  description: a few sparks
  System
    Emitter
      burst-count: 1
      burst-rate: 0
      particle-type: spark
Particle
  name: spark
  duration: 2
)";

// Runs each test from clock time 0 and records what is drawn and which repaints are asked for. As
// a member, the recorder is destroyed before the base class's destructor terminates g_particles.
class ParticleManagerTest : public particletest::ParticleDocuments
{
protected:
    void SetUp() override { setClock(0.0); }

    // Takes absolute time, not an interval. Rounding keeps a product that lands just under a whole
    // microsecond from losing one.
    static void setClock(double seconds) { g_clock.setCurrentMicros(std::llround(seconds * 1'000'000)); }

    // Compares pointers, not names: two effects of the same type are different effects here.
    static bool isRunning(const ParticleEffectPtr& effect)
    {
        const auto& effects = g_particles.getEffects();
        return std::find(effects.begin(), effects.end(), effect) != effects.end();
    }

    // Returns null for an unknown name, so that tests can also check that a type is absent.
    static ParticleEffectTypePtr effectType(const std::string& name)
    {
        const auto& types = g_particles.getEffectsTypes();
        const auto found = types.find(name);
        return found != types.end() ? found->second : nullptr;
    }

    ParticleGraphicsRecorder m_graphics;
};

TEST_F(ParticleManagerTest, ImportsANameWithOrWithoutItsExtension)
{
    writeDocument("effects/sparks", kSparks);
    EXPECT_TRUE(g_particles.importParticle("/effects/sparks"));
    const ParticleEffectTypePtr imported = effectType("sparks");
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->getName(), "sparks");
    EXPECT_EQ(imported->getDescription(), "a few sparks");
    ASSERT_TRUE(g_particles.getParticleType("spark"));
    EXPECT_FLOAT_EQ(g_particles.getParticleType("spark")->getDuration().max, 2.0f);

    // Importing the same file again replaces the type under its name: the count stays at 1, but
    // the object is a new one.
    EXPECT_TRUE(g_particles.importParticle("/effects/sparks.zbps"));
    EXPECT_EQ(g_particles.getEffectsTypes().size(), 1u);
    EXPECT_NE(effectType("sparks"), imported);
}

// The effect types are read at import only for their name and description:
// a type may be used before the document that defines it is imported.
TEST_F(ParticleManagerTest, EffectsResolveParticleTypesWhenCreated)
{
    ASSERT_TRUE(importDocument("effects", "Effect\n  name: smoke\n  System\n    Emitter\n      particle-type: puff\n"));
    ASSERT_TRUE(importDocument("types", "Particle\n  name: puff\n"));
    const ParticleEffectPtr effect = g_particles.createEffect("smoke");
    ASSERT_TRUE(effect);
    ASSERT_EQ(effect->getSystems().size(), 1u);
    // Pointers are compared: the emitter must use the registered type itself, not one that merely
    // has the same values.
    EXPECT_EQ(effect->getSystems()[0]->getEmitters()[0]->getParticleType(), g_particles.getParticleType("puff"));
}

// Nodes are registered one by one in document order, and the first bad one ends the import without
// undoing the earlier ones. Here "bad" has three colours for two stops, so "first" and "good"
// remain, while "late" is not reached.
TEST_F(ParticleManagerTest, AFailedImportKeepsWhatItRegisteredBefore)
{
    const char* document = R"(Effect
  name: first
Particle
  name: good
Particle
  name: bad
  colors: red green blue
  colors-stops: 0 1
Effect
  name: late
)";
    LogCapture log;
    EXPECT_FALSE(importDocument("broken", document));
    EXPECT_TRUE(log.saw("ERROR: could not load particles file /broken.zbps: particle colors must be equal to colorstops-1")) << log.text();
    EXPECT_TRUE(effectType("first"));
    EXPECT_TRUE(g_particles.getParticleType("good"));
    EXPECT_FALSE(g_particles.getParticleType("bad"));
    EXPECT_FALSE(effectType("late"));
}

// The first two rows fail while the text is parsed, the others when a value is read from a
// well-formed node. Both kinds must end in a logged error and a false result, not in an exception
// that leaves importParticle(). The last row has two colours and a list of no stops, which counts
// as a mismatch and not as a missing key.
TEST_F(ParticleManagerTest, MalformedDocumentsAreLoggedErrors)
{
    struct Case
    {
        const char* name;
        const char* document;
        const char* error;
    };
    const Case cases[] = {
        {"a tab", "Particle\n\tname: a\n", "ZBML error in"},
        {"an odd indentation", "Particle\n   name: a\n", "ZBML error in"},
        {"a size of words", "Particle\n  size: big small\n", "failed to cast node value 'big small'"},
        {"a multiplier of one number", "Particle\n  random-size-multiplier: 2\n", "failed to cast node value '2'"},
        {"a colour with blanks", "Particle\n  colors: \"rgba(1, 2, 3, 4)\"\n", "rgba(1,"},
        {"an empty stop list and two colours", "Particle\n  colors: red blue\n  colors-stops:\n",
            "particle colors must be equal to colorstops-1"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new capture for each row, so that an earlier row's message cannot satisfy this one's
        // checks.
        LogCapture log;
        EXPECT_FALSE(importDocument("malformed", row.document));
        EXPECT_TRUE(log.saw("ERROR: could not load particles file /malformed.zbps: ")) << log.text();
        EXPECT_TRUE(log.saw(row.error)) << log.text();
    }

    LogCapture log;
    EXPECT_FALSE(g_particles.importParticle("/missing"));
    EXPECT_TRUE(log.saw("ERROR: could not load particles file /missing.zbps: ")) << log.text();

    // Tags of bytes that name nothing are ignored.
    EXPECT_TRUE(importDocument("binary", "\x01\x02\xff\n  \xfe: \x80\nEffect\n  \x7f\n"));
    // The single type is the nameless Effect of the document just imported; the malformed
    // documents above hold no Effect node.
    EXPECT_EQ(g_particles.getEffectsTypes().size(), 1u);
}

// An effect holds on to the type it was created from, so replacing the name in the manager does
// not touch it. The second definition has no System node, which is why a new effect of that name
// has no systems.
TEST_F(ParticleManagerTest, ALaterDefinitionWinsAndRunningEffectsKeepTheirs)
{
    ASSERT_TRUE(importDocument("first", kSparks));
    const ParticleEffectPtr early = g_particles.createEffect("sparks");
    ASSERT_TRUE(importDocument("second", "Effect\n  name: sparks\n  description: brighter\n"));

    EXPECT_EQ(effectType("sparks")->getDescription(), "brighter");
    EXPECT_EQ(early->getEffectType()->getDescription(), "a few sparks");
    EXPECT_EQ(early->getSystems().size(), 1u);
    EXPECT_TRUE(g_particles.createEffect("sparks")->getSystems().empty());
}

TEST_F(ParticleManagerTest, EffectsThatCannotBeBuiltAreLoggedAndNotRun)
{
    // This import succeeds although two of its effects cannot be built: the contents of a System
    // node are not examined until createEffect().
    ASSERT_TRUE(importDocument("effects", R"(Effect
  name: typeless
  System
    Emitter
      particle-type: nowhere
Effect
  name: badly-timed
  System
    GravityAffector
      delay: soon
)"));
    struct Case
    {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"unknown", "ERROR: failed to create effect 'unknown': effect type not found"},
        {"typeless", "ERROR: failed to create effect 'typeless': emitter didn't provide a valid particle type"},
        {"badly-timed", "failed to cast node value 'soon'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_FALSE(g_particles.createEffect(row.name));
        EXPECT_TRUE(log.saw(row.error)) << log.text();
        // An effect that failed halfway must not be left among the running ones, where poll()
        // would go on updating it.
        EXPECT_TRUE(g_particles.getEffects().empty());
    }
}

// Node names must match exactly. "Systems" is passed over, leaving two systems; in the first,
// "WindAffector" and "Emitter2" are passed over, leaving two emitters and two affectors. The last
// System node holds nothing known and still yields a system, an empty one.
TEST_F(ParticleManagerTest, EffectsHoldASystemForEachSystemNode)
{
    ASSERT_TRUE(importDocument("effects", R"(Particle
  name: dot
Effect
  name: storm
  System
    Emitter
      particle-type: dot
    GravityAffector
    WindAffector
    Emitter
      particle-type: dot
    AttractionAffector
    Emitter2
  Systems
    Emitter
      particle-type: dot
  System
    Emitter2
)"));
    const ParticleEffectPtr effect = g_particles.createEffect("storm");
    ASSERT_TRUE(effect);
    ASSERT_EQ(effect->getSystems().size(), 2u);
    EXPECT_EQ(effect->getSystems()[0]->getEmitters().size(), 2u);
    EXPECT_EQ(effect->getSystems()[0]->getAffectors().size(), 2u);
    EXPECT_TRUE(effect->getSystems()[1]->getEmitters().empty());
    EXPECT_EQ(g_particles.getEffects(), std::vector<ParticleEffectPtr>{effect});
}

// A step is 0.0166 s, and time short of a whole step is kept for the next poll. At 0.1 s six steps
// fit, 0.0996 s, and 0.0004 s are left over. At 0.12 s that makes 0.0204 s, enough for one step
// more. A poll asks for one repaint however many steps it takes, and for none if it takes no step.
TEST_F(ParticleManagerTest, SystemsAdvanceInFixedStepsAndCarryTheRest)
{
    ASSERT_TRUE(importDocument("sparks", kSparks));
    const ParticleEffectPtr effect = g_particles.createEffect("sparks");
    const ParticleSystemPtr system = effect->getSystems()[0];

    // Less than a step: nothing at all.
    setClock(0.0165);
    g_particles.poll();
    EXPECT_TRUE(system->getParticles().empty());
    EXPECT_EQ(m_graphics.repaints(), 0);

    // Six steps; the spark is emitted and moved in the first of them.
    setClock(0.1);
    g_particles.poll();
    ASSERT_EQ(system->getParticles().size(), 1u);
    EXPECT_NEAR(system->getParticles()[0]->getElapsedTime(), 6 * 0.0166f, 1e-6);
    EXPECT_NEAR(system->getLastUpdateTime(), 0.1f - 0.0004f, 1e-6);
    EXPECT_EQ(m_graphics.repaints(), 1);

    // The carried 0.0004 s and 0.02 s more make one step.
    setClock(0.12);
    g_particles.poll();
    EXPECT_NEAR(system->getParticles()[0]->getElapsedTime(), 7 * 0.0166f, 1e-6);
    EXPECT_EQ(m_graphics.repaints(), 2);
}

// The 147-byte document that once asked a hundred million particles of its
// first step: a running effect stays within the limit, and the warning
// names the document and the emitter's line.
TEST_F(ParticleManagerTest, AnEffectAskingForMoreParticlesThanASystemHoldsStaysWithinIt)
{
    // The emitter stands on the fourth line of this document, which is the line the warning has to
    // name. The particles live for 9 s so that none dies before they are counted.
    ASSERT_TRUE(importDocument("hostile", R"(Effect
  name: storm
  System
    Emitter
      burst-count: 100000000
      particle-type: drop
Particle
  name: drop
  duration: 9
)"));
    // Capturing starts after the import, so the one line expected below comes from creating or
    // running the effect.
    const LogCapture log;
    const ParticleEffectPtr effect = g_particles.createEffect("storm");
    ASSERT_TRUE(effect);
    // Three steps, of which the first emits the clamped burst. The warning must not be repeated in
    // the others.
    setClock(0.05);
    g_particles.poll();
    EXPECT_EQ(effect->getSystems()[0]->getParticles().size(), size_t{ParticleSystem::kMaxParticles});
    EXPECT_EQ(
        log.lines(), std::vector<std::string>{"WARNING: particle emitter at /hostile.zbps:4: clamped burst-count 100000000 to 16384"});
}

// One spark a step for a second, each living 2 seconds: the last dies near
// 3 seconds. The poll after that marks the system finished, the next erases
// it, and the one after removes the effect.
TEST_F(ParticleManagerTest, EffectsEndThreePollsAfterTheirLastParticle)
{
    ASSERT_TRUE(importDocument("sparks", R"(Effect
  name: burst
  System
    Emitter
      burst-count: 1
      burst-rate: 60
      duration: 1
      particle-type: spark
Particle
  name: spark
  duration: 2
)"));
    const ParticleEffectPtr effect = g_particles.createEffect("burst");
    // Taken now because the effect drops its system before the end. These two pointers also keep
    // both objects alive for the checks after the manager has let go of them.
    const ParticleSystemPtr system = effect->getSystems()[0];

    // Longer than a step of 0.0166 s, so each poll takes at least one step.
    constexpr double kPollInterval = 0.02;
    int poll = 0;
    int emptyPoll = 0;
    int finishedPoll = 0;
    int erasedPoll = 0;
    int endPoll = 0;
    // Each variable below keeps the number of the first poll after which its condition held, with
    // 0 for not yet. The limit of 400 polls, 8 s of clock time, stops the loop if the effect never
    // ends.
    while (isRunning(effect) && poll < 400) {
        ++poll;
        setClock(poll * kPollInterval);
        g_particles.poll();
        // The emitters are checked too, because a system without particles may still have an
        // emitter about to add some.
        if (!emptyPoll && system->getParticles().empty() && system->getEmitters().empty())
            emptyPoll = poll;
        if (!finishedPoll && system->hasFinished())
            finishedPoll = poll;
        if (!erasedPoll && effect->getSystems().empty())
            erasedPoll = poll;
        if (!isRunning(effect))
            endPoll = poll;
    }
    ASSERT_GT(emptyPoll, 0);
    EXPECT_EQ(finishedPoll, emptyPoll + 1);
    EXPECT_EQ(erasedPoll, emptyPoll + 2);
    EXPECT_EQ(endPoll, emptyPoll + 3);
    // The last spark leaves at 1 s and dies at 3.02 s.
    EXPECT_GE(endPoll * kPollInterval, 3.02);
    EXPECT_LE(endPoll * kPollInterval, 3.15);
    EXPECT_TRUE(effect->hasFinished());
}

// Speed, acceleration and spawn radius are all zero, so the particles are still at their emitter's
// position when drawn. A rectangle is centred on that position: size 4 at (0, 0) starts at (-2,
// -2), and size 2 at (10, 20) starts at (9, 19). The two red particles coincide and must still
// give two draws, and the systems are drawn in document order.
TEST_F(ParticleManagerTest, EffectsDrawEveryParticleOfEverySystem)
{
    ASSERT_TRUE(importDocument("effects", R"(Particle
  name: red
  colors: red
  size: 4 4
  velocity: 0
  acceleration: 0
  position-radius: 0
Particle
  name: blue
  colors: blue
  size: 2 2
  velocity: 0
  acceleration: 0
  position-radius: 0
Effect
  name: flags
  System
    Emitter
      burst-count: 2
      burst-rate: 0
      particle-type: red
  System
    Emitter
      position: 10 20
      burst-count: 1
      burst-rate: 0
      particle-type: blue
)"));
    const ParticleEffectPtr effect = g_particles.createEffect("flags");
    setClock(0.02);
    g_particles.poll();
    effect->draw();
    const Color red(255, 0, 0), blue(0, 0, 255);
    const std::vector<ParticleGraphicsRecorder::Draw> expected = {
        {Rect(-2, -2, 4, 4), red, "", Rect(), CompositionMode::Normal},
        {Rect(-2, -2, 4, 4), red, "", Rect(), CompositionMode::Normal},
        {Rect(9, 19, 2, 2), blue, "", Rect(), CompositionMode::Normal},
    };
    EXPECT_EQ(m_graphics.draws(), expected);
}

// Terminating drops the manager's own references. An effect held elsewhere keeps its system and
// particles, but no longer ages, as poll() does not reach it any more.
TEST_F(ParticleManagerTest, TerminateForgetsEverythingButHeldEffectsKeepTheirState)
{
    ASSERT_TRUE(importDocument("sparks", kSparks));
    const ParticleEffectPtr held = g_particles.createEffect("sparks");
    setClock(0.1);
    g_particles.poll();
    const ParticlePtr spark = held->getSystems()[0]->getParticles().at(0);
    const float elapsed = spark->getElapsedTime();

    // The base class calls terminate() once more after the test, so it has to work on a manager
    // that is already empty.
    g_particles.terminate();
    EXPECT_TRUE(g_particles.getEffectsTypes().empty());
    EXPECT_FALSE(g_particles.getParticleType("spark"));
    EXPECT_TRUE(g_particles.getEffects().empty());

    // 0.4 s on would be some 24 steps for a running effect, so an unchanged age shows that the
    // held one was not polled.
    setClock(0.5);
    g_particles.poll();
    EXPECT_EQ(spark->getElapsedTime(), elapsed);
    EXPECT_EQ(held->getSystems()[0]->getParticles().size(), 1u);
    EXPECT_FALSE(g_particles.createEffect("sparks"));
}

}
