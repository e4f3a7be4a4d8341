/*
 * Checks the feature flags of a session: all start off, each can be switched without touching its
 * neighbour, and a number past the last one throws instead of changing anything. Most tests use a
 * Game of their own, so the process's session is only read.
 */
#include <client/game/game.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Turns any number into a feature, including those past the last that the refusal test needs.
Zmb::GameFeature feature(int number)
{
    return static_cast<Zmb::GameFeature>(number);
}

TEST(GameFeatures, AllOffAtStart)
{
    const Game game;
    for (int number = 0; number < Zmb::LastGameFeature; ++number) {
        EXPECT_FALSE(game.getFeature(feature(number))) << number;
        EXPECT_FALSE(g_game.getFeature(feature(number))) << number;
    }
}

TEST(GameFeatures, EachFeatureIsItsOwnBit)
{
    Game game;
    // 63, 64, 127 and 128 lie on both sides of 64-bit word edges; 0 and 144 are the two ends.
    for (const int number : {0, 12, 44, 63, 64, 118, 127, 128, 138, 144}) {
        SCOPED_TRACE(number);
        game.enableFeature(feature(number));
        EXPECT_TRUE(game.getFeature(feature(number)));
        EXPECT_FALSE(game.getFeature(feature(number == 0 ? 1 : number - 1)));
        game.setFeature(feature(number), false);
        EXPECT_FALSE(game.getFeature(feature(number)));
        game.setFeature(feature(number), true);
        game.disableFeature(feature(number));
        EXPECT_FALSE(game.getFeature(feature(number)));
    }
}

TEST(GameFeatures, NumbersPastTheLastAreRefused)
{
    Game game;
    for (const int number : {145, 200, 255}) {
        SCOPED_TRACE(number);
        EXPECT_THROW(game.enableFeature(feature(number)), std::out_of_range);
        EXPECT_THROW(game.setFeature(feature(number), true), std::out_of_range);
        try {
            (void)game.getFeature(feature(number));
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid bitset position");
        }
    }
    // The refused writes must not have landed on another feature.
    for (int number = 0; number < Zmb::LastGameFeature; ++number)
        EXPECT_FALSE(game.getFeature(feature(number))) << number;
}

} // namespace
