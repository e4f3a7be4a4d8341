// The draw-pool feeder without a GPU: synthetic frames recorded into the
// real pools, fed into frame lists over an atlas of the packer alone.

#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/animatedtexture.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>
#include <framework/graphics/vulkan/vulkanatlastarget.h>
#include <framework/graphics/vulkan/vulkanrenderer.h>

#include <support/logcapture.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The atlas's packer without the GPU; it counts what it was given.
class FakeAtlas : public VulkanAtlasTarget
{
public:
    // Keeps the layer size and count as well as the packer, because reset builds a new packer from
    // them.
    FakeAtlas(uint32_t layerSize, uint32_t maxLayers) : m_layerSize(layerSize), m_maxLayers(maxLayers) { m_packer.emplace(layerSize, maxLayers); }

    VulkanAtlasRegion add(const uint8_t* pixels, size_t byteCount, uint32_t width, uint32_t height) override
    {
        // Widening to size_t before the product keeps a large width and height from wrapping in 32
        // bits.
        if (!pixels || byteCount < size_t{width} * height * 4)
            return {};
        const auto placed = m_packer->place(width, height);
        if (!placed)
            return {};
        // Counts placed images alone; a refused one returns an invalid region above and leaves the
        // number as it was.
        ++adds;
        return m_packer->regionOf(*placed, width, height);
    }
    bool flush() override { return flushes; }
    uint32_t getLayerSize() const override { return m_layerSize; }
    const std::string& getLastError() const override { return m_error; }
    bool isFull() const override { return m_packer->isFull(); }
    // Replaces the packer with an empty one of the same size, so regions handed out earlier no
    // longer hold their place.
    bool reset() override
    {
        ++resets;
        m_packer.emplace(m_layerSize, m_maxLayers);
        return true;
    }

    int adds = 0;
    int resets = 0;
    // A test sets this to false to make the upload fail.
    bool flushes = true;

private:
    uint32_t m_layerSize;
    uint32_t m_maxLayers;
    std::optional<VulkanAtlasPacker> m_packer;
    // The feeder puts this text into its warning about a failed upload.
    std::string m_error = "the fake cannot upload";
};

const Color kRed(255, 0, 0);
const Color kInvisible(0, 0, 0, 0);
constexpr VkExtent2D kExtent{800, 600};

// Fills each byte with the one value, so two textures of equal size and value have identical
// pixels, which the cache test relies on. Differing values keep them apart.
TexturePtr textureOf(int width, int height, uint8_t value = 7)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, value);
    return std::make_shared<Texture>(std::make_shared<Image>(Size(width, height), 4, pixels.data()), MipmapChain::None);
}

class FeederTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override
    {
        g_drawPool.init();
        // A fixed time of ten seconds, so that the framework's clock does not depend on when the
        // test runs.
        g_clock.setCurrentMicros(10'000'000);
    }
    // The draw pools are global, so they are taken down after each test and recorded frames do not
    // reach the next one.
    void TearDown() override { g_drawPool.terminate(); }

    // Runs the callback with the pool of this type as the current one, which is why the callbacks
    // can use getCurrentPool. The rectangles matter to a pool drawn through a frame buffer; the
    // other tests leave them empty.
    static void record(DrawPoolType type, const std::function<void()>& draw, const Rect& dest = {}, const Rect& src = {})
    {
        g_drawPool.preDraw(type, draw, nullptr, dest, src);
    }

    // Hands over the pools indexed by their type, as the feeder expects them. It publishes nothing
    // itself: calling it twice after one record feeds the same frame twice.
    void feed()
    {
        VulkanRenderer::Pools pools{};
        for (uint8_t type = 0; type < kDrawPoolCount; ++type)
            pools[type] = g_drawPool.get(static_cast<DrawPoolType>(type));
        renderer.feed(lists, atlas, pools, kExtent);
    }

    // The positions of the frame's vertices.
    std::vector<std::pair<float, float>> positions() const
    {
        std::vector<std::pair<float, float>> points;
        for (const SpriteVertex& vertex : lists.vertices)
            points.emplace_back(vertex.x, vertex.y);
        return points;
    }

    // With no vertices this stays at infinity, so a comparison with a real coordinate fails
    // instead of passing by chance.
    float minimum(float SpriteVertex::*field) const
    {
        float value = std::numeric_limits<float>::infinity();
        for (const SpriteVertex& vertex : lists.vertices)
            value = std::min(value, vertex.*field);
        return value;
    }
    float maximum(float SpriteVertex::*field) const
    {
        float value = -std::numeric_limits<float>::infinity();
        for (const SpriteVertex& vertex : lists.vertices)
            value = std::max(value, vertex.*field);
        return value;
    }

    // GoogleTest makes a new fixture for each test, so the renderer's cache and its once-only
    // warnings start afresh.
    VulkanRenderer renderer;
    SpriteFrameLists lists;
    FakeAtlas atlas{2048, 4};
};

}

