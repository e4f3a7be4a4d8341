/*
 * Renders short texts as QR codes and inspects the image pixel by pixel, one pixel to a module.
 * The two colour helpers accept only opaque pure white or black, so a grey or translucent pixel
 * counts as neither. Text or borders that cannot be used must give a null image and a log entry.
 */
#include <framework/graphics/image/image.h>

#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <string>

namespace {

bool isWhite(const Image& image, int x, int y)
{
    // Rows follow each other without gaps, four bytes a pixel. The cast makes the multiplication
    // run in size_t.
    const uint8_t* pixel = image.getPixelData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255 && pixel[3] == 255;
}

bool isBlack(const Image& image, int x, int y)
{
    const uint8_t* pixel = image.getPixelData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0 && pixel[3] == 255;
}

TEST(QrCodeImage, VersionOneWithBorder)
{
    const ImagePtr image = Image::fromQrCode("HELLO", 4);
    ASSERT_TRUE(image);
    // 21 modules of a version 1 code and 4 on each side.
    EXPECT_EQ(image->getSize(), Size(29, 29));
    for (int i = 0; i < 29; ++i) {
        for (int border = 0; border < 4; ++border) {
            EXPECT_TRUE(isWhite(*image, i, border));
            EXPECT_TRUE(isWhite(*image, i, 28 - border));
            EXPECT_TRUE(isWhite(*image, border, i));
            EXPECT_TRUE(isWhite(*image, 28 - border, i));
        }
    }
    // The finder pattern of the top left corner: a dark ring, a light ring,
    // a dark centre.
    EXPECT_TRUE(isBlack(*image, 4, 4));
    // The finder pattern is 7 modules wide, so behind a border of 4 it spans 4 to 10.
    EXPECT_TRUE(isBlack(*image, 10, 4));
    EXPECT_TRUE(isWhite(*image, 5, 5));
    EXPECT_TRUE(isBlack(*image, 7, 7));
    // Turns a byte index back into a position: byte 128 is pixel 32, at column 3 of row 1.
    for (size_t i = 0; i < image->getPixels().size(); i += 4)
        EXPECT_TRUE(isWhite(*image, static_cast<int>(i / 4 % 29), static_cast<int>(i / 4 / 29)) ||
            isBlack(*image, static_cast<int>(i / 4 % 29), static_cast<int>(i / 4 / 29)));
}

TEST(QrCodeImage, NoBorder)
{
    const ImagePtr image = Image::fromQrCode("HELLO", 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), Size(21, 21));
    // With no border the corner of the finder pattern is the first pixel.
    EXPECT_TRUE(isBlack(*image, 0, 0));
}

TEST(QrCodeImage, RefusalsAreLogged)
{
    struct Case
    {
        const char* name;
        std::string text;
        int border;
    };
    // A version 40 code holds at most 7089 digits, fewer than the 8000 given. A border of 2^30 on
    // both sides adds 2^31, more than a 32-bit int can hold.
    for (const Case& row : {Case{"too long for version 40", std::string(8000, '7'), 4}, Case{"negative border", "HELLO", -1},
             Case{"absurd border", "HELLO", 1 << 30}}) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        EXPECT_EQ(Image::fromQrCode(row.text, row.border), nullptr);
        EXPECT_TRUE(log.saw("Failed to encode qr-code: '")) << testing::PrintToString(log.lines());
    }
}

}
