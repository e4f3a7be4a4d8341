/*
 * Draws into frame buffers on a software GL context and checks the pixels, the GL binding and the
 * painter's state. A frame buffer needs resize before it can be bound; bind redirects the painter
 * to it until the matching release, and prepare followed by draw puts its texture on the current
 * target. Most drawing tests share a buffer with four coloured quarters, so any flip, crop or
 * shift shows up as a wrong corner. The screenshot tests also wait for the thread pool before they
 * look at the files.
 */
#include <framework/core/threadpool.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <support/colors.h>
#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/texturepixels.h>
#include <support/vfsfixture.h>

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Asks GL itself, so the tests do not depend on the name FrameBuffer keeps in getBoundName.
GLuint boundFrameBuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

class FrameBufferTest : public GlContextFixture
{
protected:
    // Draws on whichever target is bound and leaves the painter's colour changed, which
    // quarteredFrameBuffer has to undo.
    void fillRect(const Rect& rect, const Color& color)
    {
        CoordsBuffer coords;
        coords.addRect(rect);
        g_painter->setColor(color);
        g_painter->drawCoords(coords);
    }

    // An 8 x 8 frame buffer of four 4 x 4 quarters: red, green on top, blue,
    // white below.
    FrameBufferPtr quarteredFrameBuffer()
    {
        auto frameBuffer = std::make_shared<FrameBuffer>();
        // Set before resize, because changing the smoothing discards the texture. Without
        // smoothing the quarters keep hard edges when they are drawn enlarged.
        frameBuffer->setSmooth(false);
        frameBuffer->resize(Size(8, 8));
        frameBuffer->bind();
        fillRect(Rect(0, 0, 4, 4), kRed);
        fillRect(Rect(4, 0, 4, 4), kGreen);
        fillRect(Rect(0, 4, 4, 4), kBlue);
        fillRect(Rect(4, 4, 4, 4), kWhite);
        frameBuffer->release();
        // Textured draws are tinted by the painter's colour.
        g_painter->setColor(kWhite);
        return frameBuffer;
    }
};

TEST_F(FrameBufferTest, resizingToTheTexturesOwnSizeKeepsTheTexture)
{
    FrameBuffer frameBuffer;
    EXPECT_FALSE(frameBuffer.isValid());
    EXPECT_TRUE(frameBuffer.resize(Size(16, 8)));
    const TexturePtr texture = frameBuffer.getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isUpsideDown());
    EXPECT_TRUE(texture->isSmooth());

    // resize returns whether it built a new texture. With an unchanged size it returns false and
    // keeps the old one, contents included.
    EXPECT_FALSE(frameBuffer.resize(Size(16, 8)));
    EXPECT_EQ(frameBuffer.getTexture(), texture);
    EXPECT_TRUE(frameBuffer.resize(Size(8, 8)));
    EXPECT_NE(frameBuffer.getTexture(), texture);
}

TEST_F(FrameBufferTest, changingTheSmoothingRebuildsTheTextureAtTheSameSize)
{
    FrameBuffer frameBuffer;
    frameBuffer.resize(Size(8, 8));
    frameBuffer.setSmooth(false);
    // The buffer stays invalid until the next resize, which has to build a texture even though the
    // size is the same as before.
    EXPECT_FALSE(frameBuffer.isValid());
    EXPECT_TRUE(frameBuffer.resize(Size(8, 8)));
    EXPECT_FALSE(frameBuffer.getTexture()->isSmooth());
}

TEST_F(FrameBufferTest, itsTextureIsAttachedWithoutComplaint)
{
    LogCapture log;
    FrameBuffer frameBuffer;
    frameBuffer.resize(Size(8, 8));
    EXPECT_NE(frameBuffer.getGlName(), 0u);
    EXPECT_TRUE(log.lines().empty()) << log.text();
    // Attaching gives the target back.
    EXPECT_EQ(boundFrameBuffer(), m_graphics->context().frameBuffer());
}