TEST_F(FeederTest, aFrameBufferPoolIsMappedFromItsSourceOntoItsDestinationAndDrawnAgainUntilReplaced)
{
    record(DrawPoolType::Map, [] { g_drawPool.addFilledRect(Rect(0, 0, 400, 200), kRed); }, Rect(100, 50, 200, 100), Rect(0, 0, 400, 200));

    feed();

    // One rectangle is two triangles of three vertices, with none shared.
    ASSERT_EQ(lists.vertices.size(), 6u);
    EXPECT_TRUE(lists.fed);
    // The 400 x 200 source is halved onto the 200 x 100 destination and moved to (100, 50): x =
    // 400 lands on 100 + 400 / 2 = 300, and y = 200 on 50 + 200 / 2 = 150.
    EXPECT_FLOAT_EQ(minimum(&SpriteVertex::x), 100);
    EXPECT_FLOAT_EQ(maximum(&SpriteVertex::x), 300);
    EXPECT_FLOAT_EQ(minimum(&SpriteVertex::y), 50);
    EXPECT_FLOAT_EQ(maximum(&SpriteVertex::y), 150);
    const SpriteVertex& vertex = lists.vertices[0];
    EXPECT_EQ((std::array<int, 4>{vertex.r, vertex.g, vertex.b, vertex.a}), (std::array<int, 4>{255, 0, 0, 255}));
    ASSERT_FALSE(lists.drawRanges.empty());
    // The scissor is the destination rectangle, so geometry of this pool cannot spill beyond it.
    const VkRect2D scissor = lists.drawRanges.back().scissor;
    EXPECT_EQ((std::array<int64_t, 4>{scissor.offset.x, scissor.offset.y, scissor.extent.width, scissor.extent.height}),
        (std::array<int64_t, 4>{100, 50, 200, 100}));

    // Nothing new published: the same frame again.
    const auto first = positions();
    feed();
    EXPECT_EQ(positions(), first);
}

TEST_F(FeederTest, nestedPassesMapIntoTheirOuterPassAndAVerticalFlipTurnsTheirRows)
{
    // Passes are released in the reverse of their binding order, so the first release closes the
    // 50 x 100 pass into the 100 x 100 one. Each pass and its destination are equal in size, so x
    // is only moved: 0..10 becomes 20..30, then 220..230.
    record(DrawPoolType::ForegroundMap, [] {
        DrawPool& pool = *g_drawPool.getCurrentPool();
        pool.bindFrameBuffer(Size(100, 100));
        pool.bindFrameBuffer(Size(50, 100));
        g_drawPool.addFilledRect(Rect(0, 0, 10, 10), kRed);
        pool.releaseFrameBuffer(Rect(20, 0, 50, 100), 2);
        pool.releaseFrameBuffer(Rect(200, 0, 100, 100));
    });

    feed();

    ASSERT_EQ(lists.vertices.size(), 6u);
    // Flip 2 in the 100-high pass: y 0..10 becomes 100..90; then +20, then +200.
    EXPECT_FLOAT_EQ(minimum(&SpriteVertex::x), 220);
    EXPECT_FLOAT_EQ(maximum(&SpriteVertex::x), 230);
    EXPECT_FLOAT_EQ(minimum(&SpriteVertex::y), 90);
    EXPECT_FLOAT_EQ(maximum(&SpriteVertex::y), 100);
}

TEST_F(FeederTest, aPassBoundButNeverReleasedStaysInItsOwnCoordinatesWithOneWarning)
{
    const auto draw = [] {
        g_drawPool.getCurrentPool()->bindFrameBuffer(Size(64, 64));
        g_drawPool.addFilledRect(Rect(5, 5, 10, 10), kRed);
    };
    record(DrawPoolType::ForegroundMap, draw);
    const LogCapture log;

    feed();
    // The unreleased pass is met again here, but the warning counted below must not be.
    feed();

    // Nothing says where the pass belongs, so the rectangle keeps its x = 5 instead of being
    // dropped.
    EXPECT_FLOAT_EQ(minimum(&SpriteVertex::x), 5);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                  "WARNING: [vulkan] feeder: framebuffer bind without release in pool 3 - geometry left in local coordinates"),
        1)
        << log.text();
}

