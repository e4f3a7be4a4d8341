/*
 * Tests how an emitter turns its document into particles: the order of its random draws, the steps
 * in which its bursts fall, the look it hands on from the particle type, and the limits on counts
 * and rates. Each test loads an emitter against the registered type "dot" and passes an empty
 * system to update(), which adds the new particles to it. The system itself is never updated, so
 * particles neither move nor die unless a test updates them, and the system's size counts what was
 * emitted.
 */
#include "particledocument.h"

#include "particlestep.h"

#include <framework/core/exception.h>
#include <framework/core/random.h>
#include <framework/graphics/particles/particle.h>
#include <framework/graphics/particles/particleemitter.h>
#include <framework/graphics/particles/particlesystem.h>
#include <framework/resources/zbmlexception.h>

#include <support/logcapture.h>

#include <gmock/gmock.h>

#include <algorithm>

#include <utility>

namespace {

using particletest::firstNodeOf;
using testing::HasSubstr;

// Registers the particle type "dot" before each test. Most of its values are ranges with different
// bounds, so that a draw made out of order shows up as a wrong value. The base class forgets the
// type again at the end of the test.
class ParticleEmitterTest : public particletest::ParticleDocuments
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(importDocument("types", R"(Particle
  name: dot
  min-position-radius: 5
  max-position-radius: 10
  position-angle: 90
  velocity: 20
  max-velocity: 40
  velocity-angle: 90
  acceleration: 1
  max-acceleration: 2
  acceleration-angle: 0
  min-duration: 1
  max-duration: 3
  start-size: 10 20
  final-size: 4 6
  random-size-multiplier: 0.5 1.5
  ignore-physics-after: 0.75
  colors: red blue
  colors-stops: 0 1
  composition-mode: multiply
)"));
    }

    static ParticleEmitterPtr loadedEmitter(std::string_view text)
    {
        // The particle type is looked up during load(), so it has to be registered by then;
        // SetUp() sees to that.
        auto emitter = std::make_shared<ParticleEmitter>();
        emitter->load(firstNodeOf(text));
        return emitter;
    }
};

TEST_F(ParticleEmitterTest, BurstsDrawTheirValuesInAFixedOrder)
{
    constexpr int kSeed = 11;
    struct Expected
    {
        float duration, speed, acceleration, multiplier;
    };
    // First pass: make the draws the emitter is expected to make and note their results. Radius
    // and spawn angle are drawn once for the burst, the other values anew for each particle.
    stdext::randomEngine().seed(kSeed);
    const float radius = stdext::randomRange(5.0f, 10.0f);
    // The spawn angle of 90 degrees, in radians. Its result is known, but the call mirrors the
    // emitter's own and keeps the two sequences aligned; the same goes for the two discarded draws
    // in the loop.
    stdext::randomRange(1.5707964f, 1.5707964f);
    std::vector<Expected> expected;
    for (int i = 0; i < 3; ++i) {
        Expected particle{};
        particle.duration = stdext::randomRange(1.0f, 3.0f);
        particle.speed = stdext::randomRange(20.0f, 40.0f);
        stdext::randomRange(1.5707964f, 1.5707964f);
        particle.acceleration = stdext::randomRange(1.0f, 2.0f);
        stdext::randomRange(0.0f, 0.0f);
        particle.multiplier = stdext::randomRange(0.5f, 1.5f);
        expected.push_back(particle);
    }

    // Second pass: the same seed again, so the emitter's draws must match the noted ones. Nothing
    // random may come between this line and update().
    stdext::randomEngine().seed(kSeed);
    const ParticleEmitterPtr emitter = loadedEmitter("Emitter\n  position: 100 50\n  burst-count: 3\n  particle-type: dot\n");
    const auto system = std::make_shared<ParticleSystem>();
    emitter->update(kStep, *system);

    ASSERT_EQ(system->getParticles().size(), 3u);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Particle& particle = *system->getParticles()[i];
        // A spawn angle of 90 degrees is below the emitter on the screen.
        EXPECT_EQ(particle.getPosition(), PointF(100, 50 + static_cast<int>(radius)));
        // A velocity angle of 90 degrees is up.
        EXPECT_NEAR(particle.getVelocity().x, 0.0f, 1e-4);
        EXPECT_FLOAT_EQ(particle.getVelocity().y, expected[i].speed);
        EXPECT_EQ(particle.getAcceleration(), PointF(expected[i].acceleration, 0));
        EXPECT_EQ(particle.getDuration(), expected[i].duration);
        // One multiplier scales width and height of both sizes, and fractions are cut off: 1.25
        // would give a start size of 12 by 25 and a final size of 5 by 7.
        const float m = expected[i].multiplier;
        EXPECT_EQ(particle.getStartSize(), Size(static_cast<int>(m * 10), static_cast<int>(m * 20)));
        EXPECT_EQ(particle.getFinalSize(), Size(static_cast<int>(m * 4), static_cast<int>(m * 6)));
    }
}

