/*
 * Tests when the gravity and attraction affectors act and how they change the velocity of a single
 * resting particle. Affectors are loaded from short inline documents, advanced with update() and
 * then applied with updateParticle(). That order matters: update() moves the affector's clock and
 * settles whether it is active or finished, and updateParticle() has no effect until it is active.
 * The particle itself is never updated, so it stays in place and a change of its velocity comes
 * from the affector alone.
 */
#include "particledocument.h"

#include "particlestep.h"

#include <framework/core/random.h>
#include <framework/graphics/particles/attractionaffector.h>
#include <framework/graphics/particles/gravityaffector.h>
#include <framework/graphics/particles/particle.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using particletest::firstNodeOf;

ParticlePtr restingParticleAt(const PointF& position)
{
    return std::make_shared<Particle>(position, Size(1, 1), Size(1, 1), PointF(0, 0), PointF(0, 0), -1.0f, -1.0f,
        std::vector<Color>{Color::white}, std::vector<float>{0.0f}, CompositionMode::Normal, nullptr, nullptr);
}

template<typename Affector>
std::shared_ptr<Affector> loadedAffector(std::string_view text)
{
    auto affector = std::make_shared<Affector>();
    affector->load(firstNodeOf(text));
    return affector;
}

// The steps, counted from 1, in which the affector acted on a resting
// particle, stepped as its system steps it: dropped at the first step that
// finds it finished.
std::vector<int> actingSteps(ParticleAffector& affector, int stepCount)
{
    std::vector<int> steps;
    const ParticlePtr particle = restingParticleAt({0, 0});
    for (int step = 1; step <= stepCount && !affector.hasFinished(); ++step) {
        affector.update(kStep);
        // The velocity adds up from step to step, so each step is compared with the value just
        // before its own call and not with zero.
        const PointF before = particle->getVelocity();
        affector.updateParticle(particle, kStep);
        if (particle->getVelocity() != before)
            steps.push_back(step);
    }
    return steps;
}

