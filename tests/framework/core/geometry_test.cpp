/*
 * Checks the point, size and rectangle types, above all the rule behind the rectangle results: a
 * Rect has inclusive corners, so right is left + width - 1 and width is right - left + 1. A
 * default rectangle therefore runs from 0,0 to -1,-1 and has size 0. The four-number constructor
 * and the text form both use left, top, width and height, and toText and fromText carry values
 * through streams for the text cases.
 */
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

template<typename T>
std::string toText(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Reads a value and requires the whole text to be used.
template<typename T>
bool fromText(const std::string& text, T& value)
{
    std::istringstream in(text);
    in >> value;
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

TEST(Geometry, defaultsAreInvalid)
{
    EXPECT_EQ(Size(), Size(-1, -1));
    EXPECT_FALSE(Size().isValid());
    EXPECT_TRUE(Size(0, 0).isValid());
    EXPECT_TRUE(Size(0, 5).isEmpty());

    const Rect rect;
    EXPECT_EQ(rect, Rect(Point(0, 0), Point(-1, -1)));
    EXPECT_TRUE(rect.isNull());
    EXPECT_TRUE(rect.isEmpty());
    EXPECT_FALSE(rect.isValid());
    EXPECT_EQ(rect.size(), Size(0, 0));
    EXPECT_EQ(RectF().width(), 0.0f);
}

TEST(Geometry, rectCornersAreInclusive)
{
    // Right is 10 + 30 - 1 = 39. The centre halves the corner sums in integers: (10 + 39) / 2
    // gives 24 and (20 + 59) / 2 gives 39.
    const Rect rect(10, 20, 30, 40);
    EXPECT_EQ(rect.bottomRight(), Point(39, 59));
    EXPECT_EQ(rect.width(), 30);
    EXPECT_EQ(rect.height(), 40);
    EXPECT_EQ(rect.center(), Point(24, 39));
    EXPECT_EQ(Rect(Point(10, 20), Size(30, 40)), rect);
    EXPECT_TRUE(Rect(5, 5, 1, 1).isValid());
}

TEST(Geometry, rectContains)
{
    const Rect rect(0, 0, 10, 10);
    struct Case
    {
        Point point;
        bool contains;
        // The stricter test, asked for by the second argument: cells on the border do not count.
        bool insideOnly;
    };
    for (const Case& row : {Case{{0, 0}, true, false}, Case{{9, 9}, true, false}, Case{{10, 5}, false, false}, Case{{5, 5}, true, true},
             Case{{-1, 5}, false, false}}) {
        SCOPED_TRACE(toText(row.point));
        EXPECT_EQ(rect.contains(row.point), row.contains);
        EXPECT_EQ(rect.contains(row.point, true), row.insideOnly);
    }
    // From 2, a width of 8 ends at 9, the last cell inside; a width of 9 ends at 10.
    EXPECT_TRUE(rect.contains(Rect(2, 2, 8, 8)));
    EXPECT_FALSE(rect.contains(Rect(2, 2, 9, 8)));
    EXPECT_FALSE(rect.contains(Rect()));
    EXPECT_FALSE(Rect().contains(Point(0, 0)));
}

TEST(Geometry, rectIntersectionAndUnion)
{
    const Rect a(0, 0, 10, 10);
    const Rect b(5, 5, 10, 10);
    EXPECT_TRUE(a.intersects(b));
    // The shared cells run from 5 to 9, hence 5 wide.
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_EQ(a.united(b), Rect(0, 0, 15, 15));

    const Rect apart(20, 20, 5, 5);
    EXPECT_FALSE(a.intersects(apart));
    EXPECT_EQ(a.intersection(apart), Rect());
    EXPECT_TRUE(a.intersects(Rect(9, 9, 1, 1))); // sharing one corner cell

    // An invalid rectangle adds nothing to a union.
    EXPECT_EQ(a.united(Rect()), a);
    EXPECT_EQ(Rect().united(a), a);
}

TEST(Geometry, rectMovesKeepTheSize)
{
    Rect rect(10, 10, 20, 10);
    // The centre is at 19,14, so the move shifts by -19,-14 and the corner 10,10 lands on -9,-4.
    rect.moveCenter(Point(0, 0));
    EXPECT_EQ(rect.size(), Size(20, 10));
    EXPECT_EQ(rect.topLeft(), Point(-9, -4));
    rect.moveBottomRight(Point(99, 99));
    EXPECT_EQ(rect, Rect(80, 90, 20, 10));
    EXPECT_EQ(rect.translated(1, -1), Rect(81, 89, 20, 10));
    EXPECT_EQ(rect.resized(5, 6), Rect(80, 90, 5, 6));
    EXPECT_EQ(rect.expanded(1), Rect(79, 89, 22, 12));
    // The order is top, right, bottom, left: left goes from 80 to 76, and the width becomes 20 + 4
    // + 2 = 26.
    EXPECT_EQ(rect.expanded(1, 2, 3, 4), Rect(76, 89, 26, 14));
}

// Bind shifts a rectangle without resizing it: 90..109 passes the last cell 99 by ten, so its left
// becomes 80. If it does not fit, the left and top edges win over the right and bottom.
TEST(Geometry, bindMovesARectInsideItsBound)
{
    const Rect bound(0, 0, 100, 100);
    struct Case
    {
        const char* name;
        Rect rect;
        Rect expected;
    };
    const Case cases[] = {
        {"inside stays", Rect(10, 10, 20, 20), Rect(10, 10, 20, 20)},
        {"past the right and bottom", Rect(90, 95, 20, 20), Rect(80, 80, 20, 20)},
        {"past the left and top", Rect(-5, -7, 20, 20), Rect(0, 0, 20, 20)},
        {"larger than the bound aligns left and top", Rect(50, 50, 150, 150), Rect(0, 0, 150, 150)},
        {"a null rect stays", Rect(), Rect()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Rect rect = row.rect;
        rect.bind(bound);
        EXPECT_EQ(rect, row.expected);
    }
    Rect rect(150, 150, 10, 10);
    // An invalid bound offers no place to move to, so the rectangle stays put.
    rect.bind(Rect());
    EXPECT_EQ(rect, Rect(150, 150, 10, 10));
}

TEST(Geometry, pointAndSizeArithmetic)
{
    EXPECT_EQ(Point(1, 2) + Point(3, 4), Point(4, 6));
    EXPECT_EQ(Point(1, 2) * 3, Point(3, 6));
    EXPECT_EQ(-Point(1, 2), Point(-1, -2));
    EXPECT_EQ(Point(3, -4).manhattanLength(), 7);
    EXPECT_FLOAT_EQ(Point(3, 4).length(), 5.0f);
    EXPECT_EQ(PointF(Point(1, 2)), PointF(1.0f, 2.0f));
    EXPECT_EQ(Size(10, 20) * 2, Size(20, 40));
    // Both work per component: expandedTo takes the larger of the two, boundedTo the smaller.
    EXPECT_EQ(Size(10, 20).expandedTo(Size(15, 5)), Size(15, 20));
    EXPECT_EQ(Size(10, 20).boundedTo(Size(15, 5)), Size(10, 5));
}

TEST(Geometry, textForms)
{
    EXPECT_EQ(toText(Point(-3, 4)), "-3 4");
    EXPECT_EQ(toText(Size(10, 20)), "10 20");
    EXPECT_EQ(toText(Rect(Point(10, 20), Point(39, 59))), "10 20 30 40");

    Point point;
    EXPECT_TRUE(fromText("-3 4", point));
    EXPECT_EQ(point, Point(-3, 4));
    Size size;
    EXPECT_TRUE(fromText("10 20", size));
    EXPECT_EQ(size, Size(10, 20));
    Rect rect;
    EXPECT_TRUE(fromText("10 20 30 40", rect));
    EXPECT_EQ(rect.bottomRight(), Point(39, 59));

    // A failed read leaves the value alone.
    Size untouched(1, 2);
    EXPECT_FALSE(fromText("10", untouched));
    // The 10 is read before the x fails, so the target may be written only once both numbers are
    // in.
    EXPECT_FALSE(fromText("10 x", untouched));
    EXPECT_EQ(untouched, Size(1, 2));
}

// Found by fuzzing: a text's extent near the 32-bit limit overflowed the far
// corner, undefined behaviour that the sanitizer build turns fatal. Extents
// wrap as two's complement, the same way the script table form does.
TEST(Geometry, rectTextsNearTheIntegerLimitWrap)
{
    Rect rect;
    ASSERT_TRUE(fromText("2 3 2147483647 2147483647", rect));
    // 2 + 2147483647 - 1 is 2147483648, one past the maximum, and wraps to -2147483648. Computing
    // the width wraps back, so the size and the text survive.
    EXPECT_EQ(rect.bottomRight(), Point(-2147483648, -2147483647));
    EXPECT_EQ(rect.size(), Size(2147483647, 2147483647));
    EXPECT_EQ(toText(rect), "2 3 2147483647 2147483647");

    ASSERT_TRUE(fromText("-2147483648 -2147483648 0 0", rect));
    EXPECT_TRUE(rect.isNull());
    // 2147483647 - 2147483648 - 1 puts the right edge at -2; the width computed from it wraps to
    // -2147483648 again.
    ASSERT_TRUE(fromText("2147483647 0 -2147483648 1", rect));
    EXPECT_EQ(rect.width(), -2147483648);
    rect.setWidth(2);
    EXPECT_EQ(rect.right(), -2147483648);
}

}