TEST_F(FeederTest, opacityIsClampedIntoTheVertexAlpha)
{
    const struct Case
    {
        // The opacity is brought into 0..1 and scaled by the opaque red's 255. For 0.5 that is
        // 127.5, cut to 127 and not rounded up.
        float opacity;
        uint8_t alpha;
    } cases[] = {{1.5f, 255}, {-0.5f, 0}, {0.5f, 127}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.opacity);
        record(DrawPoolType::ForegroundMap, [&row] {
            g_drawPool.getCurrentPool()->setOpacity(row.opacity, true);
            g_drawPool.addFilledRect(Rect(0, 0, 10, 10), kRed);
        });
        feed();
        // The row clamped to zero must leave vertices too: a fully transparent draw is still fed.
        ASSERT_FALSE(lists.vertices.empty());
        EXPECT_EQ(lists.vertices[0].a, row.alpha);
    }
}

TEST_F(FeederTest, anInvisibleShapeOnTheMapHolePunchesItAndOneAStepOffIsReportedOnce)
{
    const struct Case
    {
        const char* name;
        // Moves the shape right and up and makes it taller by the same amount, so x, y and height
        // each miss the widget rectangle by this much. A miss of 2 still counts as the map's hole,
        // 3 does not.
        int offset;
        bool punched;
    } cases[] = {{"2 pixels off", 2, true}, {"3 pixels off", 3, false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        record(DrawPoolType::ForegroundUI, [&row] {
            DrawPool& pool = *g_drawPool.getCurrentPool();
            pool.setWidgetRect(Rect(100, 100, 50, 50));
            // The cover from which the hole is cut, 20 pixels or more beyond the widget rectangle
            // on its sides.
            g_drawPool.addFilledRect(Rect(80, 80, 100, 100), kRed);
            g_drawPool.addFilledRect(Rect(100 + row.offset, 100 - row.offset, 50, 50 + row.offset), kInvisible);
        });
        const LogCapture log;

        feed();

        // Nothing is drawn inside the hole when it was punched.
        bool inside = false;
        // Tests the centre of each triangle. Uncut, the cover runs from 80 to 180 and its two
        // triangles have centres at 113.3 and 146.7, inside the bounds below. Once it is cut, no
        // remaining triangle overlaps the hole, so no centre can lie there.
        for (size_t first = 0; first + 3 <= lists.vertices.size(); first += 3) {
            const float cx = (lists.vertices[first].x + lists.vertices[first + 1].x + lists.vertices[first + 2].x) / 3;
            const float cy = (lists.vertices[first].y + lists.vertices[first + 1].y + lists.vertices[first + 2].y) / 3;
            inside = inside || (cx > 102 && cx < 148 && cy > 102 && cy < 148);
        }
        EXPECT_EQ(inside, !row.punched);
        EXPECT_EQ(log.saw("[vulkan] feeder: ignored a non-map alpha-0 shape"), !row.punched) << log.text();
    }
}

TEST_F(FeederTest, aTriangleAcrossTheHolesLeftEdgeKeepsItsLeftPartWithItsTextureCoordinates)
{
    lists.begin(kExtent);
    // The values of a vertex are x, y, u, v, layer and the four colour bytes. Both u and v grow
    // from 0 to 1 over 20 pixels.
    SpriteVertex* triangle = lists.allocVertices(3);
    triangle[0] = {0, 0, 0, 0, 0, 1, 2, 3, 4};
    triangle[1] = {20, 0, 1, 0, 0, 1, 2, 3, 4};
    triangle[2] = {0, 20, 0, 1, 0, 1, 2, 3, 4};

    // The hole begins at x = 10, starts above the triangle and reaches past its right and lower
    // ends, so its left edge alone does the cutting.
    VulkanRenderer::punchHole(lists, 0, 10, -5, 30, 30);

    // The part left of x = 10: (0,0) (10,0) (10,10) (0,20), as two triangles.
    ASSERT_EQ(lists.vertices.size(), 6u);
    EXPECT_FLOAT_EQ(maximum(&SpriteVertex::x), 10);
    // The range must grow from 3 to 6 along with the vertices, or the second triangle would not be
    // drawn.
    EXPECT_EQ(lists.drawRanges[0].vertexCount, 6u);
    bool cutAtTheTop = false;
    for (const SpriteVertex& vertex : lists.vertices) {
        // New corners get interpolated coordinates: the cut at (10, 0) lies halfway along the top
        // edge and has u = 0.5.
        EXPECT_FLOAT_EQ(vertex.u, vertex.x / 20);
        EXPECT_FLOAT_EQ(vertex.v, vertex.y / 20);
        EXPECT_EQ(vertex.a, 4);
        // Makes sure the cut corner exists; the checks above would also pass for corners that stay
        // further left.
        cutAtTheTop = cutAtTheTop || (vertex.x == 10 && vertex.y == 0);
    }
    EXPECT_TRUE(cutAtTheTop);
}

TEST_F(FeederTest, unsupportedBlendingAndTheVertexLimitAreEachReportedOnce)
{
    record(DrawPoolType::ForegroundMap, [] {
        g_drawPool.getCurrentPool()->setCompositionMode(CompositionMode::Light);
        g_drawPool.addFilledRect(Rect(0, 0, 10, 10), kRed);
        g_drawPool.addFilledRect(Rect(20, 0, 10, 10), kRed);
        // Going back to Normal keeps the green rectangles below out of the batch of the two red
        // ones.
        g_drawPool.getCurrentPool()->setCompositionMode(CompositionMode::Normal);
        // One batch beyond the vertex buffer: skipped, and reported.
        for (int i = 0; i < 44'000; ++i)
            g_drawPool.addFilledRect(Rect(i % 700, i / 700, 1, 1), Color(0, 255, 0));
    });
    const LogCapture log;

    // The green rectangles need 44,000 * 6 = 264,000 vertices, more than a frame's lists take.
    feed();
    feed();

    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[vulkan] feeder: blend mode 5 drawn as NORMAL (stage 4)"), 1) << log.text();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "WARNING: [vulkan] feeder: batch vertex limit exceeded - part of the frame truncated"), 1);
    // The two red rectangles. The batch over the limit is left out whole, not filled up to the
    // limit.
    EXPECT_EQ(lists.vertices.size(), 12u);
    EXPECT_EQ(lists.drawRanges[0].pipeline, SpritePipeline::Normal);
}

TEST_F(FeederTest, aDrawWithNonFinitePositionsIsSkipped)
{
    record(DrawPoolType::ForegroundMap, [] {
        // Turning by NaN makes the coordinates of the next rectangle NaN as well.
        g_drawPool.rotate(Point(0, 0), std::numeric_limits<float>::quiet_NaN());
        g_drawPool.addFilledRect(Rect(0, 0, 10, 10), kRed);
    });

    feed();

    EXPECT_TRUE(lists.vertices.empty());
    // Skipping the draw does not fail the frame: it counts as fed, though empty.
    EXPECT_TRUE(lists.fed);
}

TEST_F(FeederTest, aFailedUploadAbandonsTheFrameWithOneWarning)
{
    record(DrawPoolType::ForegroundMap, [] { g_drawPool.addFilledRect(Rect(0, 0, 10, 10), kRed); });
    atlas.flushes = false;
    const LogCapture log;

    feed();
    feed();

    // An abandoned frame is not marked as fed and keeps no vertices, so nothing can be drawn from
    // pixels that were not uploaded.
    EXPECT_FALSE(lists.fed);
    EXPECT_TRUE(lists.vertices.empty());
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                  "WARNING: [vulkan] feeder: the atlas failed to upload pixels (the fake cannot upload) - frame abandoned"),
        1)
        << log.text();
}

