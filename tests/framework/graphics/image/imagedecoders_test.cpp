// JPEG and GIF images through stb_image, and the GIF block scan.
#include <framework/graphics/image/image.h>

#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes int so that byte values and shifted expressions can share one list; each value keeps its
// low 8 bits.
void append(Bytes& bytes, std::initializer_list<int> values)
{
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
}

// Leaves out the terminating zero, which GIF does not store after its signature or application
// name.
void appendText(Bytes& bytes, const char* text)
{
    bytes.insert(bytes.end(), text, text + std::strlen(text));
}

struct GifFrame
{
    // Index into the palette red, green, blue, white.
    int color;
    // Hundredths of a second.
    int delay;
};

// A GIF of 1x1 frames, written by hand: a 4-colour palette, an optional loop
// extension and per frame a graphic control extension, a descriptor and the
// LZW codes clear, colour, end in 3 bits each.
Bytes gifOf(const std::vector<GifFrame>& frames, std::optional<int> loopValue = std::nullopt, const char* application = "NETSCAPE2.0")
{
    Bytes gif;
    appendText(gif, "GIF89a");
    // Width 1 and height 1, low byte first. 0x81 says that a global colour table follows, with a
    // size field of 1: 2^(1 + 1) = 4 entries, the 12 bytes of the next line.
    append(gif, {1, 0, 1, 0, 0x81, 0, 0});
    append(gif, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    if (loopValue) {
        // The application name must be exactly 11 characters long to agree with this length byte.
        append(gif, {0x21, 0xFF, 11});
        appendText(gif, application);
        // A sub-block of 3 bytes: the marker 1 and the loop value, low byte first. The 0 ends the
        // extension.
        append(gif, {3, 1, *loopValue & 0xFF, *loopValue >> 8, 0});
    }
    for (const GifFrame& frame : frames) {
        append(gif, {0x21, 0xF9, 4, 0, frame.delay & 0xFF, frame.delay >> 8, 0, 0});
        append(gif, {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0});
        // With a minimum code size of 2, the clear code is 4 and the end code is 5. The three
        // 3-bit codes are packed from the lowest bit up: colour 1 gives 4 + 8 + 320 = 332, stored
        // as 0x4C 0x01.
        const int codes = 4 | frame.color << 3 | 5 << 6;
        // The minimum code size, the sub-block length, two bytes of codes and the end of the image
        // data.
        append(gif, {2, 2, codes & 0xFF, codes >> 8, 0});
    }
    append(gif, {0x3B});
    return gif;
}

// The name test is what the log checks below look for.
ImagePtr load(const Bytes& bytes)
{
    return Image::loadFromMemory(bytes.data(), bytes.size(), "test");
}

using Pixels = std::vector<uint8_t>;

TEST(Gif, AnimationFramesDelaysAndLoops)
{
    const ImagePtr image = load(gifOf({{0, 0}, {1, 2}, {2, 50}}, 0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), Size(1, 1));
    EXPECT_EQ(image->getPixels(), (Pixels{255, 0, 0, 255}));
    const auto& frames = image->getFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].image->getPixels(), (Pixels{255, 0, 0, 255}));
    EXPECT_EQ(frames[1].image->getPixels(), (Pixels{0, 255, 0, 255}));
    EXPECT_EQ(frames[2].image->getPixels(), (Pixels{0, 0, 255, 255}));
    // 0 ms (and anything up to 10 ms) plays as 100 ms.
    EXPECT_EQ(frames[0].delay, 100);
    // Delays are stored in hundredths of a second, so 2 becomes 20 ms and 50 becomes 500 ms.
    EXPECT_EQ(frames[1].delay, 20);
    EXPECT_EQ(frames[2].delay, 500);
    EXPECT_EQ(image->getLoopCount(), 0);
}

TEST(Gif, LoopCounts)
{
    struct Case
    {
        const char* name;
        std::optional<int> loopValue;
        const char* application;
        uint16_t loopCount;
    };
    // The file stores repeats after the first play, so 3 means four plays, while 0 means forever
    // and is passed on as 0. For 65535 the extra play would wrap the 16-bit count to 0, turning it
    // into forever, so the count stops at 65535. An extension of another application is ignored,
    // which leaves a single play.
    const Case cases[] = {
        {"forever", 0, "NETSCAPE2.0", 0},
        {"three repeats play four times", 3, "NETSCAPE2.0", 4},
        {"the other application name", 3, "ANIMEXTS1.0", 4},
        {"capped", 65535, "NETSCAPE2.0", 65535},
        {"unknown application", 3, "SOMETHING01", 1},
        {"no extension plays once", std::nullopt, "NETSCAPE2.0", 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Bytes gif = gifOf({{0, 10}, {1, 10}}, row.loopValue, row.application);
        // The scan and the loaded image are both checked, so the count must also survive the step
        // from layout to Image.
        const auto layout = Image::scanGif(gif.data(), gif.size());
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->frameCount, 2u);
        EXPECT_EQ(layout->loopCount, row.loopCount);
        const ImagePtr image = load(gif);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getLoopCount(), row.loopCount);
    }
}

TEST(Gif, OneFrameIsAStillImage)
{
    const ImagePtr image = load(gifOf({{3, 10}}));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->isAnimated());
    EXPECT_EQ(image->getPixels(), (Pixels{255, 255, 255, 255}));
    EXPECT_FALSE(image->hasTransparentPixel());
}

