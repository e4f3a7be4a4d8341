/*
 * Checks the Image class: construction, loading from memory and from the virtual file system,
 * pixel edits, mipmaps and saving as PNG. Pictures are a few pixels large and written out as RGBA
 * values, so each expected result can be worked out by hand. The helpers turn pixel lists into
 * byte vectors, images or loaded files, and PngBuilder supplies the encoded input. Tests of
 * refused input also read the captured log, because a failed load returns null and gives its
 * reason only there. The file tests rely on VfsFixture for real folders behind the virtual paths.
 */
#include <framework/core/color.h>
#include <framework/core/exception.h>
#include <framework/graphics/image/image.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace {

using Pixel = std::array<uint8_t, 4>;
using Pixels = std::vector<uint8_t>;

// Lists pixels row by row from the top left, four bytes each in the order red, green, blue, alpha.
Pixels pixelsOf(std::initializer_list<Pixel> pixels)
{
    Pixels bytes;
    for (const Pixel& pixel : pixels)
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return bytes;
}

// The list must hold width * height pixels, as nothing here checks it. The byte vector is a
// temporary that dies with the return statement, so this relies on Image copying the bytes.
Image imageOf(int width, int height, std::initializer_list<Pixel> pixels)
{
    return Image(Size(width, height), 4, pixelsOf(pixels).data());
}

ImagePtr fromBytes(const Bytes& file)
{
    return Image::loadFromMemory(file.data(), file.size(), "test.png");
}

TEST(Image, ConstructionZeroesOrCopies)
{
    const Image blank(Size(2, 3));
    // 2 * 3 pixels of 4 bytes make 24.
    EXPECT_EQ(blank.getPixels(), Pixels(24, 0));
    EXPECT_EQ(blank.getBpp(), 4);
    EXPECT_FALSE(blank.isAnimated());
    EXPECT_EQ(blank.getLoopCount(), 0);
    EXPECT_EQ(imageOf(1, 1, {{1, 2, 3, 4}}).getPixels(), (Pixels{1, 2, 3, 4}));
    EXPECT_TRUE(Image(Size()).getPixels().empty());
}

TEST(Image, TransparencyIsAnyAlphaBelowOpaque)
{
    struct Case
    {
        const char* name;
        Pixels pixels;
        bool transparent;
    };
    const Case cases[] = {
        // Black is not transparent, however many zero bytes it holds.
        {"opaque black", pixelsOf({{0, 0, 0, 255}, {0, 0, 0, 255}}), false},
        {"opaque colours", pixelsOf({{1, 2, 3, 255}, {4, 5, 6, 255}}), false},
        {"one translucent pixel", pixelsOf({{0, 0, 0, 255}, {9, 9, 9, 254}}), true},
        {"one clear pixel", pixelsOf({{1, 1, 1, 0}, {2, 2, 2, 255}}), true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Goes through the decoder instead of the constructor, so the flag is tested as it is set
        // for loaded files.
        const ImagePtr image = fromBytes(PngBuilder::rgbaImage(2, 1, row.pixels));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->hasTransparentPixel(), row.transparent);
    }
}

TEST(Image, StillPngLoadsWithoutFrames)
{
    const ImagePtr image = fromBytes(PngBuilder::rgbaImage(2, 1, pixelsOf({{1, 2, 3, 255}, {4, 5, 6, 255}})));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), Size(2, 1));
    EXPECT_EQ(image->getPixels(), pixelsOf({{1, 2, 3, 255}, {4, 5, 6, 255}}));
    EXPECT_FALSE(image->isAnimated());
}

TEST(Image, ApngLoadsItsFramesWithDelays)
{
    // One 8-bit RGBA pixel (colour type 6) as a row ready for compression.
    const auto rgbaRows = [](std::initializer_list<uint16_t> values) { return PngBuilder::rawRows({1, 1, 6, 8, values}); };
    PngBuilder builder;
    builder.header(1, 1, 8, 6).animationControl(2, 2);
    // The delay is a fraction of a second: 1/10 s is 100 ms here, and 1/4 s below is 250 ms. The
    // first frame travels in the ordinary image data, the second in a frame data chunk, and each
    // frame control has to come before the data it describes.
    builder.frameControl(1, 1, 0, 0, 1, 10, 0, 0).imageData(rgbaRows({255, 0, 0, 255}));
    builder.frameControl(1, 1, 0, 0, 1, 4, 0, 0).frameData(rgbaRows({0, 0, 255, 255}));
    const ImagePtr image = fromBytes(builder.end().bytes());
    ASSERT_TRUE(image);
    // The image's own pixels are those of the first frame, so code that ignores animation still
    // has a picture to show.
    EXPECT_EQ(image->getPixels(), (Pixels{255, 0, 0, 255}));
    ASSERT_EQ(image->getFrames().size(), 2u);
    EXPECT_EQ(image->getFrames()[0].image->getPixels(), (Pixels{255, 0, 0, 255}));
    EXPECT_EQ(image->getFrames()[0].delay, 100);
    EXPECT_EQ(image->getFrames()[1].image->getPixels(), (Pixels{0, 0, 255, 255}));
    EXPECT_EQ(image->getFrames()[1].delay, 250);
    EXPECT_EQ(image->getLoopCount(), 2);
}