TEST_F(FrameBufferTest, nestedFrameBuffersGiveTheTargetBackInTurn)
{
    FrameBuffer outer;
    outer.resize(Size(16, 16));
    FrameBuffer inner;
    inner.resize(Size(8, 4));

    // Binds nest like a stack: each release brings back the target and the resolution that were
    // current at its bind, so releases must run in reverse order. The last one returns to the
    // surface's own frame buffer, whose name is taken from the context and not assumed to be 0.
    outer.bind();
    EXPECT_EQ(boundFrameBuffer(), outer.getGlName());
    EXPECT_EQ(g_painter->getResolution(), Size(16, 16));
    inner.bind();
    EXPECT_EQ(boundFrameBuffer(), inner.getGlName());
    EXPECT_EQ(g_painter->getResolution(), Size(8, 4));
    EXPECT_EQ(g_painter->getProjectionMatrix(), Painter::orthographicProjection(Size(8, 4)));
    inner.release();
    EXPECT_EQ(boundFrameBuffer(), outer.getGlName());
    EXPECT_EQ(g_painter->getResolution(), Size(16, 16));
    outer.release();
    EXPECT_EQ(boundFrameBuffer(), m_graphics->context().frameBuffer());
    EXPECT_EQ(g_painter->getResolution(), kSurfaceSize);
    EXPECT_EQ(FrameBuffer::getBoundName(), m_graphics->context().frameBuffer());
}

TEST_F(FrameBufferTest, bindingClearsToTheClearColourUnlessToldNotTo)
{
    FrameBuffer frameBuffer;
    frameBuffer.resize(Size(4, 4));
    frameBuffer.setClearColor(kBlue);
    // Nothing is drawn between bind and release, so the 4 x 4 = 16 pixels read back show the clear
    // alone.
    frameBuffer.bind();
    frameBuffer.release();
    EXPECT_EQ(readFrameBuffer(frameBuffer), std::vector<Color>(16, kBlue));

    frameBuffer.setClearColor(Color::transparent);
    frameBuffer.bind();
    frameBuffer.release();
    EXPECT_EQ(readFrameBuffer(frameBuffer), std::vector<Color>(16, Color::transparent));

    frameBuffer.setClearColor(kRed);
    frameBuffer.bind();
    frameBuffer.release();
    // Red is left over from the bind before. With clearing off the new green must have no effect
    // and the old contents must survive the bind.
    frameBuffer.setClearOnBind(false);
    frameBuffer.setClearColor(kGreen);
    frameBuffer.bind();
    frameBuffer.release();
    EXPECT_EQ(readFrameBuffer(frameBuffer), std::vector<Color>(16, kRed));
}

TEST_F(FrameBufferTest, eachFlipShowsTheContentAsItSays)
{
    struct Case
    {
        const char* name;
        FrameBuffer::Flip flip;
        Color topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {"none", FrameBuffer::Flip::None, kRed, kGreen, kBlue, kWhite},
        {"mirror left-right", FrameBuffer::Flip::MirrorLeftRight, kGreen, kRed, kWhite, kBlue},
        {"upside down", FrameBuffer::Flip::UpsideDown, kBlue, kWhite, kRed, kGreen},
    };
    const FrameBufferPtr frameBuffer = quarteredFrameBuffer();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        clearSurface(Color::black);
        // The 8 x 8 texture is doubled onto x 10 to 25 and y 20 to 35. The probes take the four
        // corner pixels and one pixel just outside at either end, which would also catch a flip
        // that shifts the image.
        frameBuffer->prepare(Rect(10, 20, 16, 16), Rect(), Color::transparent, row.flip);
        frameBuffer->draw();
        EXPECT_TRUE(pixelNear(10, 20, row.topLeft));
        EXPECT_TRUE(pixelNear(25, 20, row.topRight));
        EXPECT_TRUE(pixelNear(10, 35, row.bottomLeft));
        EXPECT_TRUE(pixelNear(25, 35, row.bottomRight));
        EXPECT_TRUE(pixelNear(9, 20, Color::black));
        EXPECT_TRUE(pixelNear(26, 36, Color::black));
    }
}

TEST_F(FrameBufferTest, invalidRectsDrawTheWholeTextureAtItsOwnSize)
{
    const FrameBufferPtr frameBuffer = quarteredFrameBuffer();
    clearSurface(Color::black);
    // An invalid destination means the texture's own size at (0, 0), and an invalid source means
    // the whole texture. The 8 x 8 image therefore ends at pixel 7.
    frameBuffer->prepare(Rect(), Rect(), Color::transparent);
    frameBuffer->draw();
    EXPECT_TRUE(pixelNear(0, 0, kRed));
    EXPECT_TRUE(pixelNear(7, 0, kGreen));
    EXPECT_TRUE(pixelNear(0, 7, kBlue));
    EXPECT_TRUE(pixelNear(7, 7, kWhite));
    EXPECT_TRUE(pixelNear(8, 8, Color::black));
}

