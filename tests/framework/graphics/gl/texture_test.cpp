/*
 * Follows textures from creation through upload, filtering and drawing to deletion, and checks the
 * table of matrices that textures of one size share. An image given to a texture stays pending
 * until uploadPending or the first bind through the painter sends it to GL. Changes and
 * destruction on other threads reach GL when g_mainThreadDispatcher is polled. Plain tests need no
 * context and look at flags and sizes, while TextureGlTest cases have one. The statistics and the
 * matrix table are global, so tests compare them with values taken earlier.
 */
#include <framework/core/stats.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturematrixtable.h>
#include <framework/graphics/image/image.h>

#include <support/colors.h>
#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/texturepixels.h>

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

using Calls = std::vector<std::string>;
using Orientation = TextureMatrixTable::Orientation;

// For tests in which the pixels do not matter. The texture has its size and a pending image, but
// no GL name until it is uploaded.
TexturePtr textureOf(const Size& size, MipmapChain mipmaps = MipmapChain::None)
{
    return std::make_shared<Texture>(imageOf(size, {}), mipmaps);
}

TEST(TextureTest, idsCountUpAndAreWhatATextureWithoutGlStorageHashesBy)
{
    const Texture first;
    const Texture second;
    EXPECT_GE(first.getUniqueId(), Texture::kFirstId);
    // Holds as long as nothing else creates a texture between the two declarations.
    EXPECT_EQ(second.getUniqueId(), first.getUniqueId() + 1);
    EXPECT_EQ(first.getHash(), Texture::hashOf(first.getUniqueId()));
    // The first step of MurmurHash3's 64-bit finaliser.
    EXPECT_EQ(Texture::hashOf(1), 0xff51afd7ed558ccdull ^ (0xff51afd7ed558ccdull >> 33));
    // The product is far beyond 64 bits, so this also pins down that the hash wraps as unsigned
    // arithmetic does.
    EXPECT_EQ(Texture::hashOf(65535), (65535 * 0xff51afd7ed558ccdull) ^ ((65535 * 0xff51afd7ed558ccdull) >> 33));
}

TEST(TextureTest, aDefaultTextureIsEmpty)
{
    const Texture texture;
    // A size of -1 by -1 marks a texture that has not been sized yet; its matrix index is then 0.
    EXPECT_EQ(texture.getSize(), Size(-1, -1));
    EXPECT_EQ(texture.getMatrixIndex(), 0);
    EXPECT_EQ(texture.getGlName(), 0u);
    EXPECT_EQ(texture.getFlags(), 0);
    EXPECT_FALSE(texture.hasPendingImage());
}

TEST(TextureTest, constructionAndDestructionAreCounted)
{
    // The counters run on across tests, so the differences are what is compared.
    const uint32_t created = g_stats.getCount(StatsCounter::TexturesCreated);
    const uint32_t destroyed = g_stats.getCount(StatsCounter::TexturesDestroyed);
    {
        // One texture from each constructor, all destroyed at the end of the block, so each
        // counter must go up by 3.
        const Texture plain;
        const Texture sized(Size(4, 4));
        const Texture fromImage(imageOf(Size(2, 2), {}), MipmapChain::None);
    }
    EXPECT_EQ(g_stats.getCount(StatsCounter::TexturesCreated) - created, 3u);
    EXPECT_EQ(g_stats.getCount(StatsCounter::TexturesDestroyed) - destroyed, 3u);
}

TEST(TextureMatrixTableTest, theKeyPacksOrientationWidthAndHeight)
{
    // Bit 0 holds the orientation, the width starts at bit 1 and the height at bit 33. For 3 x 5
    // that is 6 plus 5 shifted left by 33, and the upside-down key is one higher.
    EXPECT_EQ(TextureMatrixTable::keyOf(Size(3, 5), Orientation::Normal), (3ull << 1) | (5ull << 33));
    EXPECT_EQ(TextureMatrixTable::keyOf(Size(3, 5), Orientation::UpsideDown), 1 | (3ull << 1) | (5ull << 33));
}

TEST(TextureMatrixTableTest, matricesTurnTexelsIntoGlCoordinates)
{
    // The scales are 1/4 and 1/8, so texel (4, 8) lands on (1, 1). Upside down, y is scaled by
    // -1/8 and moved by 1, which sends row 0 to 1 and row 8 to 0.
    EXPECT_EQ(TextureMatrixTable::matrixOf(Size(4, 8), Orientation::Normal).cells(), (Matrix3::Cells{0.25f, 0, 0, 0, 0.125f, 0, 0, 0, 1}));
    EXPECT_EQ(
        TextureMatrixTable::matrixOf(Size(4, 8), Orientation::UpsideDown).cells(), (Matrix3::Cells{0.25f, 0, 0, 0, -0.125f, 0, 0, 1, 1}));
}

