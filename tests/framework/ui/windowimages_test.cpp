/*
 * Drives WindowImages against a FakeWindow, which records the icons and cursors it is handed
 * instead of showing them. Where a test needs a file, it writes a PNG below work in the fixture's
 * real directory and loads it through the virtual path, so work/icon.png is reached as /icon.
 * Success is read from the recorded pixels, sizes and frame durations; failure from a logged
 * error, a cursor id of -1 and a record that stays empty.
 */
#include <framework/ui/windowimages.h>
#include <framework/graphics/image/image.h>

#include <support/fakewindow.h>
#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <vector>

namespace {

using Pixels = std::vector<uint8_t>;
using testing::HasSubstr;

class WindowImagesTest : public testing::Test, public VfsFixture
{
protected:
    void writePng(std::string_view path, uint32_t width, uint32_t height, const Pixels& pixels) const
    {
        const Bytes file = PngBuilder::rgbaImage(width, height, pixels);
        writeReal(path, std::string(file.begin(), file.end()));
    }

    // Must come before images, which is built from it and hands icons and cursors on to it.
    FakeWindow window;
    WindowImages images{window};
};

TEST_F(WindowImagesTest, theIconGoesToTheWindowAsItsPixels)
{
    writePng("work/icon.png", 2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    images.setIcon("/icon");
    ASSERT_EQ(window.icons.size(), 1u);
    EXPECT_EQ(window.icons[0].size, Size(2, 1));
    EXPECT_EQ(window.icons[0].pixels, (Pixels{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(WindowImagesTest, anIconFileThatDoesNotLoadLeavesTheIcon)
{
    const LogCapture log;
    images.setIcon("/missing.png");
    EXPECT_TRUE(window.icons.empty());
    EXPECT_TRUE(log.saw("ERROR: unable to load icon file /missing.png"));
}

TEST_F(WindowImagesTest, aStillImageIsACursorOfOneFrame)
{
    writePng("work/cursor.png", 1, 1, {9, 9, 9, 255});
    EXPECT_EQ(images.loadMouseCursor("/cursor.png", {5, 7}), 0);
    ASSERT_EQ(window.createdCursors.size(), 1u);
    const FakeWindow::CreatedCursor& cursor = window.createdCursors[0];
    EXPECT_EQ(cursor.hotSpot, Point(5, 7));
    ASSERT_EQ(cursor.frames.size(), 1u);
    EXPECT_EQ(cursor.frames[0].image.pixels, (Pixels{9, 9, 9, 255}));
    EXPECT_EQ(cursor.frames[0].duration, 0);
}

TEST_F(WindowImagesTest, anAnimatedImageIsACursorOfItsFramesAndDelays)
{
    // One RGBA pixel per frame; only its red value differs, so that the test can tell the frames
    // apart.
    const auto frame = [](uint16_t red) { return PngBuilder::rawRows({1, 1, 6, 8, {red, 0, 0, 255}}); };
    PngBuilder builder;
    builder.header(1, 1, 8, 6).animationControl(3, 0);
    // The first frame's pixels travel in the ordinary image data, the later ones in frame data.
    // The delay is the fraction 1/10 or 2/10 of a second, which must come out as 100 and 200 ms.
    builder.frameControl(1, 1, 0, 0, 1, 10, 0, 0).imageData(frame(10));
    builder.frameControl(1, 1, 0, 0, 1, 10, 0, 0).frameData(frame(20));
    builder.frameControl(1, 1, 0, 0, 2, 10, 0, 0).frameData(frame(30));
    writeReal("work/busy.png", builder.end().text());

    ASSERT_EQ(images.loadMouseCursor("/busy.png", {0, 0}), 0);
    const std::vector<CursorFrame>& frames = window.createdCursors.at(0).frames;
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].image.pixels, (Pixels{static_cast<uint8_t>(10 * (i + 1)), 0, 0, 255}));
        EXPECT_EQ(frames[i].duration, i < 2 ? 100 : 200);
    }
}

TEST_F(WindowImagesTest, cursorsNeedImagesThatLoadWithFourChannels)
{
    const LogCapture log;
    EXPECT_EQ(images.loadMouseCursor("/missing.png", {0, 0}), -1);
    EXPECT_TRUE(log.saw("ERROR: unable to load cursor image file /missing.png"));

    // Built in memory rather than loaded, so the channel check is shown to apply to
    // createMouseCursor itself.
    const auto rgb = std::make_shared<Image>(Size(2, 2), 3);
    EXPECT_EQ(images.createMouseCursor(rgb, {0, 0}), -1);
    EXPECT_TRUE(log.saw("ERROR: the cursor image must have 4 channels"));
    EXPECT_TRUE(window.createdCursors.empty());
}

TEST_F(WindowImagesTest, cursorsAreAtMostTheLargestCursorASide)
{
    // The limit is on each side and not on the area: 256x256 passes, while 257x1 is refused though
    // it has far fewer pixels.
    const struct
    {
        Size size;
        bool made;
    } rows[] = {{{256, 256}, true}, {{257, 1}, false}, {{1, 257}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size.width * 1000 + row.size.height);
        // A capture per row keeps an earlier row's error from answering for this one.
        const LogCapture log;
        const bool made = images.createMouseCursor(std::make_shared<Image>(row.size, 4), {0, 0}) >= 0;
        EXPECT_EQ(made, row.made);
        EXPECT_EQ(log.saw(fmt::format("ERROR: the cursor image is {}x{} pixels, more than 256 a side", row.size.width, row.size.height)),
            !row.made);
    }
    EXPECT_EQ(window.createdCursors.size(), 1u);
}

}