TEST(Image, UnknownOrBrokenBytesAreRefusedWithAnError)
{
    const LogCapture log;
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(Image::loadFromMemory(text.data(), text.size(), "hello.txt"), nullptr);
    EXPECT_TRUE(log.saw("Unable to load image 'hello.txt': not a PNG, JPEG or GIF file"));
    // A null pointer is refused even though the size claims 10 bytes.
    EXPECT_EQ(Image::loadFromMemory(nullptr, 10, "null"), nullptr);
    Bytes broken = PngBuilder::rgbaImage(1, 1, Pixels{1, 2, 3, 4});
    // Cuts into the closing IEND chunk: the signature is still good, so the file is taken for a
    // PNG and fails inside the decoder.
    broken.erase(broken.end() - 3, broken.end());
    EXPECT_EQ(Image::loadFromMemory(broken.data(), broken.size(), "cut.png"), nullptr);
    EXPECT_TRUE(log.saw("Unable to decode PNG 'cut.png'"));
    // A broken PNG is reported once, by the decoder; the general message is kept for bytes of no
    // known format.
    EXPECT_FALSE(log.saw("Unable to load image 'cut.png'"));
}

TEST(Image, OverwriteMask)
{
    Image image = imageOf(3, 1, {{10, 20, 30, 255}, {10, 20, 30, 254}, {0, 0, 0, 0}});
    // A pixel matches only if all four channels are equal. Matches become opaque white and the
    // rest become zero in every channel, so the second pixel, off by one in alpha, is cleared.
    image.overwriteMask(Color(10, 20, 30, 255));
    EXPECT_EQ(image.getPixels(), pixelsOf({{255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}}));

    Image none = imageOf(2, 1, {{1, 1, 1, 1}, {2, 2, 2, 2}});
    none.overwriteMask(Color(9, 9, 9, 9));
    // The mask colour occurs nowhere, so everything is cleared, including pixels that had some
    // alpha.
    EXPECT_EQ(none.getPixels(), Pixels(8, 0));
}

TEST(Image, BlitCopiesVisiblePixelsAndClips)
{
    // The target colour o and stamp pixels with alphas 255, 200, 0 and 9. Visible pixels replace
    // the target outright, without blending: d lands with its alpha of 9 over opaque black.
    constexpr Pixel o = {0, 0, 0, 255};
    constexpr Pixel a = {1, 1, 1, 255};
    constexpr Pixel b = {2, 2, 2, 200};
    constexpr Pixel c = {3, 3, 3, 0};
    constexpr Pixel d = {4, 4, 4, 9};
    const Image stamp = imageOf(2, 2, {a, b, c, d});
    struct Case
    {
        const char* name;
        Point dest;
        Pixels expected;
    };
    // A 3x2 target of opaque black; the clear pixel c never lands.
    const Case cases[] = {
        {"inside", {1, 0}, pixelsOf({o, a, b, o, o, d})},
        {"past the right edge", {2, 0}, pixelsOf({o, o, a, o, o, o})},
        {"past the bottom", {0, 1}, pixelsOf({o, o, o, a, b, o})},
        {"above and left", {-1, -1}, pixelsOf({d, o, o, o, o, o})},
        {"wholly outside", {5, 5}, pixelsOf({o, o, o, o, o, o})},
        {"far negative", {-2147483647, 0}, pixelsOf({o, o, o, o, o, o})},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Made anew for each case, since blit changes its target.
        Image target = imageOf(3, 2, {o, o, o, o, o, o});
        target.blit(row.dest, stamp);
        EXPECT_EQ(target.getPixels(), row.expected);
    }
    // A larger image over a smaller one is clipped too.
    Image small = imageOf(1, 1, {o});
    // Only the stamp's top left pixel fits.
    small.blit(Point(0, 0), stamp);
    EXPECT_EQ(small.getPixels(), pixelsOf({a}));
}

