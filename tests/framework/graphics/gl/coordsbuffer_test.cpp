/*
 * Checks the vertex and texture coordinates a CoordsBuffer collects, on plain float arrays and
 * without a GL context. Expected values are built with quad and concat, which spell out the fixed
 * vertex order, so most tests compare whole arrays. The border test instead expands the quads into
 * pixels, because there the covered area matters and not how it is cut into quads.
 */
#include <framework/graphics/gl/coordsbuffer.h>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using Floats = std::vector<float>;

// The six vertices of a quad in the painter's triangle order.
Floats quad(float left, float top, float right, float bottom)
{
    // The first triangle is top left, top right, bottom left; the second is bottom left, top
    // right, bottom right. That makes 12 floats a quad, an offset coveredPixels relies on.
    return {left, top, right, top, left, bottom, left, bottom, right, top, right, bottom};
}

Floats concat(std::initializer_list<Floats> parts)
{
    Floats all;
    for (const Floats& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The pixels each quad of the buffer covers, with how often each is covered.
std::vector<std::pair<int, int>> coveredPixels(const CoordsBuffer& coords)
{
    std::vector<std::pair<int, int>> pixels;
    const Floats& v = coords.getVertices();
    // In each group of 12 floats, 0 and 1 are the left and top, 2 is the right edge from the
    // second vertex and 5 the bottom from the third. Right and bottom are exclusive. A pixel
    // covered by two quads is listed twice, which lets the caller detect overlaps.
    for (size_t start = 0; start + 12 <= v.size(); start += 12) {
        for (int y = static_cast<int>(v[start + 1]); y < static_cast<int>(v[start + 5]); ++y) {
            for (int x = static_cast<int>(v[start + 0]); x < static_cast<int>(v[start + 2]); ++x)
                pixels.emplace_back(x, y);
        }
    }
    return pixels;
}

TEST(CoordsBuffer, aRectIsTwoTrianglesInTheFixedOrder)
{
    CoordsBuffer coords;
    coords.addRect(Rect(10, 20, 5, 3), Rect(0, 0, 5, 3));
    // Right and bottom are position plus size, 10 + 5 and 20 + 3. Texture coordinates stay in
    // pixels and are not scaled to 0..1.
    EXPECT_EQ(coords.getVertices(), quad(10, 20, 15, 23));
    EXPECT_EQ(coords.getTextureCoords(), quad(0, 0, 5, 3));
    EXPECT_EQ(coords.getVertexCount(), 6);
    EXPECT_TRUE(coords.isTextured());
}

TEST(CoordsBuffer, anInvalidSourceAddsVerticesOnly)
{
    CoordsBuffer coords;
    coords.addRect(Rect(0, 0, 4, 4), Rect());
    // Texture coordinates are left out altogether, not filled with zeros, and isTextured depends
    // on that.
    EXPECT_EQ(coords.getVertexCount(), 6);
    EXPECT_FALSE(coords.isTextured());
}

TEST(CoordsBuffer, repeatedRectsTileTheSourceAndCutTheLastTiles)
{
    struct Case
    {
        const char* name;
        Rect dest;
        Rect src;
        Floats vertices;
        Floats textureCoords;
    };
    const Case cases[] = {
        {"a 10x10 source over 25x10 gives three tiles, the last 5 wide", Rect(0, 0, 25, 10), Rect(0, 0, 10, 10),
            concat({quad(0, 0, 10, 10), quad(10, 0, 20, 10), quad(20, 0, 25, 10)}),
            concat({quad(0, 0, 10, 10), quad(0, 0, 10, 10), quad(0, 0, 5, 10)})},
        {"rows are cut at the bottom and tiles start at the source's corner", Rect(100, 50, 4, 6), Rect(8, 16, 4, 4),
            concat({quad(100, 50, 104, 54), quad(100, 54, 104, 56)}), concat({quad(8, 16, 12, 20), quad(8, 16, 12, 18)})},
        {"an invalid destination adds nothing", Rect(), Rect(0, 0, 4, 4), {}, {}},
        {"an invalid source adds nothing", Rect(0, 0, 4, 4), Rect(), {}, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CoordsBuffer coords;
        // A tile that does not fit is cut in the source as well as in the destination, so the
        // image is never squeezed. In the first row the last tile has 25 - 20 = 5 pixels left and
        // takes only the first 5 columns of the source.
        coords.addRepeatedRects(row.dest, row.src);
        EXPECT_EQ(coords.getVertices(), row.vertices);
        EXPECT_EQ(coords.getTextureCoords(), row.textureCoords);
    }
}

TEST(CoordsBuffer, aBoundingRectCoversTheBorderOnceAndLeavesTheInside)
{
    CoordsBuffer coords;
    coords.addBoundingRect(Rect(0, 0, 10, 10), 2);
    EXPECT_FALSE(coords.isTextured());

    const auto pixels = coveredPixels(coords);
    const std::set<std::pair<int, int>> distinct(pixels.begin(), pixels.end());
    // A 10 x 10 rectangle less its 6 x 6 inside leaves 64 pixels. An equal count of distinct
    // pixels proves that the sides do not overlap at the corners, where a translucent border would
    // otherwise be blended twice.
    EXPECT_EQ(pixels.size(), 64u);
    EXPECT_EQ(distinct.size(), 64u);
    for (const auto& [x, y] : distinct)
        EXPECT_TRUE(x < 2 || x > 7 || y < 2 || y > 7) << x << ", " << y;
}

TEST(CoordsBuffer, anUpsideDownRectSwapsTopAndBottom)
{
    CoordsBuffer coords;
    coords.addUpsideDownRect(Rect(0, 0, 8, 4), Rect(0, 0, 8, 4));
    // Only the vertices are swapped, with 4 as the top and 0 as the bottom. The texture
    // coordinates keep their order, and that is what turns the image over.
    EXPECT_EQ(coords.getVertices(), quad(0, 4, 8, 0));
    EXPECT_EQ(coords.getTextureCoords(), quad(0, 0, 8, 4));
}

TEST(CoordsBuffer, triangleAppendAndClear)
{
    CoordsBuffer coords;
    coords.addTriangle(Point(1, 2), Point(3, 4), Point(5, 6));
    EXPECT_EQ(coords.getVertices(), (Floats{1, 2, 3, 4, 5, 6}));

    const Floats before = coords.getVertices();
    coords.append(CoordsBuffer());
    EXPECT_EQ(coords.getVertices(), before);

    CoordsBuffer textured;
    textured.addRect(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1));
    CoordsBuffer both;
    both.append(textured);
    both.append(textured);
    EXPECT_EQ(both.getVertexCount(), 12);
    // Both arrays hold two floats a vertex and must grow together on append, or later quads would
    // take the wrong part of the texture.
    EXPECT_EQ(both.getTextureCoords().size(), both.getVertices().size());

    const size_t capacity = both.getVertices().capacity();
    both.clear();
    EXPECT_EQ(both.getVertexCount(), 0);
    EXPECT_FALSE(both.isTextured());
    // clear drops the contents but keeps the memory, so a buffer refilled every frame need not
    // allocate again.
    EXPECT_EQ(both.getVertices().capacity(), capacity);
}

} // namespace
