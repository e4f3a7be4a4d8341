/*
 * Checks that setCastTypes writes both types into a cast error, the source first and the target
 * second.
 */
#include <framework/lua/casttypes.h>

#include <gtest/gtest.h>

namespace {

TEST(CastTypes, NameBothTypesInFull)
{
    stdext::cast_exception error;
    stdext::setCastTypes<std::string, int>(error);
    EXPECT_STREQ(error.what(),
        "failed to cast value of type 'class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >' to type "
        "'int'");
    // Reusing the error shows that a second call replaces the earlier message.
    stdext::setCastTypes<double, uint16_t>(error);
    EXPECT_STREQ(error.what(), "failed to cast value of type 'double' to type 'unsigned short'");
}

}
