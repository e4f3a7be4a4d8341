/*
 * Checks how textures are packed into atlas layers, copied there and given up again. addTexture
 * reserves a region, in the nearest or linear group according to the texture's smoothing, flush
 * copies the pixels and marks the region ready, and removeTexture keeps the region for a later
 * texture of the same size. Regions are found by GL name, so a texture must be uploaded before it
 * is added. Placement rules are tested without a context and copying with one. The manager tests
 * use the global g_atlas, which textures notify when they change or go away.
 */
#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/textureatlas.h>
#include <framework/graphics/gl/textureatlasmanager.h>

#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/texturepixels.h>

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Smoothing is set before any placement because it decides which group of layers the texture goes
// to and whether it gets a frame.
TexturePtr textureOf(const Size& size, bool smooth, const std::vector<Color>& pixels = {})
{
    auto texture = std::make_shared<Texture>(imageOf(size, pixels), MipmapChain::None);
    texture->setSmooth(smooth);
    texture->setInAtlas();
    return texture;
}

// Placement asks for no GL: without a context the layers are frame buffers
// without GL storage.
TEST(TextureAtlasPlacementTest, onlyTexturesOfAFittingSizeMayBePlaced)
{
    // The name shows in a failure's trace, so it carries the arithmetic behind the expected
    // answer.
    struct Case
    {
        const char* name;
        Size size;
        bool smooth;
        bool accepted;
    };
    // A smooth texture is judged with 2 extra pixels on each side, so 6 becomes 10. Each side must
    // then be at least 8 and fit the atlas: 7 x 8 fails on its width alone. The area limit is 35 %
    // of 2048 x 2048, about 1,468,006, which 1200 x 1200 stays under with 1,440,000.
    const Case cases[] = {
        {"6 x 6 nearest is under 8 pixels", {6, 6}, false, false},
        {"6 x 6 smooth is 10 x 10 with its frame", {6, 6}, true, true},
        {"8 x 8 nearest", {8, 8}, false, true},
        {"7 x 8 nearest", {7, 8}, false, false},
        {"1200 x 1200 is within 35 %", {1200, 1200}, false, true},
        {"1239 x 1200 is beyond 35 % (1,486,800 > 1,468,006)", {1239, 1200}, false, false},
        {"wider than the atlas", {2049, 8}, false, false},
        {"2046 wide smooth, 2050 with its frame", {2046, 8}, true, false},
        {"no size yet", {-1, -1}, false, false},
    };
    const TextureAtlas atlas(AtlasType::Map, 2048, TextureAtlas::LinearLayer::OnDemand);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // No image and no GL name: canAdd goes by size and smoothing, whereas addTexture also
        // needs GL storage.
        const auto texture = std::make_shared<Texture>();
        texture->setupSize(row.size);
        texture->setSmooth(row.smooth);
        EXPECT_EQ(atlas.canAdd(*texture), row.accepted);
    }
}

TEST(TextureAtlasPlacementTest, theSizeIsHeldToTheMaxAtlasSizeSetting)
{
    // The test leaves the setting as it is, so 8192 is the value it holds by default.
    const TextureAtlas atlas(AtlasType::Map, 100000, TextureAtlas::LinearLayer::OnDemand);
    EXPECT_EQ(atlas.getWidth(), 8192);
    EXPECT_EQ(atlas.getHeight(), 8192);
}

TEST(TextureAtlasPlacementTest, anEmptyForegroundAtlasHasOneLayerInEachGroup)
{
    // A foreground atlas starts with a layer in both groups, each one single free rectangle. A map
    // atlas makes its first linear layer when a smooth texture needs it.
    const auto atlas = TextureAtlas::createForegroundAtlas(1024);
    EXPECT_EQ(atlas->getType(), AtlasType::Foreground);
    EXPECT_EQ(atlas->getStats(),
        "size=1024x1024 cached=0 | nearest:layers=1 textures=0 free=1 inactive=0 | "
        "linear:layers=1 textures=0 free=1 inactive=0");
    const auto mapAtlas = TextureAtlas::createMapAtlas(512);
    EXPECT_EQ(mapAtlas->getType(), AtlasType::Map);
    EXPECT_EQ(mapAtlas->getLayerCount(AtlasFilter::Linear), 0u);
}

