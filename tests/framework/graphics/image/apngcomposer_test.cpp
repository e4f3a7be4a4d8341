// Animated PNGs built frame by frame compose to the frames their controls
// describe.
#include <framework/graphics/image/apngdecoder.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace {

using Pixel = std::array<uint8_t, 4>;
using Frame = std::vector<uint8_t>;

// Channels are in the order red, green, blue, alpha. kClear is also what an untouched canvas pixel
// holds.
constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kGreen = {0, 255, 0, 255};
constexpr Pixel kBlue = {0, 0, 255, 255};
constexpr Pixel kClear = {0, 0, 0, 0};

// The values are the bytes written into the frame control chunk. They say what happens to a
// frame's region after it was shown and before the next one is drawn. The enum is unscoped, so its
// names pass as plain numbers.
enum Dispose : uint8_t {
    DisposeNone = 0,
    DisposeBackground = 1,
    DisposePrevious = 2,
};

// Source overwrites the region, alpha included; over mixes the new pixels with the canvas by their
// alpha.
enum Blend : uint8_t {
    BlendSource = 0,
    BlendOver = 1,
};

// Joins pixels into the flat byte layout of a decoded frame, so two pixels give 8 bytes and whole
// frames can be compared directly.
Frame frameOf(std::initializer_list<Pixel> pixels)
{
    Frame frame;
    for (const Pixel& pixel : pixels)
        frame.insert(frame.end(), pixel.begin(), pixel.end());
    return frame;
}

// Unfiltered RGBA rows of a region of the given width.
Bytes rows(uint32_t width, std::initializer_list<Pixel> pixels)
{
    // The height follows from the pixel count, so the count must be a multiple of the width: 2
    // pixels of width 1 make 2 rows. The bytes are widened because PngSamples keeps 16 bit
    // samples.
    const Frame frame = frameOf(pixels);
    PngSamples samples{width, static_cast<uint32_t>(pixels.size() / width), 6, 8, std::vector<uint16_t>(frame.begin(), frame.end())};
    return PngBuilder::rawRows(samples);
}

// Uses EXPECT because ASSERT cannot return from a function with a result. A failed decode
// therefore still reaches the caller, which is why most tests assert the number of frames before
// indexing them.
ApngData decodeOk(const PngBuilder& builder)
{
    ApngData decoded;
    EXPECT_EQ(loadApng(std::span(builder.bytes()), decoded), ApngStatus::Decoded);
    return decoded;
}

// A 2x1 RGBA animation whose first frame is red and red.
PngBuilder twoPixelAnimation(uint32_t frames, Dispose firstDispose = DisposeNone)
{
    // The frame control stands before the image data, which makes the default image the first
    // frame. The builder is returned unfinished: callers append their frames and then call end.
    // The announced count is written as given, so callers can make it disagree with the frames
    // they add.
    PngBuilder builder;
    builder.header(2, 1, 8, 6).animationControl(frames, 0).frameControl(2, 1, 0, 0, 1, 10, firstDispose, BlendSource);
    builder.imageData(rows(2, {kRed, kRed}));
    return builder;
}

// The canvas is red, red after frame 1 and red, green after frame 2 in every case, since disposal
// comes only after a frame is shown. Background then leaves red, clear and previous puts back red,
// red; blue on the left gives the third frame.
TEST(ApngComposer, DisposeOperations)
{
    struct Case
    {
        const char* name;
        Dispose secondDispose;
        Frame third;
    };
    // Frame 2 paints the right pixel green, frame 3 the left one blue; what
    // frame 3 shows on the right depends on how frame 2 was disposed of.
    const Case cases[] = {
        {"none keeps the frame", DisposeNone, frameOf({kBlue, kGreen})},
        {"background clears its region", DisposeBackground, frameOf({kBlue, kClear})},
        {"previous restores what was before it", DisposePrevious, frameOf({kBlue, kRed})},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        PngBuilder builder = twoPixelAnimation(3);
        builder.frameControl(1, 1, 1, 0, 1, 10, row.secondDispose, BlendSource).frameData(rows(1, {kGreen}));
        builder.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource).frameData(rows(1, {kBlue}));
        const ApngData decoded = decodeOk(builder.end());
        ASSERT_EQ(decoded.frames.size(), 3u);
        EXPECT_EQ(decoded.lastFrame, 3u);
        EXPECT_EQ(decoded.frames[0], frameOf({kRed, kRed}));
        EXPECT_EQ(decoded.frames[1], frameOf({kRed, kGreen}));
        EXPECT_EQ(decoded.frames[2], row.third);
    }
}