// Unlike an affector, an emitter counts the current step in: after 60 steps of 0.0166 s it is at
// 0.996 s, after 61 at 1.0126 s, so the burst due at 1 s falls in step 61. At 120 bursts a second,
// step 1 reaches 0.0166 s and takes the bursts due at 0 and 0.0083 s. The end is tested before
// emitting: step 3 reaches 0.0498 s, past the duration of 0.04, and the burst due at 0.033 s is
// dropped.
TEST_F(ParticleEmitterTest, EmitsInBurstsWhileActive)
{
    struct Case
    {
        const char* name;
        const char* keys;
        // (step, particles emitted in it), steps counted from 1.
        std::vector<std::pair<int, int>> emissions;
        // 0 for never.
        int finishingStep;
    };
    const Case cases[] = {
        {"a burst rate of 0: one burst", "  burst-rate: 0\n", {{1, 2}}, 0},
        {"once a second by default", "", {{1, 2}, {61, 2}, {121, 2}}, 0},
        {"nothing in the first 2 seconds", "  delay: 2\n  burst-rate: 0\n", {{121, 2}}, 0},
        // Stops after 1.5 seconds of its own time.
        {"a delay and a duration", "  delay: 0.5\n  duration: 1\n  burst-rate: 2\n", {{31, 2}, {61, 2}}, 91},
        {"two bursts in one step", "  burst-rate: 120\n  duration: 0.04\n", {{1, 4}, {2, 4}}, 3},
        {"no particles a burst", "  burst-count: 0\n  duration: 0.1\n", {}, 7},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ParticleEmitterPtr emitter =
            loadedEmitter(std::string("Emitter\n  burst-count: 2\n  particle-type: dot\n") + (*row.keys ? row.keys : ""));
        const auto system = std::make_shared<ParticleSystem>();
        std::vector<std::pair<int, int>> emissions;
        int finishingStep = 0;
        // 150 steps are about 2.49 s, enough to reach the latest expected burst in step 121.
        for (int step = 1; step <= 150 && !emitter->hasFinished(); ++step) {
            const size_t before = system->getParticles().size();
            emitter->update(kStep, *system);
            if (const size_t emitted = system->getParticles().size() - before)
                emissions.emplace_back(step, static_cast<int>(emitted));
            if (emitter->hasFinished())
                finishingStep = step;
        }
        EXPECT_EQ(emissions, row.emissions);
        EXPECT_EQ(finishingStep, row.finishingStep);
    }
}

TEST_F(ParticleEmitterTest, ParticlesTakeTheLookOfTheirType)
{
    const ParticleEmitterPtr emitter = loadedEmitter("Emitter\n  burst-count: 1\n  particle-type: dot\n");
    const auto system = std::make_shared<ParticleSystem>();
    emitter->update(kStep, *system);
    ASSERT_EQ(system->getParticles().size(), 1u);
    const ParticlePtr particle = system->getParticles()[0];
    // The first update must still show the pure red of the first stop, with no blue mixed in.
    particle->update(kStep);
    EXPECT_EQ(particle->getColor().rgba(), Color(255, 0, 0, 255).rgba());
    // It ignores physics from 0.75 s on: after a second it stands still.
    for (int step = 0; step < 60; ++step)
        particle->update(kStep);
    const PointF resting = particle->getPosition();
    particle->update(kStep);
    EXPECT_EQ(particle->getPosition(), resting);
}