TEST(TextureAtlasManagerTest, missingAtlasesAreReportedDisabled)
{
    // Makes the limit unknown whatever ran before, which the case of size 0 below depends on.
    g_graphics.setMaxTextureSize(-1);
    // A manager of its own, so the global one is left alone.
    TextureAtlasManager atlases;
    EXPECT_EQ(atlases.getStats(), "map=disabled | fg=disabled");
    // Without a graphics context the largest texture is unknown: 0 makes no atlas.
    atlases.init(0, 64);
    EXPECT_EQ(atlases.getMapAtlas(), nullptr);
    ASSERT_NE(atlases.getForegroundAtlas(), nullptr);
    // The two sizes are handled separately: having no map atlas does not hold back the foreground
    // one.
    EXPECT_EQ(atlases.getStats(), "map=disabled | fg=" + atlases.getForegroundAtlas()->getStats());
    atlases.terminate();
    EXPECT_EQ(atlases.getForegroundAtlas(), nullptr);
}

class TextureAtlasTest : public GlContextFixture
{
protected:
    // Uploaded, as the replay that places a texture has it.
    TexturePtr uploaded(const Size& size, bool smooth, const std::vector<Color>& pixels = {})
    {
        TexturePtr texture = textureOf(size, smooth, pixels);
        // Gives the texture its GL name. Without one addTexture would pass it over.
        texture->uploadPending();
        return texture;
    }

    // Gives -1, -1 when the atlas has no region for the texture, a place no region can have.
    std::pair<int, int> positionOf(const TextureAtlas& atlas, const Texture& texture)
    {
        const AtlasRegion* region = atlas.findRegion(texture.getGlName());
        return region ? std::pair{region->x, region->y} : std::pair{-1, -1};
    }
};

TEST_F(TextureAtlasTest, twoNearestTexturesLandSideBySide)
{
    const auto atlas = TextureAtlas::createMapAtlas(1024);
    const auto first = uploaded(Size(32, 32), false);
    const auto second = uploaded(Size(32, 32), false);
    atlas->addTexture(*first);
    atlas->addTexture(*second);
    EXPECT_EQ(positionOf(*atlas, *first), (std::pair{0, 0}));
    EXPECT_EQ(positionOf(*atlas, *second), (std::pair{32, 0}));
    // A first texture leaves three free rectangles. The second is exactly as high as the strip to
    // its right, so it uses that one up and leaves one shorter strip, which makes three again.
    EXPECT_EQ(atlas->getStats(),
        "size=1024x1024 cached=2 | nearest:layers=1 textures=2 free=3 inactive=0 | "
        "linear:layers=0 textures=0 free=0 inactive=0");
}

TEST_F(TextureAtlasTest, aSmoothTextureSitsTwoPixelsInsideItsCell)
{
    const auto atlas = TextureAtlas::createForegroundAtlas(256);
    const auto first = uploaded(Size(32, 32), true);
    const auto second = uploaded(Size(32, 32), true);
    atlas->addTexture(*first);
    atlas->addTexture(*second);
    EXPECT_EQ(positionOf(*atlas, *first), (std::pair{2, 2}));
    // Each cell is 32 + 2 * 2 = 36 pixels wide, so the second starts at 36 and its pixels at 38.
    EXPECT_EQ(positionOf(*atlas, *second), (std::pair{38, 2}));
    const AtlasRegion* region = atlas->findRegion(first->getGlName());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->filter, AtlasFilter::Linear);
    // The region describes the pixels of the texture itself, without the frame.
    EXPECT_EQ((std::pair{region->width, region->height}), (std::pair{32, 32}));
    EXPECT_EQ(region->layerTexture, atlas->getLayerFrameBuffer(AtlasFilter::Linear, 0)->getTexture().get());
    // What is left of the first row: two cells end at 72, 256 - 72 leaves 184, and the row is one
    // cell high.
    EXPECT_EQ(atlas->getSpace(AtlasFilter::Linear).getFreeRects().front(), (FreeRect{72, 0, 184, 36, 0}));
}