TEST(Gif, TooManyFramesShowsTheFirstOnly)
{
    const LogCapture log;
    // One frame past the limit of 1024. The animation is dropped but the load still succeeds, with
    // a warning instead of an error.
    const ImagePtr image = load(gifOf(std::vector<GifFrame>(Image::kMaxGifFrames + 1, {2, 10})));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->isAnimated());
    EXPECT_EQ(image->getPixels(), (Pixels{0, 0, 255, 255}));
    EXPECT_TRUE(log.saw("WARNING: GIF animation too large (1x1, 1025 frames); only the first frame is shown."));
}

TEST(Gif, BrokenFilesAreRefused)
{
    Bytes cut = gifOf({{0, 10}, {1, 10}});
    // Removes the trailer, the end of the image data and the last byte of codes, so the second
    // frame's sub-block claims more than is left.
    cut.erase(cut.end() - 3, cut.end());
    Bytes stray = gifOf({{0, 10}});
    // Puts a byte that starts no known block just before the trailer.
    stray.insert(stray.end() - 1, 0x42);
    for (const Bytes& gif : {cut, stray}) {
        // Created inside the loop, so that each file is checked against messages captured during
        // its own load.
        const LogCapture log;
        EXPECT_EQ(load(gif), nullptr);
        EXPECT_TRUE(log.saw("Unable to decode GIF 'test'")) << testing::PrintToString(log.lines());
    }
}

TEST(Gif, ScanOfBlockStructure)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        // No value means the scan refuses the bytes; 0 means the structure is accepted but holds
        // no complete frame.
        std::optional<uint32_t> frames;
    };
    Bytes screen;
    appendText(screen, "GIF89a");
    // A 1x1 screen without a colour table. Together with the signature it is 13 bytes long, one
    // more than the 12 zero bytes of the first case.
    append(screen, {1, 0, 1, 0, 0, 0, 0});
    const auto with = [&](std::initializer_list<int> blocks) {
        Bytes bytes = screen;
        append(bytes, blocks);
        return bytes;
    };
    // The sub-block case promises 5 bytes and supplies 2, which is refused. Data that stops neatly
    // between sub-blocks, as in the last case, is accepted, but the unfinished frame is not
    // counted.
    const Case cases[] = {
        {"shorter than the screen descriptor", Bytes(12, 0), std::nullopt},
        {"trailer alone", with({0x3B}), 0},
        {"no trailer", with({}), 0},
        {"unknown block", with({0x99}), std::nullopt},
        {"extension without label", with({0x21}), std::nullopt},
        {"sub-block past the end", with({0x21, 0x01, 5, 1, 2}), std::nullopt},
        {"descriptor cut short", with({0x2C, 0, 0, 0, 0, 1, 0}), std::nullopt},
        // A local table of 2 entries (6 bytes) lies between descriptor and data.
        {"local colour table", with({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 1, 2, 3, 4, 5, 6, 2, 1, 0, 0, 0x3B}), 1},
        {"image data that just stops", with({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 1, 0}), 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto layout = Image::scanGif(row.bytes.data(), row.bytes.size());
        // Stops the test on a mismatch, so the expected value can be dereferenced below whenever a
        // layout exists.
        ASSERT_EQ(layout.has_value(), row.frames.has_value());
        if (layout) {
            EXPECT_EQ(layout->frameCount, *row.frames);
        }
    }
}

Bytes jpegOf(int width, int height, const Pixels& rgb)
{
    Bytes jpeg;
    // stb_image_write may hand over the file in several pieces, so each call appends. The lambda
    // captures nothing, because it must convert to a plain function pointer; the output vector
    // arrives through context.
    const auto collect = [](void* context, void* data, int size) {
        auto* out = static_cast<Bytes*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_NE(stbi_write_jpg_to_func(collect, &jpeg, width, height, 3, rgb.data(), 95), 0);
    return jpeg;
}

TEST(Jpeg, DecodesToOpaqueRgba)
{
    const Pixels grey(8 * 8 * 3, 128);
    const ImagePtr image = load(jpegOf(8, 8, grey));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), Size(8, 8));
    EXPECT_FALSE(image->hasTransparentPixel());
    for (size_t i = 0; i < image->getPixels().size(); i += 4) {
        // JPEG is lossy, so a difference of 2 is allowed; alpha is not part of the file and must
        // be exactly 255.
        EXPECT_NEAR(image->getPixels()[i], 128, 2);
        EXPECT_EQ(image->getPixels()[i + 3], 255);
    }
}

TEST(Jpeg, BrokenAndOversizedFilesAreRefused)
{
    Bytes jpeg = jpegOf(8, 8, Pixels(8 * 8 * 3, 9));
    // The frame header (FF C0) holds the height and width after its length
    // and precision.
    Bytes huge = jpeg;
    // The bound keeps i + 8, the last byte touched, inside the vector.
    for (size_t i = 0; i + 9 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            // Bytes i + 2 to i + 4 are the length and precision. The next four set height and
            // width to 0x1001 = 4097 each, while the compressed data still describes 8x8 pixels.
            huge[i + 5] = 0x10;
            huge[i + 6] = 0x01;
            huge[i + 7] = 0x10;
            huge[i + 8] = 0x01;
            break;
        }
    }
    // Begins like a JPEG, so it is recognized as one and fails in decoding, not as an unknown
    // format.
    Bytes garbage = {0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02};
    for (const Bytes& file : {huge, garbage}) {
        const LogCapture log;
        EXPECT_EQ(load(file), nullptr);
        EXPECT_TRUE(log.saw("Unable to decode JPEG 'test'")) << testing::PrintToString(log.lines());
    }
}

}
