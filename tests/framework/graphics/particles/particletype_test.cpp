/*
 * Checks how a particle type takes its values from a document node: defaults, bounds, composition
 * modes, colours with their stops, and failures. Most cases turn a text into a node with
 * firstNodeOf, load it into a fresh type and read the getters. Malformed numbers, sizes and
 * colours must leave load as exceptions, while an unknown composition word or a missing texture
 * file must not. Textures need more: a recorder that knows the image files and a main thread
 * dispatcher that is polled before the preparations are counted.
 */
#include "particledocument.h"

#include <framework/core/exception.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/particles/particletype.h>
#include <framework/resources/zbmlexception.h>

#include <support/particlegraphicsrecorder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

namespace {

using particletest::firstNodeOf;
using testing::HasSubstr;

// Pi divided by 180. The document gives angles in degrees and the getters give radians, so 90 in
// the text is expected as about 1.5708.
constexpr float kDegree = 0.017453294f;

// Lets exceptions from load pass to the caller, so the tests of failing documents call load
// themselves.
ParticleType loaded(std::string_view text)
{
    ParticleType type;
    type.load(firstNodeOf(text));
    return type;
}

// Uses the float comparison, which allows a few units in the last place, because angle bounds come
// out of a multiplication. A failure is reported at these lines, not at the caller's.
void expectBounds(const ParticleBounds& bounds, float min, float max)
{
    EXPECT_FLOAT_EQ(bounds.min, min);
    EXPECT_FLOAT_EQ(bounds.max, max);
}

TEST(ParticleType, DefaultsOfAnEmptyNode)
{
    // The unknown key shows that load passes over what it does not know without throwing.
    const ParticleType type = loaded("Particle\n  unknown-key: 5\n");
    EXPECT_EQ(type.getName(), "");
    // Half-transparent white, reached at the start of the life.
    ASSERT_EQ(type.getColors().size(), 1u);
    EXPECT_EQ(type.getColors()[0].rgba(), 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(type.getColors()[0].aF(), 0.5019608f);
    EXPECT_EQ(type.getColorStops(), std::vector<float>{0.0f});
    EXPECT_FALSE(type.getTexture());
    EXPECT_EQ(type.getCompositionMode(), CompositionMode::Normal);
    EXPECT_EQ(type.getStartSize(), Size(32, 32));
    EXPECT_EQ(type.getFinalSize(), Size(32, 32));
    expectBounds(type.getSizeMultiplier(), 1, 1);
    expectBounds(type.getSpawnRadius(), 0, 3);
    // Two pi, a full turn, so the default does not restrict the direction.
    expectBounds(type.getSpawnAngle(), 0, 6.2831855f);
    expectBounds(type.getSpeed(), 32, 64);
    expectBounds(type.getVelocityAngle(), 0, 6.2831855f);
    expectBounds(type.getAcceleration(), 32, 64);
    expectBounds(type.getAccelerationAngle(), 0, 6.2831855f);
    expectBounds(type.getDuration(), 0, 10);
    EXPECT_FLOAT_EQ(type.getIgnorePhysicsAfter(), -1);
}

// A key without prefix sets both bounds and a later min- or max- key replaces one of them:
// duration 2 followed by min-duration 1 gives 1 to 2. The order of the lines in the text is
// therefore part of the test.
TEST(ParticleType, ReadsEveryKeyAndLetsLaterKeysWin)
{
    const ParticleType type = loaded(R"(Particle
  name: spark
  position-radius: 4
  max-position-radius: 6
  position-angle: 90
  min-velocity: 10
  max-velocity: 20
  velocity-angle: 45
  acceleration: 5
  min-acceleration-angle: 180
  max-acceleration-angle: 360
  duration: 2
  min-duration: 1
  ignore-physics-after: 0.5
  size: 8 8
  final-size: 16 4
  random-size-multiplier: 0.5 1.5
)");
    EXPECT_EQ(type.getName(), "spark");
    expectBounds(type.getSpawnRadius(), 4, 6);
    expectBounds(type.getSpawnAngle(), 90 * kDegree, 90 * kDegree);
    expectBounds(type.getSpeed(), 10, 20);
    expectBounds(type.getVelocityAngle(), 45 * kDegree, 45 * kDegree);
    expectBounds(type.getAcceleration(), 5, 5);
    expectBounds(type.getAccelerationAngle(), 180 * kDegree, 360 * kDegree);
    expectBounds(type.getDuration(), 1, 2);
    EXPECT_FLOAT_EQ(type.getIgnorePhysicsAfter(), 0.5f);
    EXPECT_EQ(type.getStartSize(), Size(8, 8));
    // Differs from the start size in both directions, so a mix-up of the two would show.
    EXPECT_EQ(type.getFinalSize(), Size(16, 4));
    expectBounds(type.getSizeMultiplier(), 0.5f, 1.5f);
}

// The last word differs from the third only in its capital letter, so the match is case-sensitive,
// and a miss is no error.
TEST(ParticleType, CompositionModesByName)
{
    EXPECT_EQ(loaded("Particle\n  composition-mode: normal\n").getCompositionMode(), CompositionMode::Normal);
    EXPECT_EQ(loaded("Particle\n  composition-mode: multiply\n").getCompositionMode(), CompositionMode::Multiply);
    EXPECT_EQ(loaded("Particle\n  composition-mode: addition\n").getCompositionMode(), CompositionMode::Add);
    // An unknown word leaves the mode as it was.
    EXPECT_EQ(loaded("Particle\n  composition-mode: Addition\n").getCompositionMode(), CompositionMode::Normal);
}

TEST(ParticleType, ColoursPairWithTheirStops)
{
    // The two blanks after red check that empty pieces are dropped when the list is split;
    // otherwise there would be four colours for three stops.
    const ParticleType type = loaded("Particle\n  colors: red  #00ff0080 blue\n  colors-stops: 0 0.5 1\n");
    ASSERT_EQ(type.getColors().size(), 3u);
    EXPECT_EQ(type.getColors()[0].rgba(), 0xFF0000FFu);
    // The text writes alpha last, but rgba() holds it in the high byte and red in the low one, so
    // #00ff0080 becomes 0x8000FF00.
    EXPECT_EQ(type.getColors()[1].rgba(), 0x8000FF00u);
    EXPECT_EQ(type.getColors()[2].rgba(), 0xFFFF0000u);
    EXPECT_EQ(type.getColorStops(), (std::vector<float>{0.0f, 0.5f, 1.0f}));

    // One colour alone gets the stop 0.
    EXPECT_EQ(loaded("Particle\n  colors: white\n").getColorStops(), std::vector<float>{0.0f});
}

TEST(ParticleType, BadValuesFailTheLoad)
{
    struct Case
    {
        const char* name;
        const char* document;
        // A fragment the message must contain, so the wording around it may change freely.
        const char* error;
    };
    const Case cases[] = {
        {"three colours, two stops", "Particle\n  colors: red green blue\n  colors-stops: 0 1\n",
            "particle colors must be equal to colorstops-1"},
        {"stops without colours", "Particle\n  colors-stops: 0 1\n", "particle colors must be equal to colorstops-1"},
        // Split at blanks, the rgb( form falls apart.
        {"a colour with blanks", "Particle\n  colors: \"rgb(1, 2, 3)\"\n  colors-stops: 0\n", "rgb(1,"},
        {"a stop that is no number", "Particle\n  colors: red green\n  colors-stops: 0 half\n", "half"},
        {"a size of one number", "Particle\n  size: 8\n", "failed to cast node value '8'"},
        {"a float that is no number", "Particle\n  velocity: fast\n", "failed to cast node value 'fast'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ParticleType type;
        try {
            type.load(firstNodeOf(row.document));
            // Reached only when load returned normally. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << "loaded";
        } catch (const stdext::exception& error) {
            EXPECT_THAT(error.what(), HasSubstr(row.error));
        }
    }
}

// The exception type depends on where the wrong text stands: a piece of a list throws a
// cast_exception, a single value a ZBMLException. The test above catches both kinds as
// stdext::exception.
TEST(ParticleType, ColourAndStopPiecesThrowCastExceptions)
{
    ParticleType type;
    EXPECT_THROW(type.load(firstNodeOf("Particle\n  colors: notacolour\n")), stdext::cast_exception);
    EXPECT_THROW(type.load(firstNodeOf("Particle\n  colors-stops: 0 x\n")), stdext::cast_exception);
    EXPECT_THROW(type.load(firstNodeOf("Particle\n  duration: x\n")), ZBMLException);
}

TEST(ParticleType, TexturesArePreparedOnTheMainThread)
{
    static std::once_flag dispatcherReady;
    // The dispatcher is global and outlives the test, so the static flag keeps a repeated run from
    // initialising it again.
    std::call_once(dispatcherReady, [] { g_mainThreadDispatcher.init(); });
    // Declared before the types, so it is destroyed after them and their textures.
    ParticleGraphicsRecorder graphics;
    graphics.addTexture("/images/spark.png", Size(8, 8));
    graphics.addTexture("/images/flame.png", Size(16, 16), ParticleGraphicsRecorder::TextureKind::Animated);

    const ParticleType still = loaded("Particle\n  texture: /images/spark.png\n");
    const ParticleType animated = loaded("Particle\n  texture: /images/flame.png\n");
    EXPECT_EQ(graphics.fileOf(still.getTexture()), "/images/spark.png");
    EXPECT_FALSE(still.getAnimatedTexture());
    EXPECT_EQ(graphics.fileOf(animated.getTexture()), "/images/flame.png");
    EXPECT_TRUE(animated.getAnimatedTexture());

    // Runs the work that loading queued for the main thread; the preparations are counted only
    // after it.
    g_mainThreadDispatcher.poll();
    EXPECT_EQ(graphics.preparationsOf("/images/spark.png"), 1);
    EXPECT_EQ(graphics.preparationsOf("/images/flame.png"), 1);

    // A file that gives no texture leaves the type without one.
    EXPECT_FALSE(loaded("Particle\n  texture: /images/missing.png\n").getTexture());
    // Runs anything the last load may have queued while the recorder still exists, as the global
    // queue would carry it past the end of this test.
    g_mainThreadDispatcher.poll();
}

}