// Nothing comes before the first frame that could be restored, so its region is cleared instead.
// That region is the whole 2x1 canvas, so the left pixel ends up clear and not red.
TEST(ApngComposer, FirstFrameDisposePreviousActsAsBackground)
{
    PngBuilder builder = twoPixelAnimation(2, DisposePrevious);
    builder.frameControl(1, 1, 1, 0, 1, 10, DisposeNone, BlendSource).frameData(rows(1, {kGreen}));
    const ApngData decoded = decodeOk(builder.end());
    ASSERT_EQ(decoded.frames.size(), 2u);
    EXPECT_EQ(decoded.frames[1], frameOf({kClear, kGreen}));
}

// For the first pixel, red is 128 * 128 / 255 = 64 after cutting the fraction, blue is 255 * 127 /
// 255 = 127, and alpha stays full. The second source pixel has colour 9 but alpha 0, so its colour
// must not leak through.
TEST(ApngComposer, BlendOverMixesInIntegers)
{
    PngBuilder builder;
    builder.header(3, 1, 8, 6).animationControl(2, 0);
    builder.frameControl(3, 1, 0, 0, 1, 10, DisposeNone, BlendSource).imageData(rows(3, {kBlue, kBlue, {0, 0, 0, 0}}));
    builder.frameControl(3, 1, 0, 0, 1, 10, DisposeNone, BlendOver).frameData(rows(3, {{128, 0, 0, 128}, {9, 9, 9, 0}, {10, 20, 30, 40}}));
    const ApngData decoded = decodeOk(builder.end());
    ASSERT_EQ(decoded.frames.size(), 2u);
    // Half-red over blue; a clear source leaves blue; over a clear pixel the
    // source is taken as it is.
    EXPECT_EQ(decoded.frames[1], frameOf({{64, 0, 127, 255}, kBlue, {10, 20, 30, 40}}));
}

// Blending this pixel over the empty canvas would leave 0, 0, 0, 0 because its alpha is 0. Getting
// 50, 60, 70, 0 back shows that the first frame is copied even when it asks for over.
TEST(ApngComposer, FirstFrameIsDrawnAsSource)
{
    PngBuilder builder;
    builder.header(1, 1, 8, 6).animationControl(1, 0).frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendOver);
    builder.imageData(rows(1, {{50, 60, 70, 0}}));
    EXPECT_EQ(decodeOk(builder.end()).frames[0], frameOf({{50, 60, 70, 0}}));
}

TEST(ApngComposer, ColourKeyBlendsOverAsClear)
{
    // Grey with key 0: over leaves the canvas where the key shows; with no
    // key an opaque type always replaces.
    PngBuilder builder;
    // Greyscale transparency is one 16 bit value, hence two bytes for key 0. In frame 2 the sample
    // 0 matches the key and leaves the 100 below it, while 200 is opaque and replaces it.
    builder.header(2, 1, 8, 0).chunk("tRNS", Bytes{0, 0}).animationControl(2, 0);
    builder.frameControl(2, 1, 0, 0, 1, 10, DisposeNone, BlendSource);
    builder.imageData(PngBuilder::rawRows({2, 1, 0, 8, {100, 100}}));
    builder.frameControl(2, 1, 0, 0, 1, 10, DisposeNone, BlendOver).frameData(PngBuilder::rawRows({2, 1, 0, 8, {0, 200}}));
    const ApngData decoded = decodeOk(builder.end());
    ASSERT_EQ(decoded.frames.size(), 2u);
    EXPECT_EQ(decoded.frames[1], frameOf({{100, 100, 100, 255}, {200, 200, 200, 255}}));

    // With source blending the key pixel is written like any other, so the canvas becomes clear
    // where it was grey 100.
    PngBuilder source;
    source.header(1, 1, 8, 0).chunk("tRNS", Bytes{0, 0}).animationControl(2, 0);
    source.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource).imageData(PngBuilder::rawRows({1, 1, 0, 8, {100}}));
    source.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource).frameData(PngBuilder::rawRows({1, 1, 0, 8, {0}}));
    EXPECT_EQ(decodeOk(source.end()).frames[1], frameOf({{0, 0, 0, 0}}));
}