TEST_F(FeederTest, aFullAtlasStartsAgainWithTheCacheAndTheFrameIsFedOnceMore)
{
    // One layer of 64 x 64 holds a single 40 x 40 texture, since two need 80 pixels side by side
    // or one above the other.
    FakeAtlas small(64, 1);
    const TexturePtr first = textureOf(40, 40, 1);
    const TexturePtr second = textureOf(40, 40, 2);
    record(DrawPoolType::ForegroundMap, [&] {
        g_drawPool.addTexturedRect(Rect(0, 0, 40, 40), first, Rect(0, 0, 40, 40));
        g_drawPool.addTexturedRect(Rect(50, 0, 40, 40), second, Rect(0, 0, 40, 40));
    });
    // Built by hand because the fixture's feed uses its own large atlas. The other pools stay
    // null, which the feeder accepts.
    VulkanRenderer::Pools pools{};
    pools[static_cast<size_t>(DrawPoolType::ForegroundMap)] = g_drawPool.get(DrawPoolType::ForegroundMap);

    renderer.feed(lists, small, pools, kExtent);

    // The second texture never fits: one start again, not one a draw.
    EXPECT_EQ(small.resets, 1);
    // The frame is still fed, although one of its textures found no place.
    EXPECT_TRUE(lists.fed);
}

