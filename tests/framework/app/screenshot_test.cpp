// Window screenshots: the frame's pixels are read on the main thread and
// written upright and opaque as PNG by a worker.

#include <framework/app/screenshot.h>
#include <framework/core/threadpool.h>
#include <framework/graphics/image/image.h>

#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

namespace {

const Color kTranslucentRed(255, 0, 0, 128);
const Color kBlue(0, 0, 255, 255);

class ScreenshotTest : public GlContextFixture, public VfsFixture
{
protected:
    // The top half of the surface translucent red, the bottom half blue.
    void paintHalves() const
    {
        clearSurface(kBlue);
        // GL counts rows from the bottom: the upper half starts at row 32.
        // The painter keeps alpha writing off between draws.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, kSurfaceSize.height / 2, kSurfaceSize.width, kSurfaceSize.height / 2);
        glClearColor(1, 0, 0, 128 / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    ImagePtr savedImage(const std::string& file) const
    {
        const std::string bytes = readReal("write/" + file);
        return Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
};

Color pixelOf(const Image& image, int x, int y)
{
    const uint8_t* rgba = image.getPixelData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

TEST_F(ScreenshotTest, theFrameIsSavedUprightAndOpaque)
{
    paintHalves();
    ASSERT_TRUE(pixelNear(0, 0, kTranslucentRed));

    ScreenshotQueue screenshots;
    screenshots.add("screenshot.png");
    EXPECT_TRUE(screenshots.hasPending());
    screenshots.readFrame(kSurfaceSize);
    EXPECT_FALSE(screenshots.hasPending());
    g_threadPool.wait();

    const ImagePtr image = savedImage("screenshot.png");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getSize(), kSurfaceSize);
    // Row 0 of the file is the top of the frame, and every pixel is opaque.
    EXPECT_EQ(pixelOf(*image, 0, 0), Color(255, 0, 0, 255));
    EXPECT_EQ(pixelOf(*image, 63, 31), Color(255, 0, 0, 255));
    EXPECT_EQ(pixelOf(*image, 0, 32), kBlue);
    EXPECT_EQ(pixelOf(*image, 63, 63), kBlue);
}

TEST_F(ScreenshotTest, everyPendingNameGetsItsOwnFile)
{
    paintHalves();
    ScreenshotQueue screenshots;
    screenshots.add("a.png");
    screenshots.add("b.png");
    screenshots.readFrame(kSurfaceSize);
    g_threadPool.wait();
    for (const char* file : {"a.png", "b.png"}) {
        SCOPED_TRACE(file);
        const ImagePtr image = savedImage(file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(pixelOf(*image, 10, 60), kBlue);
    }
}

TEST_F(ScreenshotTest, aFileThatCannotBeWrittenIsLogged)
{
    auto pixels = std::make_shared<std::vector<uint8_t>>(4 * 4 * 4, 0);
    LogCapture log;
    saveScreenshot({Size(4, 4), pixels, "/no/such/folder/shot.png"});
    EXPECT_TRUE(log.saw("ERROR: Can't do screenshot: ")) << log.text();
}

// The program waits for the writes before it closes the file system.
TEST_F(ScreenshotTest, waitingForTheWritesLeavesEveryFileWritten)
{
    ScreenshotQueue screenshots;
    for (const char* file : {"one.png", "two.png", "three.png"})
        screenshots.add(file);
    screenshots.saveFrame(Size(2, 1), std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
    screenshots.waitForWrites();

    for (const char* file : {"one.png", "two.png", "three.png"}) {
        const ImagePtr image = savedImage(file);
        ASSERT_NE(image, nullptr) << file;
        EXPECT_EQ(pixelOf(*image, 1, 0), kBlue) << file;
    }
}

} // namespace