TEST_F(TextureAtlasTest, aLayerGetsItsStorageWithItsFirstTexture)
{
    const auto atlas = TextureAtlas::createForegroundAtlas(256);
    // The layers exist from the start, but have no texture until something is placed in them.
    EXPECT_EQ(atlas->getLayerFrameBuffer(AtlasFilter::Nearest, 0)->getTexture(), nullptr);
    EXPECT_EQ(atlas->getLayerFrameBuffer(AtlasFilter::Linear, 0)->getTexture(), nullptr);

    const auto texture = uploaded(Size(32, 32), false);
    atlas->addTexture(*texture);
    const TexturePtr& storage = atlas->getLayerFrameBuffer(AtlasFilter::Nearest, 0)->getTexture();
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->getSize(), Size(256, 256));
    EXPECT_EQ(atlas->findRegion(texture->getGlName())->layerTexture, storage.get());
    // Placing a nearest texture must not give storage to the linear layer as well.
    EXPECT_EQ(atlas->getLayerFrameBuffer(AtlasFilter::Linear, 0)->getTexture(), nullptr);
}

TEST_F(TextureAtlasTest, aGivenUpRegionServesTheNextTextureOfItsSizeAndFilter)
{
    const auto atlas = TextureAtlas::createMapAtlas(256);
    const auto first = uploaded(Size(40, 20), false);
    atlas->addTexture(*first);
    // Copies the pixels and makes the region ready, so that losing that state can be seen below.
    atlas->flush();
    const AtlasRegion* region = atlas->findRegion(first->getGlName());
    ASSERT_TRUE(region && region->isReady());
    // A copy, not a reference, since it is compared after the atlas has changed.
    const std::vector<FreeRect> freeRects = atlas->getSpace(AtlasFilter::Nearest).getFreeRects();

    atlas->removeTexture(first->getGlName());
    // The region object stays in place after it is given up. It can no longer be found by name,
    // but the pointer is still good.
    EXPECT_FALSE(region->isReady());
    EXPECT_EQ(atlas->findRegion(first->getGlName()), nullptr);

    // The same area with the sides swapped, so that reuse has to go by exact width and height.
    const auto other = uploaded(Size(20, 40), false);
    const auto second = uploaded(Size(40, 20), false);
    atlas->addTexture(*second);
    // The very same region object comes back under the new name. It is not ready, because its
    // pixels are still those of the old texture until the next flush.
    EXPECT_EQ(atlas->findRegion(second->getGlName()), region);
    EXPECT_EQ(region->textureName, second->getGlName());
    EXPECT_FALSE(region->isReady());
    // Reuse takes nothing from the free space.
    EXPECT_EQ(atlas->getSpace(AtlasFilter::Nearest).getFreeRects(), freeRects);

    // Another size takes new space.
    atlas->addTexture(*other);
    EXPECT_NE(atlas->getSpace(AtlasFilter::Nearest).getFreeRects(), freeRects);
}

