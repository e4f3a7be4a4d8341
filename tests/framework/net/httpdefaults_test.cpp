/*
 * Pins the default user agent, text and length, so an accidental change fails here.
 */
#include <framework/net/httpdefaults.h>

#include <gtest/gtest.h>

TEST(HttpDefaults, UserAgent)
{
    EXPECT_EQ(HttpDefaults::kUserAgent,
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36");
    EXPECT_EQ(HttpDefaults::kUserAgent.size(), 111u);
}
