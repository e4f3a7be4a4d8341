#pragma once

#include "vulkanatlaspacker.h"
#include "vulkanheaders.h"

#include <cstdint>
#include <vector>

enum class SpritePipeline : uint8_t {
    Normal = 0,
    Multiply = 1,
};

// One vertex of the sprite batch: pixel position (origin top left), atlas
// coordinates and layer, and a colour.
struct SpriteVertex
{
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    float layer = 0;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};
static_assert(sizeof(SpriteVertex) == 24);

// Vertices that follow each other in the frame's list and share a pipeline
// and a scissor.
struct SpriteDrawRange
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    VkRect2D scissor{};
    SpritePipeline pipeline = SpritePipeline::Normal;
};

// One draw of a fed frame as record issues it.
struct SpriteDraw
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    VkRect2D scissor{};
    SpritePipeline pipeline = SpritePipeline::Normal;
    bool bindsPipeline = false;
};

// A test image of the unfed frame's grid, in pixels.
struct TestTileQuad
{
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float uMin = 0;
    float vMin = 0;
    float uMax = 0;
    float vMax = 0;
    float layer = 0;
    uint32_t colour = 0xFFFFFFFF;
};

// The frame's vertex list and draw ranges, which the feeder fills and the
// sprite batch records; without the GPU.
class SpriteFrameLists
{
public:
    // A vertex buffer holds this many: 6,291,456 bytes.
    static constexpr uint32_t kMaxVertices = 0x40000;
    static constexpr uint32_t kMaxQuads = 8192;

    // Empties the lists for a new frame: one range over the whole extent.
    void begin(VkExtent2D extent);
    // A new range when the pipeline changes after vertices were added.
    void setPipeline(SpritePipeline pipeline);
    // n zeroed vertices in the last range; null when n is 0, there is no
    // range, or the list would pass kMaxVertices.
    SpriteVertex* allocVertices(uint32_t count);
    void clear();

    std::vector<SpriteVertex> vertices;
    std::vector<SpriteDrawRange> drawRanges;
    // Set when the feeder produced this frame's lists; record takes it.
    bool fed = false;
};

// The vertices of a fed frame that are drawn: beyond the limit, the first
// 262,143 (whole triangles).
uint32_t usableSpriteVertices(size_t count);
// The draws of the ranges over that many vertices: empty ranges and those
// under 3 vertices skipped, counts cut to whole triangles, a pipeline bound
// only when it changes.
std::vector<SpriteDraw> planSpriteDraws(const std::vector<SpriteDrawRange>& ranges, uint32_t usableVertices);
// The unfed frame's grid: 96-pixel boxes every 112 pixels from (16, 16),
// each image scaled to fit its box and centred in it.
std::vector<TestTileQuad> layoutTestGrid(const std::vector<VulkanAtlasRegion>& regions, uint32_t extentWidth);