TEST_F(TextureAtlasTest, aFullLayerMakesANewOneWhoseTopLeftTakesTheTexture)
{
    // Four textures of 32 x 32 fill a 64 x 64 layer, so the fifth is the one that needs a second
    // layer.
    const auto atlas = TextureAtlas::createMapAtlas(64);
    // Keeps the textures alive. GL may hand out the name of a deleted texture again, and regions
    // are told apart by name.
    std::vector<TexturePtr> textures;
    for (int i = 0; i < 5; ++i) {
        textures.push_back(uploaded(Size(32, 32), false));
        atlas->addTexture(*textures.back());
    }
    EXPECT_EQ(atlas->getLayerCount(AtlasFilter::Nearest), 2u);
    const AtlasRegion* last = atlas->findRegion(textures.back()->getGlName());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->layer, 1);
    EXPECT_EQ((std::pair{last->x, last->y}), (std::pair{0, 0}));

    // A first smooth texture in the map atlas makes its first linear layer.
    const auto smooth = uploaded(Size(16, 16), true);
    atlas->addTexture(*smooth);
    EXPECT_EQ(atlas->getLayerCount(AtlasFilter::Linear), 1u);
    EXPECT_EQ(positionOf(*atlas, *smooth), (std::pair{2, 2}));
}

TEST_F(TextureAtlasTest, aTextureWithoutGlStorageOrPlacedAlreadyIsLeftAlone)
{
    const auto atlas = TextureAtlas::createMapAtlas(256);
    // Not uploaded, so it has no GL name to be filed under and adds nothing to the counts.
    const auto pending = textureOf(Size(16, 16), false);
    atlas->addTexture(*pending);
    const auto texture = uploaded(Size(16, 16), false);
    atlas->addTexture(*texture);
    atlas->addTexture(*texture);
    EXPECT_EQ(atlas->getStats(),
        "size=256x256 cached=1 | nearest:layers=1 textures=1 free=3 inactive=0 | "
        "linear:layers=0 textures=0 free=0 inactive=0");
}

