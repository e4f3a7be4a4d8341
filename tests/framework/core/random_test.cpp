/*
 * Checks the bounds of random ranges, the exact float formula and the one engine per thread. The
 * tests draw from the calling thread's engine, so each draw advances what the next one sees.
 */
#include <framework/core/random.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

TEST(RandomRange, intBoundsInEitherOrderAreBothReached)
{
    std::set<int> seen;
    // With 2000 draws, missing one of five values is practically impossible.
    for (int i = 0; i < 2000; ++i) {
        const int value = stdext::randomRange(5, 1);
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 5);
        seen.insert(value);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(stdext::randomRange(7, 7), 7);
}

TEST(RandomRange, floatStaysInItsHalfOpenRange)
{
    for (int i = 0; i < 2000; ++i) {
        const float value = stdext::randomRange(2.5f, -1.5f);
        ASSERT_GE(value, -1.5f);
        ASSERT_LT(value, 2.5f);
    }
    EXPECT_EQ(stdext::randomRange(3.25f, 3.25f), 3.25f);
}

TEST(RandomRange, floatIsTheTopTwentyFourBitsOfOneDrawScaled)
{
    // The copy runs ahead without advancing the thread's own engine, so both yield the same next
    // draw.
    std::mt19937 copy = stdext::randomEngine();
    const uint32_t draw = copy();
    // A draw of 0x80000000 becomes 2^23 after the shift, then 4 after scaling, and 6 with the
    // lower bound added.
    const float expected = static_cast<float>(draw >> 8) * (10.0f - 2.0f) * 0x1p-24f + 2.0f;
    EXPECT_EQ(stdext::randomRange(10.0f, 2.0f), expected);
}

TEST(RandomEngine, isOwnedByEachThread)
{
    std::mt19937* mainEngine = &stdext::randomEngine();
    std::mt19937* otherEngine = nullptr;
    uint32_t otherFirst = 0;
    std::thread([&] {
        otherEngine = &stdext::randomEngine();
        // Copied inside the thread, while its engine still exists.
        otherFirst = std::mt19937(*otherEngine)();
    }).join();
    EXPECT_NE(mainEngine, otherEngine);
    EXPECT_EQ(mainEngine, &stdext::randomEngine());
    // Seeded from the random device: not the default-seeded sequence.
    EXPECT_NE(otherFirst, std::mt19937()());
}

}