TEST(ApngComposer, DelaysAndPlayCount)
{
    struct Case
    {
        uint16_t numerator;
        uint16_t denominator;
        uint16_t milliseconds;
    };
    // A denominator of 0 counts as 100, so 1/0 is 10 ms. 1/3 is cut to 333, and 65535/1 would be
    // 65535000 ms, so it is held at the largest 16 bit value.
    const Case cases[] = {{1, 0, 10}, {0, 0, 0}, {1, 3, 333}, {7, 1000, 7}, {65535, 1, 65535}};
    PngBuilder builder;
    builder.header(1, 1, 8, 6).animationControl(std::size(cases), 3);
    for (const Case& row : cases) {
        builder.frameControl(1, 1, 0, 0, row.numerator, row.denominator, DisposeNone, BlendSource);
        // The loop goes by reference, so this address matches the array's start for the first row
        // only. That frame has to be image data; the rest are frame data.
        if (&row == cases)
            builder.imageData(rows(1, {kRed}));
        else
            builder.frameData(rows(1, {kGreen}));
    }
    const ApngData decoded = decodeOk(builder.end());
    ASSERT_EQ(decoded.delays.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(decoded.delays[i], cases[i].milliseconds) << cases[i].numerator << "/" << cases[i].denominator;
    EXPECT_EQ(decoded.playCount, 3u);
    EXPECT_EQ(decoded.frameCount, std::size(cases));
}

// Image data that comes before any frame control is not part of the animation. The canvas
// therefore starts clear, not red, and the only frame paints just its right pixel.
TEST(ApngComposer, DefaultImageOutsideTheAnimationIsNotShown)
{
    PngBuilder builder;
    builder.header(2, 1, 8, 6).animationControl(1, 0).imageData(rows(2, {kRed, kRed}));
    builder.frameControl(1, 1, 1, 0, 1, 10, DisposeNone, BlendSource).frameData(rows(1, {kGreen}));
    const ApngData decoded = decodeOk(builder.end());
    EXPECT_EQ(decoded.lastFrame, 1u);
    ASSERT_EQ(decoded.frames.size(), 1u);
    EXPECT_EQ(decoded.frames[0], frameOf({kClear, kGreen}));
}

// Running out of frames early is accepted: frameCount keeps the announced 5, while lastFrame and
// the frame list tell that 2 were decoded.
TEST(ApngComposer, FewerFramesThanAnnounced)
{
    PngBuilder builder = twoPixelAnimation(5);
    builder.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource).frameData(rows(1, {kBlue}));
    const ApngData decoded = decodeOk(builder.end());
    EXPECT_EQ(decoded.frameCount, 5u);
    EXPECT_EQ(decoded.lastFrame, 2u);
    EXPECT_EQ(decoded.frames.size(), 2u);
}

// The 3x5 region at (2, 3) covers x 2 to 4 and y 3 to 7, which makes 15 pixels. A frame is
// interlaced by its own size and not by its place in the 9x9 image; at width 3 the second pass,
// which starts at column 4, has no pixels at all.
TEST(ApngComposer, InterlacedFrameRegion)
{
    // Each position gets its own colour, so a misplaced pixel shows. The largest value is 8 * 20 =
    // 160, which fits a byte.
    const auto pixelAt = [](uint32_t x, uint32_t y) { return Pixel{static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 20), 7, 255}; };
    PngSamples whole{9, 9, 6, 8, {}};
    PngSamples region{3, 5, 6, 8, {}};
    Frame expected;
    for (uint32_t y = 0; y < 9; ++y) {
        for (uint32_t x = 0; x < 9; ++x) {
            const Pixel pixel = pixelAt(x, y);
            whole.values.insert(whole.values.end(), pixel.begin(), pixel.end());
            const bool inRegion = x >= 2 && x < 5 && y >= 3 && y < 8;
            const Pixel shown = inRegion ? Pixel{1, 2, 3, 4} : pixel;
            expected.insert(expected.end(), shown.begin(), shown.end());
        }
    }
    for (int i = 0; i < 15; ++i)
        region.values.insert(region.values.end(), {1, 2, 3, 4});
    PngBuilder builder;
    builder.header(9, 9, 8, 6, 1).animationControl(2, 0);
    builder.frameControl(9, 9, 0, 0, 1, 10, DisposeNone, BlendSource).imageData(PngBuilder::rawRows(whole, true));
    builder.frameControl(3, 5, 2, 3, 1, 10, DisposeNone, BlendSource).frameData(PngBuilder::rawRows(region, true));
    const ApngData decoded = decodeOk(builder.end());
    ASSERT_EQ(decoded.frames.size(), 2u);
    EXPECT_EQ(decoded.frames[1], expected);
}