TEST_F(TextureAtlasTest, aFlushCopiesEachTextureWithItsFrameAndMarksItReady)
{
    const Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255);
    const std::vector<Color> pixels = {red, green, blue, white};
    const auto atlas = TextureAtlas::createForegroundAtlas(64);
    // With its frame the smooth 2 x 2 texture comes to 6 x 6, still under the 8 pixels a side
    // needs, just like the sharp one. Of the four textures made here, two can be placed.
    const auto sharp = uploaded(Size(2, 2), false, pixels);
    const auto sharpBig = uploaded(Size(8, 8), false, std::vector<Color>(64, green));
    const auto smooth = uploaded(Size(2, 2), true, pixels);
    const auto smoothBig = uploaded(Size(8, 8), true, std::vector<Color>(64, blue));
    atlas->addTexture(*sharpBig);
    atlas->addTexture(*smoothBig);
    // The small ones are too small for the atlas: only the 8 x 8 ones are placed.
    atlas->addTexture(*sharp);
    atlas->addTexture(*smooth);
    EXPECT_EQ(atlas->findRegion(sharp->getGlName()), nullptr);
    // Placed but not yet copied. A texture reports its region once that region is ready to be
    // drawn from.
    EXPECT_EQ(smoothBig->getAtlasRegion(AtlasType::Foreground), nullptr);

    // A smooth texture of four colours, framed by its own edges.
    const auto quartered = uploaded(Size(8, 8), true, [&] {
        std::vector<Color> quarters;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                quarters.push_back(pixels[(y / 4) * 2 + x / 4]);
        // Each 4 x 4 quarter has one colour. For x = 5, y = 2 the index is 0 * 2 + 1, which is
        // green.
        return quarters;
    }());
    atlas->addTexture(*quartered);
    atlas->flush();
    // cached counts the regions in use, here the two big textures and the quartered one. textures
    // counts those still waiting to be copied, so a flush brings it to 0.
    EXPECT_EQ(atlas->getStats(),
        "size=64x64 cached=3 | nearest:layers=1 textures=0 free=3 inactive=0 | "
        "linear:layers=1 textures=0 free=3 inactive=0");
    ASSERT_NE(smoothBig->getAtlasRegion(AtlasType::Foreground), nullptr);
    EXPECT_EQ(smoothBig->getAtlasRegion(AtlasType::Map), nullptr);
    // The flush draws into the layers' frame buffers and must bind the context's own one again
    // afterwards.
    EXPECT_EQ(FrameBuffer::getBoundName(), m_graphics->context().frameBuffer());

    const std::vector<Color> nearest = readFrameBuffer(*atlas->getLayerFrameBuffer(AtlasFilter::Nearest, 0));
    EXPECT_EQ(nearest[0], green);
    // Pixels are stored row by row, 64 to a row, so this is the last pixel of the 8 x 8 texture,
    // at index 455.
    EXPECT_EQ(nearest[7 * 64 + 7], green);

    const std::vector<Color> linear = readFrameBuffer(*atlas->getLayerFrameBuffer(AtlasFilter::Linear, 0));
    const AtlasRegion* region = quartered->getAtlasRegion(AtlasType::Foreground);
    ASSERT_NE(region, nullptr);
    // The framed 8 x 8 texture placed before takes 12 pixels of the row, and this one's own frame
    // adds 2.
    EXPECT_EQ((std::pair{region->x, region->y}), (std::pair{14, 2}));
    // Takes positions relative to the region, so negative ones and those above 7 fall in the
    // frame. (-2, -2) is column 12 of row 0, index 12.
    const auto at = [&](int x, int y) { return linear[static_cast<size_t>((region->y + y) * 64 + region->x + x)]; };
    struct Sample
    {
        int x, y;
        Color expected;
    };
    // The first four are the texture's corners. The rest lie in the frame and take the colour of
    // the nearest edge pixel: (4, -2) is above the right half and so green, (3, 8) below the left
    // half and so blue.
    const Sample samples[] = {
        {0, 0, red},
        {7, 0, green},
        {0, 7, blue},
        {7, 7, white},
        // The frame repeats the edge pixels, corners included.
        {-2, -2, red},
        {-1, 3, red},
        {9, 0, green},
        {9, 9, white},
        {3, 8, blue},
        {4, -2, green},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(testing::Message() << "at " << sample.x << ", " << sample.y);
        EXPECT_EQ(at(sample.x, sample.y), sample.expected);
    }
    // Blending is back on, and the painter clips nothing.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(g_painter->getClipRect().isValid());

    // Drawn from its layer at the region's offset, the copy looks like the texture.
    clearSurface(Color::black);
    g_painter->setColor(Color::white);
    // The matrix has to be the layer's, because the source rectangle below is given in texels of
    // the 64 x 64 layer and not of the texture.
    g_painter->setTexture(region->layerTexture->getGlName(), region->layerTexture->getTextureMatrix());
    CoordsBuffer coords;
    coords.addRect(Rect(0, 0, 8, 8), Rect(region->x, region->y, 8, 8));
    g_painter->drawCoords(coords);
    EXPECT_TRUE(pixelNear(0, 0, red));
    EXPECT_TRUE(pixelNear(7, 0, green));
    EXPECT_TRUE(pixelNear(0, 7, blue));
    EXPECT_TRUE(pixelNear(7, 7, white));
}

// A texture that went away between its placement and the flush was once
// still copied, and its given-up region marked ready for the next texture
// of its size before that one's pixels were in.
TEST_F(TextureAtlasTest, aRegionGivenUpBeforeTheFlushIsNotCopied)
{
    const auto atlas = TextureAtlas::createMapAtlas(64);
    const auto texture = uploaded(Size(8, 8), false);
    atlas->addTexture(*texture);
    // Fetched before the removal, since the region cannot be found by name afterwards.
    const AtlasRegion* region = atlas->findRegion(texture->getGlName());
    atlas->removeTexture(texture->getGlName());

    GlCallRecorder gl;
    atlas->flush();
    EXPECT_EQ(gl.count("drawArrays"), 0u);
    EXPECT_FALSE(region->isReady());
    // The given-up region counts as inactive, waiting for a texture of its size. Its space is not
    // handed back, so the three free rectangles are those left by the placement.
    EXPECT_EQ(atlas->getStats(),
        "size=64x64 cached=0 | nearest:layers=1 textures=0 free=3 inactive=1 | "
        "linear:layers=0 textures=0 free=0 inactive=0");
}