// The expected steps follow from testing the time before the current step is added to it. With
// steps of 0.0166 s, step 1 sees 0 s, which does not exceed a delay of 0, so action starts in step
// 2. For the window, step 4 sees 0.0498 s and step 5 sees 0.0664 s, the first beyond 0.05; step 11
// sees 0.166 s, the first beyond 0.15.
TEST(ParticleAffector, ActsBetweenItsDelayAndItsDuration)
{
    struct Case
    {
        const char* name;
        const char* document;
        std::vector<int> actingSteps;
    };
    const Case cases[] = {
        {"for ever by default", "GravityAffector\n", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // Active once more than 0.05 s have passed; finished once 0.15 s have,
        // and still acting in that step.
        {"a window", "GravityAffector\n  delay: 0.05\n  duration: 0.1\n", {5, 6, 7, 8, 9, 10, 11}},
        // The finish test comes first: it never becomes active.
        {"a duration of 0", "GravityAffector\n  delay: 0.05\n  duration: 0\n", {}},
        {"no delay, no duration", "GravityAffector\n  duration: 0\n", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto affector = loadedAffector<GravityAffector>(row.document);
        EXPECT_EQ(actingSteps(*affector, 12), row.actingSteps);
    }
}

// Replays the generator: the same seed and the same two draws must give the loaded values exactly.
// The delay is drawn before the duration, and the order of the keys has no say in the bounds, as
// max-duration stands before min-duration here. An extra draw during loading ahead of these two
// would break the equality.
TEST(ParticleAffector, DrawsItsDelayAndDurationOnceFromTheirBounds)
{
    stdext::randomEngine().seed(7);
    const float delay = stdext::randomRange(1.0f, 2.0f);
    const float duration = stdext::randomRange(3.0f, 3.5f);

    stdext::randomEngine().seed(7);
    const auto affector = loadedAffector<AttractionAffector>("AttractionAffector\n  min-delay: 1\n  max-delay: 2\n"
                                                             "  max-duration: 3.5\n  min-duration: 3\n");
    EXPECT_EQ(affector->getDelay(), delay);
    EXPECT_EQ(affector->getDuration(), duration);

    // The plain delay gives 0.5 as the upper bound and min-delay replaces the lower one. Both
    // bounds of the duration are 2, so its draw can give nothing else.
    const auto fixed = loadedAffector<GravityAffector>("GravityAffector\n  delay: 0.5\n  duration: 2\n  min-delay: 0.25\n");
    EXPECT_GE(fixed->getDelay(), 0.25f);
    EXPECT_LT(fixed->getDelay(), 0.5f);
    EXPECT_EQ(fixed->getDuration(), 2.0f);
}

TEST(GravityAffector, PullsDownTheScreenByDefault)
{
    const auto standard = loadedAffector<GravityAffector>("GravityAffector\n");
    // 270 degrees in radians.
    EXPECT_FLOAT_EQ(standard->getAngle(), 4.7123895f);
    EXPECT_FLOAT_EQ(standard->getGravity(), 9.8f);

    const auto sideways = loadedAffector<GravityAffector>("GravityAffector\n  angle: 0\n  gravity: 100\n");
    const ParticlePtr particle = restingParticleAt({0, 0});
    // Two updates are needed, as the first leaves an affector without a delay inactive. The time
    // given to updateParticle() is separate from theirs: 100 over 0.5 s gives 50.
    sideways->update(kStep);
    sideways->update(kStep);
    sideways->updateParticle(particle, 0.5f);
    EXPECT_FLOAT_EQ(particle->getVelocity().x, 50.0f);
    EXPECT_NEAR(particle->getVelocity().y, 0.0f, 1e-6);

    // Down the screen is a negative y velocity.
    standard->update(kStep);
    standard->update(kStep);
    standard->updateParticle(particle, 1.0f);
    EXPECT_NEAR(particle->getVelocity().y, -9.8f, 1e-5);
}

// The pull does not depend on the distance: 100 over 0.5 s gives 50 from 10 away. A particle on
// the point has no direction to be pulled in and must keep a velocity of zero. The reduction is
// taken after the pull, 50 less a quarter being 37.5; taken before it, there would be no speed to
// reduce.
TEST(AttractionAffector, PullsTowardsItsPositionOrPushesAway)
{
    struct Case
    {
        const char* name;
        const char* document;
        PointF particle;
        PointF velocity;
    };
    const Case cases[] = {
        {"to the right", "AttractionAffector\n  position: 10 0\n  acceleration: 100\n", {0, 0}, {50, 0}},
        // Below the point on the screen: pulled up, a positive y velocity.
        {"up the screen", "AttractionAffector\n  acceleration: 100\n", {0, 10}, {0, 50}},
        {"pushed away", "AttractionAffector\n  acceleration: 100\n  repelish: true\n", {0, 10}, {0, -50}},
        {"on the point", "AttractionAffector\n  position: 3 4\n", {3, 4}, {0, 0}},
        // 50 % a second over half a second takes a quarter off.
        {"slowed down", "AttractionAffector\n  position: 10 0\n  acceleration: 100\n  velocity-reduction-percent: 50\n", {0, 0},
            {37.5f, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto affector = loadedAffector<AttractionAffector>(row.document);
        const ParticlePtr particle = restingParticleAt(row.particle);
        affector->update(kStep);
        affector->update(kStep);
        affector->updateParticle(particle, 0.5f);
        EXPECT_FLOAT_EQ(particle->getVelocity().x, row.velocity.x);
        EXPECT_FLOAT_EQ(particle->getVelocity().y, row.velocity.y);
    }
}

TEST(AttractionAffector, DoesNothingBeforeItIsActive)
{
    const auto affector = loadedAffector<AttractionAffector>("AttractionAffector\n  position: 10 0\n");
    const ParticlePtr particle = restingParticleAt({0, 0});
    // Without an update() before it, this call must leave the particle alone, although it lies 10
    // away from the point.
    affector->updateParticle(particle, 0.5f);
    EXPECT_EQ(particle->getVelocity(), PointF(0, 0));
}

}