// Without an animation control chunk the file is a still image: the frame controls add no delays,
// the green frame data is skipped, and lastFrame is 0.
TEST(ApngComposer, FrameChunksWithoutAnimationControlAreIgnored)
{
    PngBuilder builder;
    builder.header(2, 1, 8, 6).frameControl(1, 1, 1, 0, 1, 10, DisposeNone, BlendSource).imageData(rows(2, {kRed, kBlue}));
    builder.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource).frameData(rows(1, {kGreen}));
    const ApngData decoded = decodeOk(builder.end());
    EXPECT_EQ(decoded.lastFrame, 0u);
    EXPECT_TRUE(decoded.delays.empty());
    EXPECT_EQ(decoded.frames, std::vector<Frame>{frameOf({kRed, kBlue})});
}

TEST(ApngComposer, AnimationBeyondTheLimitsShowsTheDefaultImage)
{
    struct Case
    {
        uint32_t side;
        uint32_t frames;
    };
    // Too many frames; too many pixels over all frames.
    for (const Case& row : {Case{1, kMaxApngFrames + 1}, Case{2048, 5}}) {
        SCOPED_TRACE(row.frames);
        // Widening one factor to size_t has the product computed in that type and not in 32 bits.
        const PngSamples samples{row.side, row.side, 0, 8, std::vector<uint16_t>(size_t{row.side} * row.side, 77)};
        PngBuilder builder;
        builder.header(row.side, row.side, 8, 0).animationControl(row.frames, 0);
        builder.frameControl(row.side, row.side, 0, 0, 1, 10, DisposeNone, BlendSource).imageData(PngBuilder::rawRows(samples));
        const LogCapture log;
        const ApngData decoded = decodeOk(builder.end());
        EXPECT_TRUE(log.saw("APNG animation too large")) << testing::PrintToString(log.lines());
        EXPECT_EQ(decoded.lastFrame, 0u);
        EXPECT_EQ(decoded.frameCount, 1u);
        ASSERT_EQ(decoded.frames.size(), 1u);
        // Grey 77 becomes the red channel of the first pixel, which shows that the default image
        // was really decoded.
        EXPECT_EQ(decoded.frames[0][0], 77);
    }
}

// The builder is a function, so a file is put together only when its test runs. The error needs to
// be just a part of the logged text.
struct BrokenAnimation
{
    const char* name;
    std::function<PngBuilder()> build;
    const char* error;
};

class BrokenApng : public testing::TestWithParam<BrokenAnimation>
{};

TEST_P(BrokenApng, IsRefused)
{
    const LogCapture log;
    ApngData decoded;
    // The builder returned by build is a temporary that lives to the end of this statement, long
    // enough for the span over its bytes to be read.
    EXPECT_EQ(loadApng(std::span(GetParam().build().bytes()), decoded), ApngStatus::Broken);
    // A file refused halfway must not hand out the frames that were already composed.
    EXPECT_TRUE(decoded.frames.empty());
    EXPECT_TRUE(log.saw(GetParam().error)) << testing::PrintToString(log.lines());
}