// Runs the global atlas manager, since textures report changes and destruction to that one and not
// to atlases made locally in a test.
class TextureAtlasManagerGlTest : public TextureAtlasTest
{
protected:
    // The limit is set after the context is up and before init, which reads it: the map atlas asks
    // for 0 and so gets 96, while the foreground one gets its 64.
    void SetUp() override
    {
        TextureAtlasTest::SetUp();
        g_graphics.setMaxTextureSize(96);
        g_atlas.init(0, 64);
    }

    // The atlases go while the context is still there, as their layers own GL textures. The limit
    // is global and is reset last.
    void TearDown() override
    {
        g_atlas.terminate();
        TextureAtlasTest::TearDown();
        g_graphics.setMaxTextureSize(-1);
    }
};

TEST_F(TextureAtlasManagerGlTest, aSizeOfZeroTakesTheLargestTexture)
{
    ASSERT_NE(g_atlas.getMapAtlas(), nullptr);
    EXPECT_EQ(g_atlas.getMapAtlas()->getWidth(), 96);
    // The manager's text is the two atlases' own texts, joined.
    EXPECT_EQ(g_atlas.getStats(), "map=" + g_atlas.getMapAtlas()->getStats() + " | fg=" + g_atlas.getForegroundAtlas()->getStats());
}

TEST_F(TextureAtlasManagerGlTest, changingTheSmoothingGivesTheRegionsUpAndSetsTheFilter)
{
    const auto texture = uploaded(Size(8, 8), false);
    const auto& atlas = g_atlas.getForegroundAtlas();
    atlas->addTexture(*texture);
    // Placed in both atlases but flushed in the foreground one alone, so a ready region and a
    // waiting one both have to be given up.
    g_atlas.getMapAtlas()->addTexture(*texture);
    atlas->flush();
    ASSERT_NE(texture->getAtlasRegion(AtlasType::Foreground), nullptr);

    GlCallRecorder gl;
    texture->setSmooth(true);
    EXPECT_EQ(texture->getAtlasRegion(AtlasType::Foreground), nullptr);
    EXPECT_EQ(atlas->findRegion(texture->getGlName()), nullptr);
    EXPECT_EQ(g_atlas.getMapAtlas()->findRegion(texture->getGlName()), nullptr);
    // The nearest region is kept for another texture of that size. The smooth texture cannot use
    // it, having no room there for its frame.
    EXPECT_EQ(atlas->getSpace(AtlasFilter::Nearest).getInactiveSizeCount(), 1u);
    // Drawn from its own texture where no atlas takes it, it must be smooth there too.
    EXPECT_EQ(std::ranges::count(gl.calls(), GlCallRecorder::call("texParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)), 1);

    // Placed again, it goes to the linear group.
    atlas->addTexture(*texture);
    // Checked before the next line reads through the pointer.
    ASSERT_NE(atlas->findRegion(texture->getGlName()), nullptr);
    EXPECT_EQ(atlas->findRegion(texture->getGlName())->filter, AtlasFilter::Linear);
}

TEST_F(TextureAtlasManagerGlTest, aDestroyedTextureGivesItsRegionsUp)
{
    auto texture = uploaded(Size(8, 8), true);
    // Needed for the lookup after the texture has gone.
    const uint32_t glName = texture->getGlName();
    const auto& atlas = g_atlas.getForegroundAtlas();
    atlas->addTexture(*texture);
    // Drops the last owner. No flush has run, so a region still waiting to be copied is given up
    // as well.
    texture.reset();
    EXPECT_EQ(atlas->findRegion(glName), nullptr);
    EXPECT_EQ(atlas->getSpace(AtlasFilter::Linear).getInactiveSizeCount(), 1u);
}

} // namespace