TEST(TextureMatrixTableTest, texturesOfOneSizeShareAMatrixAndUpsideDownOnesGetAnother)
{
    // No other test here uses this size. Its upside-down matrix is therefore not in the shared
    // table yet, which the growth by exactly one below relies on.
    const auto first = textureOf(Size(771, 13));
    const size_t tableSize = g_textureMatrices.size();
    const auto second = textureOf(Size(771, 13));
    EXPECT_EQ(g_textureMatrices.size(), tableSize);
    EXPECT_EQ(second->getMatrixIndex(), first->getMatrixIndex());
    EXPECT_EQ(first->getTextureMatrix(), second->getTextureMatrix());
    ASSERT_NE(first->getTextureMatrix(), nullptr);
    EXPECT_EQ(*first->getTextureMatrix(), TextureMatrixTable::matrixOf(Size(771, 13), Orientation::Normal));

    second->setUpsideDown(true);
    EXPECT_NE(second->getMatrixIndex(), first->getMatrixIndex());
    EXPECT_EQ(*second->getTextureMatrix(), TextureMatrixTable::matrixOf(Size(771, 13), Orientation::UpsideDown));
    EXPECT_EQ(g_textureMatrices.size(), tableSize + 1);

    // Sizing a texture to its own size again leaves the table alone.
    EXPECT_TRUE(first->setupSize(Size(771, 13)));
    EXPECT_EQ(g_textureMatrices.size(), tableSize + 1);
    // Indices run from 0 to size() - 1, so this one is just past the end and gives null rather
    // than a matrix.
    EXPECT_EQ(g_textureMatrices.get(static_cast<uint16_t>(g_textureMatrices.size())), nullptr);
}

// Sets a texture size limit by hand, without a context. g_graphics is global, so TearDown puts -1
// back to keep the limit away from other tests.
class TextureSizeLimitTest : public testing::Test
{
protected:
    void SetUp() override { g_graphics.setMaxTextureSize(8192); }
    void TearDown() override { g_graphics.setMaxTextureSize(-1); }
};

TEST_F(TextureSizeLimitTest, aSizeBeyondTheCardsLimitIsRefusedAndLogged)
{
    LogCapture log;
    // One pixel too wide. The object is still made, but it keeps the size of an unsized texture.
    const auto texture = textureOf(Size(8193, 10));
    EXPECT_EQ(texture->getSize(), Size(-1, -1));
    EXPECT_EQ(log.lines(),
        std::vector<std::string>{"ERROR: loading texture with size 8193x10 failed, the maximum size allowed by the "
                                 "graphics card is 8192x8192, to prevent crashes the texture will be displayed as a "
                                 "blank texture"});

    EXPECT_TRUE(texture->setupSize(Size(0, 0)));
    // Too tall this time, and the refusal leaves the 0 x 0 size accepted just before.
    EXPECT_FALSE(texture->setupSize(Size(10, 8193)));
    EXPECT_EQ(texture->getSize(), Size(0, 0));
    // The limit itself is allowed in both directions.
    EXPECT_TRUE(texture->setupSize(Size(8192, 8192)));
}

TEST(TextureFlagsTest, withoutGlStorageTheSettersOnlyChangeFlags)
{
    GlCallRecorder gl;
    const auto texture = textureOf(Size(4, 4));
    texture->setSmooth(true);
    texture->setRepeat(true);
    texture->buildHardwareMipmaps();
    texture->setInAtlas();
    EXPECT_TRUE(texture->isSmooth());
    EXPECT_TRUE(texture->isRepeat());
    EXPECT_TRUE(texture->hasHardwareMipmaps());
    EXPECT_TRUE(texture->isAtlasEligible());
    // Four setters give four bits, 0x4b together. Comparing the whole value also shows that no
    // other flag was touched.
    EXPECT_EQ(texture->getFlags(), 0x01 | 0x02 | 0x08 | 0x40);
    EXPECT_TRUE(gl.calls().empty()) << testing::PrintToString(gl.calls());
}