TEST_F(ParticleEmitterTest, LoadingFailsWithoutARegisteredParticleType)
{
    struct Case
    {
        const char* name;
        const char* document;
        const char* error;
    };
    const Case cases[] = {
        {"no particle type", "Emitter\n  burst-count: 2\n", "emitter didn't provide a valid particle type"},
        {"an unknown particle type", "Emitter\n  particle-type: smoke\n", "emitter didn't provide a valid particle type"},
        {"a count that is no number", "Emitter\n  burst-count: many\n  particle-type: dot\n", "failed to cast node value 'many'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ParticleEmitter emitter;
        // A fresh emitter for each row, so that nothing from a failed load carries over into the
        // next.
        try {
            emitter.load(firstNodeOf(row.document));
            ADD_FAILURE() << "loaded";
        } catch (const stdext::exception& error) {
            EXPECT_THAT(error.what(), HasSubstr(row.error));
        }
    }
}

// Documents from outside once asked for a hundred million particles a
// burst, or a billion bursts a second, and ran the process out of memory in
// their first step.
TEST_F(ParticleEmitterTest, HostileCountsAndRatesAreClampedWithOneWarning)
{
    struct Case
    {
        const char* name;
        const char* keys;
        int steps;
        size_t particles;
        const char* warning;
    };
    // At 0.0166 s a step, 3795.18 bursts a second are 63 a step; with the one due at time 0, the
    // first step gets 64, the most allowed. A delay of -100000 s at the default of one burst a
    // second makes those from -100000 to 0 due at once, 100001 in all; the surplus is dropped, not
    // carried into the second step. In the last row the second burst of 10000 overruns the 16384
    // places.
    const Case cases[] = {
        {"a huge burst count", "  burst-count: 100000000\n  burst-rate: 0\n", 3, ParticleSystem::kMaxParticles,
            "WARNING: particle emitter at test.zbps:1: clamped burst-count 100000000 to 16384"},
        {"a huge burst rate", "  burst-count: 1\n  burst-rate: 1000000000\n", 3, 3 * ParticleEmitter::kMaxBurstsPerStep,
            "WARNING: particle emitter at test.zbps:1: clamped burst-rate 1000000000 to 3795.18"},
        {"all bursts of a negative delay due at once", "  burst-count: 1\n  delay: -100000\n", 2, ParticleEmitter::kMaxBurstsPerStep,
            "WARNING: particle emitter at test.zbps:1: 100001 bursts due in one step, only 64 emitted"},
        {"bursts beyond the particles a system holds", "  burst-count: 10000\n  burst-rate: 60\n", 3, ParticleSystem::kMaxParticles,
            "WARNING: particle emitter at test.zbps:1: its system holds 16384 particles, the most it may"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Capturing starts before the load, so that a warning is counted whether it comes from
        // loading or from a step.
        const LogCapture log;
        const ParticleEmitterPtr emitter = loadedEmitter(std::string("Emitter\n  particle-type: dot\n") + row.keys);
        const auto system = std::make_shared<ParticleSystem>();
        for (int step = 0; step < row.steps; ++step)
            emitter->update(kStep, *system);
        // The upper bound is the limit itself. The lower one leaves room for steps with one burst
        // less, as 64 + 63 + 63 = 190 of 192, but still fails if clamping emitted next to nothing.
        EXPECT_LE(system->getParticles().size(), row.particles);
        EXPECT_GE(system->getParticles().size(), row.particles * 9 / 10);
        const std::vector<std::string> lines = log.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("WARNING"); }), 1)
            << log.text();
        EXPECT_THAT(log.text(), HasSubstr(row.warning));
    }
}

}