TEST_F(FeederTest, textureCacheSharesIdenticalPixelsAndCutsBigTexturesIntoChunks)
{
    VulkanTextureCache& cache = renderer.getTextureCache();
    const TexturePtr a = textureOf(8, 4);
    const TexturePtr b = textureOf(8, 4);
    const ResolvedTexture first = cache.resolve(atlas, *a);
    const ResolvedTexture second = cache.resolve(atlas, *b);
    ASSERT_NE(first.region, nullptr);
    ASSERT_NE(second.region, nullptr);
    // The second texture has the same pixels, so it gets the region of the first and nothing more
    // is added to the atlas.
    EXPECT_EQ(first.region->uMin, second.region->uMin);
    EXPECT_EQ(atlas.adds, 1);
    // The pixels stay with the texture, for a rebuild or OpenGL ES.
    EXPECT_NE(a->getPendingImage(), nullptr);

    const std::vector<uint8_t> bytes(24, 9);
    // The 24 bytes fit both 2 x 3 and 3 x 2 pixels, so the size must go into the hash or the two
    // would share one region.
    EXPECT_NE(VulkanTextureCache::contentHash(bytes.data(), bytes.size(), 2, 3), VulkanTextureCache::contentHash(bytes.data(), bytes.size(), 3, 2));

    // Chunks are at most 1024 wide and high here: 2500 = 1024 + 1024 + 452 gives three columns,
    // 1100 = 1024 + 76 two rows. They are stored row by row, so index 2 ends the first row and 5
    // the second.
    const ResolvedTexture big = cache.resolve(atlas, *textureOf(2500, 1100));
    ASSERT_NE(big.chunks, nullptr);
    EXPECT_EQ(big.chunks->columns, 3u);
    EXPECT_EQ(big.chunks->rows, 2u);
    ASSERT_EQ(big.chunks->regions.size(), 6u);
    EXPECT_EQ(big.chunks->regions[2].width, 452u);
    EXPECT_EQ(big.chunks->regions[5].height, 76u);
}

TEST_F(FeederTest, aTextureAsBigAsASmallLayerIsCutIntoChunksThatFitWithTheirGutter)
{
    // NOTE: before, chunks were 1024 high: with the gutter 1025, never
    // fitting a 1024 layer.
    FakeAtlas layer1024(1024, 4);
    const ResolvedTexture big = renderer.getTextureCache().resolve(layer1024, *textureOf(1500, 500));
    ASSERT_NE(big.chunks, nullptr);
    ASSERT_EQ(big.chunks->regions.size(), 2u);
    EXPECT_EQ(big.chunks->regions[0].width, 1023u);
    // 1500 - 1023 = 477. The height of 500 fits into one row.
    EXPECT_EQ(big.chunks->regions[1].width, 477u);
    EXPECT_EQ(VulkanTextureCache::chunkSizeFor(1024), 1023u);
    // Both results are the smaller of 1024 and the layer size less one pixel.
    EXPECT_EQ(VulkanTextureCache::chunkSizeFor(2048), 1024u);
}

TEST_F(FeederTest, textureCacheRemembersWhatCannotBeHad)
{
    VulkanTextureCache& cache = renderer.getTextureCache();
    // An animation without frames draws nothing.
    const AnimatedTexture animation(Size(4, 4), {}, {}, 0);
    EXPECT_EQ(cache.resolve(atlas, animation).region, nullptr);

    // A texture whose file is gone is reported, and not read again.
    const auto unreadable = std::make_shared<Texture>();
    unreadable->setSourcePath("/data/images/gone.png");
    {
        // This capture ends with its block, so the warning is not in the one below, which must
        // stay empty.
        const LogCapture log;
        EXPECT_EQ(cache.resolve(atlas, *unreadable).region, nullptr);
        EXPECT_TRUE(log.saw("has no pixels and no source - skipping")) << log.text();
    }
    const LogCapture log;
    EXPECT_EQ(cache.resolve(atlas, *unreadable).region, nullptr);
    EXPECT_TRUE(log.lines().empty()) << log.text();

    // A texture too big for any layer is remembered as such.
    const TexturePtr tooTall = textureOf(10, 3000);
    // The texture's 30,000 pixels cannot go onto one layer of 256, however they are cut.
    FakeAtlas tiny(16, 1);
    EXPECT_EQ(cache.resolve(tiny, *tooTall).chunks, nullptr);
    // Taken after the first try, which may have placed some chunks before running out of room.
    const int adds = tiny.adds;
    EXPECT_EQ(cache.resolve(tiny, *tooTall).chunks, nullptr);
    EXPECT_EQ(tiny.adds, adds);
}