TEST(TextureFlagsTest, texturesMadeOffTheMainThreadMakeNoGlCall)
{
    GlCallRecorder gl;
    TexturePtr texture;
    // The worker writes to the local pointer, so it has to be joined before the pointer is read
    // here.
    std::thread worker([&] {
        texture = textureOf(Size(8, 8));
        texture->setSmooth(true);
    });
    worker.join();
    EXPECT_TRUE(texture->hasPendingImage());
    EXPECT_TRUE(gl.calls().empty());
}

class TextureGlTest : public GlContextFixture
{
protected:
    // How often the texture parameter was sent with that value.
    static size_t timesSet(const GlCallRecorder& gl, GLenum parameter, GLenum value)
    {
        // Matches the full recorded call, so target, parameter and value must all agree for a call
        // to count.
        return static_cast<size_t>(std::ranges::count(gl.calls(), GlCallRecorder::call("texParameteri", GL_TEXTURE_2D, parameter, value)));
    }
};

TEST_F(TextureGlTest, theImageIsUploadedOnTheFirstBindThroughThePainter)
{
    clearSurface(Color::black);
    const auto texture = std::make_shared<Texture>(imageOf(Size(2, 2), {kRed, kGreen, kBlue, kWhite}), MipmapChain::None);
    // Recording starts before the first bind, so the name, the upload and the default parameters
    // are all seen.
    GlCallRecorder gl;
    EXPECT_EQ(texture->getGlName(), 0u);

    g_painter->setTexture(texture);
    EXPECT_EQ(gl.count("genTextures"), 1u);
    EXPECT_EQ(gl.callsOf("texImage2D"),
        Calls{GlCallRecorder::call("texImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, "ptr")});
    const uint32_t glName = texture->getGlName();
    ASSERT_NE(glName, 0u);
    EXPECT_FALSE(texture->hasPendingImage());
    // From the upload on, the hash comes from the GL name and no longer from the unique id.
    EXPECT_EQ(texture->getHash(), Texture::hashOf(glName));
    EXPECT_EQ(g_painter->getTexture(), glName);
    EXPECT_EQ(g_painter->getTextureMatrix(), texture->getTextureMatrix());
    // Nearest and clamped by default.
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_MIN_FILTER, GL_NEAREST), 1u);
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE), 1u);

    // Forgets the upload, so that the empty list below shows that binding the same texture again
    // costs no call.
    gl.clear();
    g_painter->setTexture(texture);
    EXPECT_TRUE(gl.calls().empty()) << testing::PrintToString(gl.calls());

    CoordsBuffer coords;
    // Two texels are stretched over four pixels each way, so each texel covers a 2 x 2 block and
    // the four corners show the four colours.
    coords.addRect(Rect(0, 0, 4, 4), Rect(0, 0, 2, 2));
    g_painter->drawCoords(coords);
    EXPECT_TRUE(pixelNear(0, 0, kRed));
    EXPECT_TRUE(pixelNear(3, 0, kGreen));
    EXPECT_TRUE(pixelNear(0, 3, kBlue));
    EXPECT_TRUE(pixelNear(3, 3, kWhite));
}

TEST_F(TextureGlTest, aTextureMadeOnAnotherThreadIsUploadedWhenTheMainThreadBindsIt)
{
    clearSurface(Color::black);
    TexturePtr texture;
    // The worker can only prepare the image. The upload has to wait for the bind on the thread
    // with the context.
    std::thread worker([&] { texture = std::make_shared<Texture>(imageOf(Size(1, 1), {kGreen}), MipmapChain::None); });
    worker.join();
    g_painter->setTexture(texture);
    CoordsBuffer coords;
    coords.addRect(Rect(0, 0, 2, 2), Rect(0, 0, 1, 1));
    g_painter->drawCoords(coords);
    EXPECT_TRUE(pixelNear(1, 1, kGreen));
}

TEST_F(TextureGlTest, aMipmapChainUploadsEveryHalvedLevel)
{
    const auto texture = textureOf(Size(4, 2), MipmapChain::Build);
    EXPECT_TRUE(texture->hasMipmapChain());
    GlCallRecorder gl;
    texture->uploadPending();
    // Builds the text of the upload expected for one level.
    const auto level = [](int number, int width, int height) {
        return GlCallRecorder::call("texImage2D", GL_TEXTURE_2D, number, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, "ptr");
    };
    // Each side is halved until it reaches 1 and then stays there: 4 x 2, 2 x 1, 1 x 1.
    EXPECT_EQ(gl.callsOf("texImage2D"), (Calls{level(0, 4, 2), level(1, 2, 1), level(2, 1, 1)}));
    // Only GL's own mipmaps pick a mipmap filter.
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_MIN_FILTER, GL_NEAREST), 1u);
    EXPECT_EQ(texture->getSize(), Size(4, 2));
}

