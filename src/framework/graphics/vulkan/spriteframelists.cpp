/*
 * Collects a frame's sprite vertices and turns them into draws. begin opens the first range;
 * without one, setPipeline does nothing and allocVertices gives null. Vertices are appended, and a
 * new range starts where the last one ends, so the ranges follow each other without gaps.
 * planSpriteDraws then trims them to what can be drawn. layoutTestGrid stands apart and uses none
 * of this state.
 */
#include "spriteframelists.h"

#include <algorithm>

namespace {

constexpr float kGridOrigin = 16;
constexpr float kGridPitch = 112;
constexpr float kGridBox = 96;

}

void SpriteFrameLists::begin(VkExtent2D extent)
{
    vertices.clear();
    drawRanges.clear();
    drawRanges.push_back({0, 0, {{0, 0}, extent}, SpritePipeline::Normal});
    fed = true;
}

void SpriteFrameLists::setPipeline(SpritePipeline pipeline)
{
    if (drawRanges.empty() || drawRanges.back().pipeline == pipeline)
        return;
    SpriteDrawRange& last = drawRanges.back();
    // An empty range is relabelled, so switching back and forth without vertices adds no ranges.
    if (last.vertexCount == 0) {
        last.pipeline = pipeline;
        return;
    }
    drawRanges.push_back({last.firstVertex + last.vertexCount, 0, last.scissor, pipeline});
}

SpriteVertex* SpriteFrameLists::allocVertices(uint32_t count)
{
    if (count == 0 || drawRanges.empty() || vertices.size() + count > kMaxVertices)
        return nullptr;
    const size_t first = vertices.size();
    vertices.resize(first + count);
    drawRanges.back().vertexCount += count;
    // Good only until the next allocation, as growing the vector may move the vertices.
    return &vertices[first];
}

void SpriteFrameLists::clear()
{
    vertices.clear();
    drawRanges.clear();
    fed = false;
}

uint32_t usableSpriteVertices(size_t count)
{
    if (count > SpriteFrameLists::kMaxVertices)
        return SpriteFrameLists::kMaxVertices - 1;
    return static_cast<uint32_t>(count);
}

std::vector<SpriteDraw> planSpriteDraws(const std::vector<SpriteDrawRange>& ranges, uint32_t usableVertices)
{
    std::vector<SpriteDraw> draws;
    bool bound = false;
    SpritePipeline boundPipeline = SpritePipeline::Normal;
    for (const SpriteDrawRange& range : ranges) {
        if (range.vertexCount == 0 || range.firstVertex >= usableVertices)
            continue;
        // With 10 usable vertices, a range of 9 from vertex 2 is cut to 8 here and to 6 when the
        // draw is added.
        const uint32_t count = std::min(range.vertexCount, usableVertices - range.firstVertex);
        if (count < 3)
            continue;
        const bool binds = !bound || boundPipeline != range.pipeline;
        bound = true;
        boundPipeline = range.pipeline;
        draws.push_back({range.firstVertex, count - count % 3, range.scissor, range.pipeline, binds});
    }
    return draws;
}

std::vector<TestTileQuad> layoutTestGrid(const std::vector<VulkanAtlasRegion>& regions, uint32_t extentWidth)
{
    // A width of 800 gives (800 - 32) / 112 = 6 columns; a narrow target still gets 1.
    const int columns = std::max(1, static_cast<int>((static_cast<float>(extentWidth) - 2 * kGridOrigin) / kGridPitch));
    std::vector<TestTileQuad> quads;
    for (size_t index = 0; index < regions.size(); ++index) {
        const VulkanAtlasRegion& region = regions[index];
        if (!region.valid)
            continue;
        const float largest = static_cast<float>(std::max(region.width, region.height));
        // A 192 x 96 image is halved to 96 x 48 and then sits 24 pixels below its box's top.
        const float scale = largest > 0 ? kGridBox / largest : 1.0f;
        const float width = static_cast<float>(region.width) * scale;
        const float height = static_cast<float>(region.height) * scale;
        // The index counts invalid regions too, so they leave a gap in the grid.
        const float boxX = kGridOrigin + kGridPitch * static_cast<float>(index % static_cast<size_t>(columns));
        const float boxY = kGridOrigin + kGridPitch * static_cast<float>(index / static_cast<size_t>(columns));
        quads.push_back({boxX + (kGridBox - width) / 2, boxY + (kGridBox - height) / 2, width, height, region.uMin, region.vMin, region.uMax,
            region.vMax, static_cast<float>(region.layer), 0xFFFFFFFF});
    }
    return quads;
}
