/*
 * Checks that the hash of a Matrix3 follows its cells through construction, setCells, setCell and
 * multiply, and that products come out in memory order. The expected hashes come from a separate
 * byte-by-byte version of the rule, so a change to the rule has to be made in both places.
 */
#include <framework/graphics/gl/matrix.h>

#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

// The hash rule written out plainly, byte by byte over the cells' memory.
uint64_t referenceHash(const Matrix3::Cells& cells)
{
    uint64_t seed = 0;
    for (float cell : cells) {
        uint32_t bits = 0;
        // NaN is the one value unequal to itself, so it keeps zero bits, as do 0.0 and -0.0, and
        // all three hash alike.
        if (cell != 0.0f && cell == cell)
            std::memcpy(&bits, &cell, sizeof bits);
        uint64_t h = 0xcbf29ce484222325ull;
        for (int i = 0; i < 4; ++i) {
            // Shifting takes the low byte first whatever the byte order of the machine.
            h ^= static_cast<uint8_t>(bits >> (8 * i));
            h *= 0x100000001b3ull;
        }
        seed ^= h + 0x9e3779b9ull + (seed << 6) + (seed >> 2);
    }
    return seed;
}

} // namespace

TEST(Matrix3, IdentityHash)
{
    // Worked out while compiling, by the same rule as at run time.
    constexpr uint64_t identityHash = Matrix3::kIdentity.hash();
    EXPECT_EQ(identityHash, referenceHash(Matrix3::kIdentity.cells()));
    EXPECT_EQ(Matrix3().hash(), Matrix3::kIdentity.hash());
    EXPECT_EQ(Matrix3::kIdentity.cells(), (Matrix3::Cells{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(Matrix3, HashFollowsTheCellsAndTreatsZerosAndNaNAlike)
{
    const Matrix3::Cells ortho{2.0f / 800, 0, 0, 0, -2.0f / 600, 0, -1, 1, 1};
    Matrix3 matrix(ortho);
    EXPECT_EQ(matrix.hash(), referenceHash(ortho));
    EXPECT_NE(matrix, Matrix3::kIdentity);

    matrix.setCells(Matrix3::kIdentity.cells());
    EXPECT_EQ(matrix, Matrix3::kIdentity);

    matrix.setCell(1, -0.0f);
    EXPECT_EQ(matrix.hash(), Matrix3::kIdentity.hash());
    matrix.setCell(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(matrix.hash(), Matrix3::kIdentity.hash());
    // Cell 1 still holds NaN, so the new hash comes from cell 6 alone.
    matrix.setCell(6, 5.0f);
    EXPECT_NE(matrix.hash(), Matrix3::kIdentity.hash());
}

TEST(Matrix3, MultiplyIsTheRowByColumnProductInMemoryOrder)
{
    const Matrix3 a(Matrix3::Cells{1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Matrix3 b(Matrix3::Cells{9, 8, 7, 6, 5, 4, 3, 2, 1});
    const Matrix3 product = a.multiply(b);
    // The first cell is row 1 2 3 times column 9 6 3: 9 + 12 + 9 = 30.
    EXPECT_EQ(product.cells(), (Matrix3::Cells{30, 24, 18, 84, 69, 54, 138, 114, 90}));
    EXPECT_EQ(product.hash(), referenceHash(product.cells()));
    EXPECT_EQ(a.multiply(Matrix3::kIdentity).cells(), a.cells());
}