TEST_F(TextureGlTest, hardwareMipmapsAreGeneratedOnceWithAMipmapFilter)
{
    const auto texture = textureOf(Size(4, 4));
    texture->setSmooth(true);
    texture->uploadPending();
    // Started after the upload, whose own filter calls would otherwise be counted too.
    GlCallRecorder gl;
    texture->buildHardwareMipmaps();
    texture->buildHardwareMipmaps();
    EXPECT_EQ(gl.count("generateMipmap"), 1u);
    // Being smooth, the texture blends within and between mipmap levels when shrunk. GL has no
    // mipmap filters for magnifying, so that one is plain linear.
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR), 1u);
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_MAG_FILTER, GL_LINEAR), 1u);
}

TEST_F(TextureGlTest, smoothingAndWrappingAreSentOnlyWhenTheyChange)
{
    const auto texture = textureOf(Size(4, 4));
    texture->uploadPending();
    GlCallRecorder gl;
    // Both are off by default, so turning them off changes nothing and sends nothing.
    texture->setSmooth(false);
    texture->setRepeat(false);
    EXPECT_TRUE(gl.calls().empty());

    texture->setSmooth(true);
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_MIN_FILTER, GL_LINEAR), 1u);
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_MAG_FILTER, GL_LINEAR), 1u);
    texture->setRepeat(true);
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_WRAP_S, GL_REPEAT), 1u);
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_WRAP_T, GL_REPEAT), 1u);
}

TEST_F(TextureGlTest, smoothingChangedOnAnotherThreadReachesGlOnTheMainThread)
{
    const auto texture = textureOf(Size(4, 4));
    texture->uploadPending();
    GlCallRecorder gl;
    std::thread worker([&] { texture->setSmooth(true); });
    worker.join();
    // The flag changes at once on the worker, while the GL calls wait for the poll below.
    EXPECT_TRUE(texture->isSmooth());
    EXPECT_TRUE(gl.calls().empty());

    g_mainThreadDispatcher.poll();
    EXPECT_EQ(timesSet(gl, GL_TEXTURE_MIN_FILTER, GL_LINEAR), 1u);
}

TEST_F(TextureGlTest, theGlNameOfATextureDroppedElsewhereIsDeletedByPostedWork)
{
    auto texture = textureOf(Size(2, 2));
    texture->uploadPending();
    // Kept aside because the texture is gone by the time the name is checked.
    const uint32_t glName = texture->getGlName();
    GlCallRecorder gl;
    // The texture's one owner is moved into the thread, so the reset destroys it there. The lambda
    // is mutable so that it may reset what it captured.
    std::thread worker([dropped = std::move(texture)]() mutable { dropped.reset(); });
    worker.join();
    EXPECT_EQ(gl.count("deleteTextures"), 0u);

    g_mainThreadDispatcher.poll();
    EXPECT_EQ(gl.count("deleteTextures"), 1u);
    EXPECT_FALSE(glIsTexture(glName));
}

TEST_F(TextureGlTest, thePainterForgetsADeletedTextureItHadBound)
{
    auto texture = textureOf(Size(2, 2));
    g_painter->setTexture(texture);
    ASSERT_NE(g_painter->getTexture(), 0u);
    texture.reset();
    // Without this, a new texture that got the same name from GL would look bound already, and its
    // bind would be skipped.
    EXPECT_EQ(g_painter->getTexture(), 0u);
}

TEST_F(TextureGlTest, aTextureDestroyedAfterTheContextWasShutDownPostsNothing)
{
    auto texture = textureOf(Size(2, 2));
    texture->uploadPending();
    // The context ends while the texture still has a GL name. Recording starts afterwards, so the
    // shutdown's own calls do not count.
    g_graphics.terminate();
    GlCallRecorder gl;
    std::thread worker([dropped = std::move(texture)]() mutable { dropped.reset(); });
    worker.join();
    g_mainThreadDispatcher.poll();
    EXPECT_TRUE(gl.calls().empty());
}

TEST_F(TextureGlTest, aSizedTextureHasGlStorageAtOnce)
{
    GlCallRecorder gl;
    // Unlike a texture made from an image, one made from a size does not wait for a bind or
    // uploadPending.
    const Texture texture(Size(16, 8));
    EXPECT_NE(texture.getGlName(), 0u);
    EXPECT_EQ(gl.callsOf("texImage2D"),
        Calls{GlCallRecorder::call("texImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 16, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, "ptr")});
}

} // namespace