TEST_F(FrameBufferTest, aSourceRectPicksPartOfTheContent)
{
    const FrameBufferPtr frameBuffer = quarteredFrameBuffer();
    clearSurface(Color::black);
    // The source is the white lower right quarter, stretched over the whole destination, so no
    // other colour may show.
    frameBuffer->prepare(Rect(0, 0, 8, 8), Rect(4, 4, 4, 4), Color::transparent);
    frameBuffer->draw();
    EXPECT_TRUE(pixelNear(0, 0, kWhite));
    EXPECT_TRUE(pixelNear(7, 7, kWhite));
}

TEST_F(FrameBufferTest, withoutBlendingOnDrawTheTextureReplacesTheTarget)
{
    FrameBuffer frameBuffer;
    frameBuffer.resize(Size(4, 4));
    frameBuffer.bind();
    frameBuffer.release();

    clearSurface(kRed);
    // Without alpha writing the surface would keep its opaque alpha, and the comparison with
    // transparent below could not succeed.
    g_painter->setAlphaWriting(true);
    frameBuffer.prepare(Rect(), Rect(), Color::transparent);
    frameBuffer.draw();
    EXPECT_TRUE(pixelNear(0, 0, kRed));

    frameBuffer.setBlendingOnDraw(false);
    // Draws again from the same prepare, changing only the blending. The transparent texture now
    // overwrites the red instead of leaving it, and blending must be enabled again afterwards for
    // the draws that follow.
    frameBuffer.draw();
    EXPECT_TRUE(pixelNear(0, 0, Color::transparent));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

class FrameBufferScreenshotTest : public FrameBufferTest, public VfsFixture
{};

TEST_F(FrameBufferScreenshotTest, theContentIsSavedOpaqueAsAPng)
{
    const FrameBufferPtr frameBuffer = quarteredFrameBuffer();
    frameBuffer->doScreenshot("/shot.png", 0, 0);
    // The PNG is written on the thread pool, so the file may be read only after this wait.
    g_threadPool.wait();

    const std::string bytes = readReal("write/shot.png");
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getSize(), Size(8, 8));
    const auto pixel = [&](int x, int y) {
        // Pixels are RGBA, four bytes each, in rows of 8 from the top, so (0, 7) starts at byte 56
        // * 4 = 224.
        const uint8_t* rgba = image->getPixelData() + (y * 8 + x) * 4;
        return Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    };
    EXPECT_EQ(pixel(0, 0), kRed);
    EXPECT_EQ(pixel(7, 0), kGreen);
    EXPECT_EQ(pixel(0, 7), kBlue);
    EXPECT_EQ(pixel(7, 7), kWhite);
}

TEST_F(FrameBufferScreenshotTest, theOffsetsTrimTheSizeAndMoveTheReadOrigin)
{
    auto frameBuffer = std::make_shared<FrameBuffer>();
    frameBuffer->resize(Size(30, 24));
    {
        GlCallRecorder gl;
        frameBuffer->doScreenshot("/trimmed.png", 9, 9);
        // The offsets come off the size: 30 - 9 = 21 wide and 24 - 9 = 15 high. From the origin
        // (3, 6) the area ends at (24, 21), still inside the buffer.
        EXPECT_EQ(gl.callsOf("readPixels"),
            std::vector<std::string>{GlCallRecorder::call("readPixels", 3, 6, 21, 15, GL_RGBA, GL_UNSIGNED_BYTE, "ptr")});
    }
    g_threadPool.wait();
    EXPECT_TRUE(existsReal("write/trimmed.png"));
}

// An offset past the buffer's edge once made a negative size: it now reads
// nothing and says why.
TEST_F(FrameBufferScreenshotTest, anAreaOutsideTheBufferIsRefused)
{
    auto frameBuffer = std::make_shared<FrameBuffer>();
    frameBuffer->resize(Size(30, 24));
    GlCallRecorder gl;
    LogCapture log;
    // An offset of 40 would leave a width of 30 - 40 = -10. The second call leaves a height of 24
    // - 24 = 0, which is refused as well.
    frameBuffer->doScreenshot("/outside.png", 40, 0);
    frameBuffer->doScreenshot("/edge.png", 0, 24);
    // Waits although no file is expected: a write queued by mistake would be finished by now and
    // show up in the checks below.
    g_threadPool.wait();
    EXPECT_EQ(gl.count("readPixels"), 0u);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.saw("ERROR: Can't do map screenshot: "));
    EXPECT_FALSE(existsReal("write/outside.png"));
    EXPECT_FALSE(existsReal("write/edge.png"));
}

} // namespace
