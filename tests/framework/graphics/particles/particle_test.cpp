#include <framework/graphics/particles/particle.h>

#include <support/particlegraphicsrecorder.h>

#include <gtest/gtest.h>

namespace {

// Steps of a quarter second keep every position, size and colour below exact.
constexpr float kQuarter = 0.25f;

ParticlePtr makeParticle(const PointF& velocity, const PointF& acceleration, float duration, float ignorePhysicsAfter,
    std::vector<Color> colors = {Color(255, 255, 255, 128)}, std::vector<float> stops = {0.0f}, TexturePtr texture = nullptr,
    AnimatedTexturePtr animatedTexture = nullptr)
{
    return std::make_shared<Particle>(PointF(0, 0), Size(10, 10), Size(30, 2), velocity, acceleration, duration, ignorePhysicsAfter,
        std::move(colors), std::move(stops), CompositionMode::Multiply, std::move(texture), std::move(animatedTexture));
}

// Worked out by hand for a particle that starts at (0, 0) with the velocity
// (4, 10) (y up), the acceleration (0, -16), a size going from 10 x 10 to
// 30 x 2 over 2 seconds (10 and -4 pixels a second), physics for 0.75
// seconds, and the colours transparent black, magenta and green at the stops
// 0, 0.5 and 1.
TEST(Particle, StepsMoveResizeAndFade)
{
    struct Step
    {
        Rect rect;
        uint32_t color;
    };
    const Step steps[] = {
        // Moved to (1, -2.5): the rect is centred on (1, -2).
        {Rect(-4, -7, 10, 10), 0x00000000},
        // (2, -4), the size of 0.25 s: 12 x 9.
        {Rect(-4, -8, 12, 9), 0x3F3F003F},
        // (3, -4.5); halfway to magenta.
        {Rect(-4, -8, 15, 8), 0x7F7F007F},
        // Physics has stopped at 0.75 s; the size goes on (17.5 -> 17, 7).
        {Rect(-5, -7, 17, 7), 0xBFBF00BF},
        // The second stop passed: magenta is dropped, the colour stays.
        {Rect(-7, -7, 20, 6), 0xBFBF00BF},
        // From magenta to green.
        {Rect(-8, -6, 22, 5), 0xFFBF3FBF},
        {Rect(-9, -6, 25, 4), 0xFF7F7F7F},
        {Rect(-10, -5, 27, 3), 0xFF3FBF3F},
    };
    const ParticlePtr particle = makeParticle(
        {4, 10}, {0, -16}, 2.0f, 0.75f, {Color(0, 0, 0, 0), Color(255, 0, 255, 255), Color(0, 255, 0, 255)}, {0.0f, 0.5f, 1.0f});
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        particle->update(kQuarter);
        EXPECT_EQ(particle->getRect(), step.rect);
        EXPECT_EQ(particle->getColor().rgba(), step.color);
        EXPECT_FALSE(particle->hasFinished());
    }
    EXPECT_EQ(particle->getPosition(), PointF(3, -4.5f));

    // Its 2 seconds are up: the next step only marks it.
    particle->update(kQuarter);
    EXPECT_TRUE(particle->hasFinished());
    EXPECT_EQ(particle->getRect(), steps[7].rect);
    EXPECT_FLOAT_EQ(particle->getElapsedTime(), 2.0f);
}

TEST(Particle, SizeRatesAreWholePixelsPerSecond)
{
    // 4 pixels over 10 seconds: a rate of trunc(0.4) = 0.
    Particle particle(PointF(0, 0), Size(32, 32), Size(36, 36), PointF(0, 0), PointF(0, 0), 10.0f, -1.0f, {Color::white}, {0.0f},
        CompositionMode::Normal, nullptr, nullptr);
    for (int step = 0; step < 590; ++step) {
        particle.update(0.0166f);
        ASSERT_EQ(particle.getSize(), Size(32, 32)) << step;
    }
}

TEST(Particle, LifeEndsAtANonNegativeDuration)
{
    const ParticlePtr instant = makeParticle({0, 0}, {0, 0}, 0.0f, -1.0f);
    instant->update(kQuarter);
    EXPECT_TRUE(instant->hasFinished());
    // Never stepped: the rect stays empty.
    EXPECT_EQ(instant->getRect(), Rect(0, 0, 0, 0));

    const ParticlePtr forever = makeParticle({0, 0}, {0, 0}, -1.0f, -1.0f);
    for (int step = 0; step < 1000; ++step)
        forever->update(kQuarter);
    EXPECT_FALSE(forever->hasFinished());
}

TEST(Particle, OneColourHoldsForTheWholeLife)
{
    const ParticlePtr particle = makeParticle({0, 0}, {0, 0}, 1.0f, -1.0f);
    EXPECT_EQ(particle->getColor(), Color::white);
    for (int step = 0; step < 4; ++step) {
        particle->update(kQuarter);
        EXPECT_EQ(particle->getColor().rgba(), 0x80FFFFFFu);
    }
}

TEST(Particle, DrawsAFilledRectWithoutATexture)
{
    ParticleGraphicsRecorder graphics;
    const ParticlePtr particle = makeParticle({0, 0}, {0, 0}, 1.0f, -1.0f);
    particle->update(kQuarter);
    particle->draw();
    ASSERT_EQ(graphics.draws().size(), 1u);
    const ParticleGraphicsRecorder::Draw expected{Rect(-5, -5, 10, 10), Color(255, 255, 255, 128), "", Rect(), CompositionMode::Normal};
    EXPECT_EQ(graphics.draws()[0], expected);
}

TEST(Particle, DrawsItsTextureOrTheCurrentFrameInItsCompositionMode)
{
    ParticleGraphicsRecorder graphics;
    graphics.addTexture("/spark.png", Size(8, 6));
    graphics.addTexture("/flame.png", Size(16, 12), ParticleGraphicsRecorder::TextureKind::Animated);
    const TexturePtr spark = graphics.getTexture("/spark.png");
    const TexturePtr flame = graphics.getTexture("/flame.png");
    const ParticlePtr still = makeParticle({0, 0}, {0, 0}, 1.0f, -1.0f, {Color::white}, {0.0f}, spark);
    const ParticlePtr animated =
        makeParticle({0, 0}, {0, 0}, 1.0f, -1.0f, {Color::white}, {0.0f}, flame, graphics.asAnimatedTexture(flame));

    still->update(kQuarter);
    animated->update(kQuarter);
    animated->update(kQuarter);
    still->draw();
    animated->draw();

    // The animation moved on once a step.
    EXPECT_EQ(graphics.animationUpdatesOf("/flame.png"), 2);
    const std::vector<ParticleGraphicsRecorder::Draw> expected = {
        {Rect(-5, -5, 10, 10), Color::white, "/spark.png", Rect(0, 0, 8, 6), CompositionMode::Multiply},
        {Rect(-7, -4, 15, 8), Color::white, "/flame.png#2", Rect(0, 0, 16, 12), CompositionMode::Multiply},
    };
    EXPECT_EQ(graphics.draws(), expected);
}

TEST(Particle, DrawsNothingWithoutADrawTarget)
{
    const ParticlePtr particle = makeParticle({0, 0}, {0, 0}, 1.0f, -1.0f);
    particle->update(kQuarter);
    particle->draw();
}

}
