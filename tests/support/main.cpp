#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // No test reaches a sound card, nor do the programs the tests start:
    // OpenAL Soft mixes into nothing unless a test's entry chose a backend.
    setenv("ALSOFT_DRIVERS", "null", 0);
    testing::InitGoogleTest(&argc, argv);
    // The process runs worker threads from start-up on; a forked death test
    // child must re-run the program instead of inheriting them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