// The names become parts of the test names, so they must be unique and free of spaces and
// punctuation.
const BrokenAnimation kBrokenAnimations[] = {
    {"RegionOutside",
        [] {
            PngBuilder builder = twoPixelAnimation(2);
            // Offset 1 plus width 2 reaches 3, one past the image's width of 2.
            builder.frameControl(2, 1, 1, 0, 1, 10, DisposeNone, BlendSource).frameData(rows(2, {kRed, kRed}));
            return builder.end();
        },
        "frame of 2x1 at (1, 0) does not lie inside the 2x1 image"},
    {"OffsetOverflow",
        [] {
            PngBuilder builder = twoPixelAnimation(2);
            // In 32 bits 0xFFFFFFFF + 1 wraps to 0, so a plain sum of offset and width would seem
            // to fit.
            builder.frameControl(1, 1, 0xFFFFFFFF, 0, 1, 10, DisposeNone, BlendSource);
            return builder.end();
        },
        "does not lie inside"},
    {"EmptyRegion",
        [] {
            PngBuilder builder = twoPixelAnimation(2);
            builder.frameControl(0, 1, 0, 0, 1, 10, DisposeNone, BlendSource);
            return builder.end();
        },
        "frame of 0x1"},
    {"MoreFramesThanAnnounced",
        [] {
            PngBuilder builder = twoPixelAnimation(1);
            builder.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource).frameData(rows(1, {kRed}));
            return builder.end();
        },
        "more fcTL chunks than the 1 frames acTL announces"},
    {"FrameWithoutData",
        [] {
            // Frames are numbered from 0 in the messages. Frame 1 is found empty when the next
            // frame control arrives; in the case after this one there is no next control, so it
            // has to be noticed at the end of the file.
            PngBuilder builder = twoPixelAnimation(3);
            builder.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource);
            builder.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource).frameData(rows(1, {kRed}));
            return builder.end();
        },
        "frame 1 has no image data"},
    {"LastFrameWithoutData",
        [] {
            PngBuilder builder = twoPixelAnimation(2);
            builder.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource);
            return builder.end();
        },
        "frame 1 has no image data"},
    {"ShortFrameData",
        [] {
            PngBuilder builder = twoPixelAnimation(2);
            // Frame data starts with a 4 byte sequence number, so 3 bytes cannot even hold that.
            builder.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource).chunk("fdAT", Bytes{0, 0, 1});
            return builder.end();
        },
        "fdAT chunk of 3 bytes holds no sequence number"},
    {"FrameDataFirst",
        [] {
            PngBuilder builder;
            // The image data comes without a frame control, so the frame data after it belongs to
            // no frame.
            builder.header(1, 1, 8, 6).animationControl(1, 0).imageData(rows(1, {kRed})).frameData(rows(1, {kRed}));
            return builder.end();
        },
        "fdAT chunk before the first fcTL"},
    {"NoFrames", [] { return PngBuilder().header(1, 1, 8, 6).animationControl(0, 0).imageData(rows(1, {kRed})).end(); },
        "acTL chunk announces no frames"},
    {"SecondAnimationControl",
        [] { return PngBuilder().header(1, 1, 8, 6).animationControl(1, 0).animationControl(1, 0).imageData(rows(1, {kRed})).end(); },
        "second acTL chunk"},
    {"UnknownDispose",
        [] {
            PngBuilder builder = twoPixelAnimation(2);
            // 3 is one past the last dispose operation; the blend value is valid, so only the
            // dispose operation can cause the refusal.
            builder.frameControl(1, 1, 0, 0, 1, 10, 3, BlendSource).frameData(rows(1, {kRed}));
            return builder.end();
        },
        "unknown dispose operation 3 or blend operation 0"},
    {"ShortFrameControl", [] { return PngBuilder().header(1, 1, 8, 6).animationControl(1, 0).chunk("fcTL", Bytes(25)).end(); },
        "fcTL chunk of 25 bytes, not 26"},
    {"CorruptFrameData",
        [] {
            PngBuilder builder = twoPixelAnimation(2);
            // The first four bytes are sequence number 2, following the two frame controls
            // numbered 0 and 1. Then comes a valid zlib header, and 0xFF opens a block of the
            // reserved type, so the failure lies in the compressed data itself.
            builder.frameControl(1, 1, 0, 0, 1, 10, DisposeNone, BlendSource).chunk("fdAT", Bytes{0, 0, 0, 2, 0x78, 0x9C, 0xFF});
            return builder.end();
        },
        "corrupt image data"},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenApng, testing::ValuesIn(kBrokenAnimations), [](const auto& row) { return std::string(row.param.name); });

}