TEST(Image, FlipVertically)
{
    // With an odd height the middle row keeps its place.
    Image image = imageOf(1, 3, {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}});
    image.flipVertically();
    EXPECT_EQ(image.getPixels(), pixelsOf({{3, 3, 3, 3}, {2, 2, 2, 2}, {1, 1, 1, 1}}));
    Image even = imageOf(2, 2, {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}});
    even.flipVertically();
    // Whole rows trade places, while the order of the pixels inside a row stays.
    EXPECT_EQ(even.getPixels(), pixelsOf({{3, 0, 0, 0}, {4, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}}));
}

TEST(Image, NextMipmap)
{
    // Only pixels with alpha above 15 count for the colour; alpha sums over
    // the four.
    Image quad = imageOf(2, 2, {{100, 50, 25, 200}, {255, 255, 255, 0}, {7, 7, 7, 15}, {0, 0, 0, 0}});
    ASSERT_TRUE(quad.nextMipmap());
    EXPECT_EQ(quad.getSize(), Size(1, 1));
    EXPECT_EQ(quad.getPixels(), pixelsOf({{100, 50, 25, 50}}));
    // A 1x1 image has no smaller level. The false result is what ends a loop that builds mipmaps.
    EXPECT_FALSE(quad.nextMipmap());

    Image two = imageOf(2, 2, {{10, 0, 0, 255}, {20, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    ASSERT_TRUE(two.nextMipmap());
    // Colour is averaged over the two visible pixels, (10 + 20) / 2 = 15, but alpha over all four,
    // 510 / 4 = 127 rounded down. Clear pixels thus fade the result without darkening it.
    EXPECT_EQ(two.getPixels(), pixelsOf({{15, 0, 0, 127}}));

    Image thin(Size(1, 8));
    ASSERT_TRUE(thin.nextMipmap());
    // A side of length 1 stays at 1 while the other side is halved.
    EXPECT_EQ(thin.getSize(), Size(1, 4));
    EXPECT_EQ(thin.getPixels(), Pixels(16, 255));

    Image odd(Size(5, 3));
    ASSERT_TRUE(odd.nextMipmap());
    // Odd sides round down: 5 becomes 2 and 3 becomes 1.
    EXPECT_EQ(odd.getSize(), Size(2, 1));

    Image empty(Size(0, 0));
    EXPECT_FALSE(empty.nextMipmap());
}

class ImageFiles : public testing::Test, public VfsFixture
{};

TEST_F(ImageFiles, LoadGuessesThePngExtension)
{
    const Bytes file = PngBuilder::rgbaImage(1, 1, Pixels{5, 6, 7, 8});
    // The folder work on disk appears as the root of the virtual file system, so this file is
    // /icon.png there.
    writeReal("work/icon.png", std::string(file.begin(), file.end()));
    const ImagePtr image = Image::load("/icon");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixels(), (Pixels{5, 6, 7, 8}));
    EXPECT_TRUE(Image::load("/icon.png"));
}

TEST_F(ImageFiles, MissingFileIsLogged)
{
    const LogCapture log;
    EXPECT_EQ(Image::load("/missing"), nullptr);
    // The logged path includes the guessed extension, which shows the name that was really looked
    // for.
    EXPECT_TRUE(log.saw("Unable to load image '/missing.png': ")) << testing::PrintToString(log.lines());
}

TEST_F(ImageFiles, SavePngWritesWhatLoadsBack)
{
    const Image image = imageOf(2, 1, {{1, 2, 3, 4}, {250, 251, 252, 253}});
    image.savePNG("/shot.png");
    // Saved files land in the separate write folder, not in work where the loaded icon was placed.
    const std::string written = readReal("write/shot.png");
    // More than the 8-byte PNG signature must be there. Its first byte is 0x89 and the letters PNG
    // follow, hence the substring at 1.
    ASSERT_GT(written.size(), 8u);
    EXPECT_EQ(written.substr(1, 3), "PNG");
    const ImagePtr loaded = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    ASSERT_TRUE(loaded);
    // Alphas of 4 and 253 must come back unchanged along with their colours.
    EXPECT_EQ(loaded->getPixels(), image.getPixels());
}

TEST_F(ImageFiles, SavePngThrowsWhenItCannotWrite)
{
    const Image image = imageOf(1, 1, {{1, 2, 3, 4}});
    EXPECT_THROW(image.savePNG("/no/such/folder/shot.png"), stdext::exception);
    // An image without pixels cannot be written as a PNG, and the refusal must not leave an empty
    // file behind.
    EXPECT_THROW(Image(Size(0, 0)).savePNG("/empty.png"), stdext::exception);
    EXPECT_FALSE(existsReal("write/empty.png"));
}

}
