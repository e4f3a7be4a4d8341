/*
 * Checks the vertex list of a frame and the planning that turns its ranges into draws. The first
 * test drives a SpriteFrameLists through begin, setPipeline and allocVertices and reads its
 * vectors. The next two hand ready-made ranges straight to planSpriteDraws, so they need neither a
 * list nor a device. The last one compares the pixel positions that layoutTestGrid gives.
 */
#include <framework/graphics/vulkan/spriteframelists.h>

#include <gtest/gtest.h>

namespace {

SpriteDrawRange range(uint32_t first, uint32_t count, SpritePipeline pipeline = SpritePipeline::Normal)
{
    return {first, count, {{0, 0}, {100, 100}}, pipeline};
}

}

TEST(SpriteFrameLists, aPipelineChangeOpensARangeOnlyAfterVerticesWereAdded)
{
    SpriteFrameLists lists;
    EXPECT_EQ(lists.allocVertices(3), nullptr); // no range yet
    lists.begin({800, 600});
    EXPECT_TRUE(lists.fed);

    lists.setPipeline(SpritePipeline::Multiply); // empty range: changed in place
    ASSERT_EQ(lists.drawRanges.size(), 1u);
    EXPECT_EQ(lists.drawRanges[0].pipeline, SpritePipeline::Multiply);
    ASSERT_NE(lists.allocVertices(6), nullptr);
    lists.setPipeline(SpritePipeline::Multiply); // unchanged
    lists.setPipeline(SpritePipeline::Normal);
    ASSERT_EQ(lists.drawRanges.size(), 2u);
    // The new range starts where the first one's six vertices end and carries on with the
    // full-window scissor.
    EXPECT_EQ(lists.drawRanges[1].firstVertex, 6u);
    EXPECT_EQ(lists.drawRanges[1].scissor.extent.width, 800u);
    EXPECT_EQ(lists.allocVertices(0), nullptr);

    // The list never passes the vertex buffer.
    EXPECT_NE(lists.allocVertices(SpriteFrameLists::kMaxVertices - 6), nullptr);
    // The 6 vertices from before and kMaxVertices - 6 fill the list exactly, so even one more is
    // refused.
    EXPECT_EQ(lists.allocVertices(1), nullptr);
    EXPECT_EQ(lists.vertices.size(), SpriteFrameLists::kMaxVertices);
}

TEST(SpriteFrameLists, recordDrawsWholeTrianglesOfRangesWithinTheLimit)
{
    const struct Case
    {
        const char* name;
        std::vector<SpriteDrawRange> ranges;
        // The list's real length, which may be less than the ranges claim: with 7 vertices a range
        // of 9 is cut to 7, then to two whole triangles, 6.
        size_t vertices;
        std::vector<std::pair<uint32_t, uint32_t>> draws; // first, count
    } cases[] = {
        {"5 vertices draw 3", {range(0, 5)}, 5, {{0, 3}}},
        {"2 vertices are skipped", {range(0, 2), range(2, 3)}, 5, {{2, 3}}},
        {"empty ranges are skipped", {range(0, 0), range(0, 6)}, 6, {{0, 6}}},
        {"262,145 vertices give 262,143", {range(0, 262145)}, 262145, {{0, 262143}}},
        {"a range from 262,143 on is skipped", {range(0, 262143), range(262143, 2)}, 262145, {{0, 262143}}},
        {"a range cut by the list's end", {range(0, 9)}, 7, {{0, 6}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::pair<uint32_t, uint32_t>> draws;
        for (const SpriteDraw& draw : planSpriteDraws(row.ranges, usableSpriteVertices(row.vertices)))
            draws.emplace_back(draw.firstVertex, draw.vertexCount);
        EXPECT_EQ(draws, row.draws);
    }
}

TEST(SpriteFrameLists, aPipelineIsBoundOnlyWhenItChanges)
{
    // The range at 9 has only 2 vertices and gives no draw, so its Normal pipeline is never bound.
    // The range at 11 must therefore bind Normal itself, or it would be drawn with Multiply.
    const std::vector<SpriteDrawRange> ranges = {
        range(0, 3), range(3, 3), range(6, 3, SpritePipeline::Multiply), range(9, 2, SpritePipeline::Normal), range(11, 3)};
    std::vector<bool> binds;
    for (const SpriteDraw& draw : planSpriteDraws(ranges, 14))
        binds.push_back(draw.bindsPipeline);
    EXPECT_EQ(binds, (std::vector<bool>{true, false, true, true}));
}

TEST(SpriteFrameLists, theTestGridFitsEachImageIntoItsBox)
{
    std::vector<VulkanAtlasRegion> regions(9, VulkanAtlasRegion{0, 0, 1, 1, 0, 48, 24, true});
    // Boxes are 96 wide and 112 apart, from a margin of 16: a ninth in the first row would end at
    // 16 + 896 + 96 = 1008, past the 1000.
    const std::vector<TestTileQuad> wide = layoutTestGrid(regions, 1000);
    ASSERT_EQ(wide.size(), 9u);
    // 8 columns at 1000 pixels: the ninth starts the second row.
    EXPECT_FLOAT_EQ(wide[7].x, 16 + 7 * 112);
    EXPECT_FLOAT_EQ(wide[8].x, 16);
    // 48 x 24 drawn 96 x 48, 24 pixels above and below.
    EXPECT_FLOAT_EQ(wide[8].y, 16 + 112 + 24);
    EXPECT_FLOAT_EQ(wide[8].w, 96);
    EXPECT_FLOAT_EQ(wide[8].h, 48);
    EXPECT_EQ(wide[8].colour, 0xFFFFFFFFu);

    const std::vector<TestTileQuad> narrow = layoutTestGrid(regions, 100);
    // Not even one box fits beside its margin, 16 + 96 > 100, yet one column is kept.
    EXPECT_FLOAT_EQ(narrow[1].x, 16);
    EXPECT_FLOAT_EQ(narrow[1].y, 16 + 112 + 24);
}
