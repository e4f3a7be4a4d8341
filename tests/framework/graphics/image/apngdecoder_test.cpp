/*
 * Checks loadApng against PNG files assembled in memory with PngBuilder. Well-formed files are
 * built from patterned or literal samples, decoded, and compared with RGBA bytes that are either
 * written out or worked out from the same samples by expectedPixels, which shares no code with the
 * decoder. Broken files come from the table kBrokenCases, where each row pairs a file with a
 * fragment of the message that its refusal must log. A LogCapture is created before the decode it
 * observes, so that the messages of that decode are the ones searched.
 */
#include <framework/graphics/image/apngdecoder.h>
#include <framework/graphics/image/pngencoder.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Passes no file name, so tests that look for a name in the log call loadApng directly, as
// BrokenPng does.
ApngStatus decode(const Bytes& file, ApngData& result)
{
    return loadApng(std::span(file), result);
}

// Test-side reading of samples as RGBA, written from the format's rules.
struct Expectation
{
    // RGB triples, three bytes per entry; an index past the end is legal here and reads as grey.
    std::vector<uint8_t> palette;
    // One alpha per palette index. It may be shorter than the palette, and the indices it leaves
    // out are opaque.
    std::vector<uint8_t> paletteAlpha;
    // Raw samples at the depth of the file, before any scaling to 8 bits. Grey images use element
    // 0 only.
    std::optional<std::array<uint16_t, 3>> key;
};

std::array<uint8_t, 4> expectedPixel(const PngSamples& samples, uint32_t x, uint32_t y, const Expectation& expectation)
{
    // Scales one sample to 8 bits. 16-bit samples keep their high byte, so 0x1234 gives 0x12.
    // Depths below 8 stretch so that the largest value becomes 255: a 4-bit 7 gives 7 * 255 / 15 =
    // 119, and a 2-bit 1 gives 85.
    const auto eight = [&](uint16_t value) -> uint8_t {
        if (samples.bitDepth == 16)
            return static_cast<uint8_t>(value >> 8);
        if (samples.bitDepth == 8)
            return static_cast<uint8_t>(value);
        return static_cast<uint8_t>(value * 255 / ((1 << samples.bitDepth) - 1));
    };
    const auto sample = [&](int channel) { return samples.at(x, y, channel); };
    switch (samples.colorType) {
    case 0: {
        const uint8_t grey = eight(sample(0));
        // The comparison uses the unscaled sample. After scaling, 0x1234 and 0x1235 are both 0x12,
        // and a key on one would wrongly clear the other.
        const bool keyed = expectation.key && sample(0) == (*expectation.key)[0];
        return {grey, grey, grey, static_cast<uint8_t>(keyed ? 0 : 255)};
    }
    case 2: {
        // All three channels must match; a pixel that shares only two of them with the key stays
        // opaque.
        const bool keyed = expectation.key && sample(0) == (*expectation.key)[0] && sample(1) == (*expectation.key)[1] &&
            sample(2) == (*expectation.key)[2];
        return {eight(sample(0)), eight(sample(1)), eight(sample(2)), static_cast<uint8_t>(keyed ? 0 : 255)};
    }
    case 3: {
        const size_t index = sample(0);
        // An entry counts only if its blue byte is present. With a 6-byte palette, index 1 needs
        // byte 5 and is listed, while index 2 needs byte 8 and is not.
        const bool listed = index * 3 + 2 < expectation.palette.size();
        // Looked up separately from the colour, so an index without a palette entry can still take
        // an alpha from the list.
        const uint8_t alpha = index < expectation.paletteAlpha.size() ? expectation.paletteAlpha[index] : 255;
        if (!listed)
            return {static_cast<uint8_t>(index), static_cast<uint8_t>(index), static_cast<uint8_t>(index), alpha};
        return {expectation.palette[index * 3], expectation.palette[index * 3 + 1], expectation.palette[index * 3 + 2], alpha};
    }
    // Grey with alpha has two channels; the grey one is repeated for red, green and blue.
    case 4: return {eight(sample(0)), eight(sample(0)), eight(sample(0)), eight(sample(1))};
    default: return {eight(sample(0)), eight(sample(1)), eight(sample(2)), eight(sample(3))};
    }
}

// Flattens the image row by row from the top, four bytes per pixel, which is the layout that
// decoded frames are compared in.
std::vector<uint8_t> expectedPixels(const PngSamples& samples, const Expectation& expectation = {})
{
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < samples.height; ++y)
        for (uint32_t x = 0; x < samples.width; ++x)
            for (uint8_t byte : expectedPixel(samples, x, y, expectation))
                pixels.push_back(byte);
    return pixels;
}

// Samples that visit many values of the depth, differently per channel.
PngSamples patternSamples(uint32_t width, uint32_t height, int colorType, int bitDepth, uint32_t valueLimit = 0)
{
    PngSamples samples{width, height, colorType, bitDepth, {}};
    // A valueLimit of 0 means the full range of the depth. The limit is 32 bits wide because 1 <<
    // 16 = 65536 would not fit in the 16-bit sample type.
    const uint32_t limit = valueLimit ? valueLimit : 1u << bitDepth;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int channel = 0; channel < samples.channels(); ++channel)
                samples.values.push_back(static_cast<uint16_t>((x * 4099u + y * 257u + channel * 8191u + x * y * 31u) % limit));
    // Each factor is odd, so even 1-bit samples change from column to column in row 0. For 8 bits,
    // x = 1, y = 1 and channel 1 sum to 4099 + 257 + 8191 + 31 = 12578, which leaves 34 modulo
    // 256.
    return samples;
}

// Entry i is (255 - i, 3i, 7i + 1), each modulo 256, so entry 100 is (155, 44, 189). Red can never
// equal i, because 255 is odd, so a listed entry cannot be mistaken for the grey ramp that stands
// in for unlisted ones.
Bytes sequencePalette(size_t entries)
{
    Bytes palette;
    for (size_t i = 0; i < entries; ++i) {
        palette.push_back(static_cast<uint8_t>(255 - i));
        palette.push_back(static_cast<uint8_t>(i * 3));
        palette.push_back(static_cast<uint8_t>(i * 7 + 1));
    }
    return palette;
}

// A PNG colour type with one of the bit depths the standard allows for it.
struct Format
{
    int colorType;
    int bitDepth;
};

// The bool selects Adam7 interlacing.
class EveryFormat : public testing::TestWithParam<std::tuple<Format, bool>>
{};

// Every colour type at every depth, plain and interlaced, at a size that
// leaves partial bytes at row ends and empty Adam7 columns: decodes to the
// pixels the format's rules give, and survives the encoder's round trip.
TEST_P(EveryFormat, DecodesSamplesAndRoundTrips)
{
    const auto [format, interlaced] = GetParam();
    // 11 pixels do not fill whole bytes below 8 bits: at 1 bit a row takes 11 bits, so 5 bits of
    // its second byte are padding that must not turn into pixels.
    const PngSamples samples = patternSamples(11, 7, format.colorType, format.bitDepth);
    Expectation expectation;
    Bytes file;
    if (format.colorType == 3) {
        // Fewer entries than indices: the rest read as the grey ramp.
        const size_t entries = std::min<size_t>(1u << format.bitDepth, 200) - (format.bitDepth == 1 ? 0 : 1);
        // Gives 2, 3, 15 and 199 entries for depths 1, 2, 4 and 8. At 1 bit both indices are
        // therefore listed; at 2 bits index 3 is the missing one, and the pattern reaches it at x
        // = 1, y = 0.
        expectation.palette = sequencePalette(entries);
        // Covers a clear, a translucent and an opaque index; indices from 3 up have no alpha
        // listed and must come out as 255. At 1 bit this list is longer than the palette, which
        // must not upset the decoder.
        expectation.paletteAlpha = {0, 128, 255};
        file = PngBuilder::stillImage(samples, interlaced, expectation.palette, expectation.paletteAlpha);
    } else {
        file = PngBuilder::stillImage(samples, interlaced);
    }

    ApngData decoded;
    ASSERT_EQ(decode(file, decoded), ApngStatus::Decoded);
    // Has to stop the test on failure, since frames[0] is read below.
    ASSERT_EQ(decoded.frames.size(), 1u);
    EXPECT_EQ(decoded.width, 11u);
    EXPECT_EQ(decoded.height, 7u);
    EXPECT_EQ(decoded.frames[0], expectedPixels(samples, expectation));

    std::ostringstream encoded;
    // The encoder gets the decoded 8-bit RGBA pixels, not the source samples. The round trip
    // therefore compares frame with frame, and 16-bit sources lose nothing further on the second
    // pass.
    ASSERT_TRUE(savePng(encoded, 11, 7, 4, decoded.frames[0].data()));
    const std::string text = encoded.str();
    ApngData again;
    ASSERT_EQ(decode(Bytes(text.begin(), text.end()), again), ApngStatus::Decoded);
    EXPECT_EQ(again.frames, decoded.frames);
}

// Crosses 15 formats with both interlace settings, which makes 30 tests.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
    testing::Combine(testing::Values(Format{0, 1}, Format{0, 2}, Format{0, 4}, Format{0, 8}, Format{0, 16}, Format{2, 8}, Format{2, 16},
                         Format{3, 1}, Format{3, 2}, Format{3, 4}, Format{3, 8}, Format{4, 8}, Format{4, 16}, Format{6, 8}, Format{6, 16}),
        testing::Bool()),
    [](const auto& row) {
        const Format format = std::get<0>(row.param);
        // Test names must be unique and may hold only letters, digits and underscores, hence a
        // form like type3_depth8_interlaced.
        return fmt::format("type{}_depth{}{}", format.colorType, format.bitDepth, std::get<1>(row.param) ? "_interlaced" : "");
    });

TEST(ApngDecoder, StillImageIsOneFrameWithoutAnimation)
{
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    ApngData decoded;
    ASSERT_EQ(decode(PngBuilder::rgbaImage(2, 1, pixels), decoded), ApngStatus::Decoded);
    EXPECT_EQ(decoded.frames, std::vector<std::vector<uint8_t>>{pixels});
    EXPECT_EQ(decoded.lastFrame, 0u);
    // A still image counts as one frame, yet has no delays and a play count of 0, so code that
    // walks the frames cannot expect a delay for each.
    EXPECT_EQ(decoded.frameCount, 1u);
    EXPECT_EQ(decoded.playCount, 0u);
    EXPECT_TRUE(decoded.delays.empty());
    EXPECT_EQ(decoded.bytesPerPixel, 4);
    EXPECT_EQ(decoded.colorType, 6);
}

TEST(ApngDecoder, ColourKeys)
{
    struct Case
    {
        const char* name;
        PngSamples samples;
        // The tRNS chunk body: two bytes per channel, high byte first, even when samples are
        // narrower. An 8-bit key of 8 is written {0, 8}.
        Bytes transparency;
        // The same key as numbers, for expectedPixels. Elements left out are zero and are not read
        // for grey images.
        std::array<uint16_t, 3> key;
    };
    // Each row holds at least one pixel that just misses the key. The 16-bit greys all scale to
    // 0x12, so alpha alone tells them apart, and the second RGB pixel differs from the first in
    // blue only.
    const Case cases[] = {
        // A 1-bit grey 1 is white; keyed by 1 it is transparent.
        {"grey 1-bit", {2, 1, 0, 1, {0, 1}}, {0, 1}, {1}},
        {"grey 8-bit", {2, 1, 0, 8, {7, 8}}, {0, 8}, {8}},
        // The key is the whole 16-bit sample, not its high byte.
        {"grey 16-bit", {3, 1, 0, 16, {0x1234, 0x1235, 0x12FF}}, {0x12, 0x35}, {0x1235}},
        {"rgb 8-bit", {2, 1, 2, 8, {1, 2, 3, 1, 2, 4}}, {0, 1, 0, 2, 0, 3}, {1, 2, 3}},
        {"rgb 16-bit", {2, 1, 2, 16, {0x100, 0x200, 0x300, 0x100, 0x200, 0x301}}, {1, 0, 2, 0, 3, 1}, {0x100, 0x200, 0x301}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ApngData decoded;
        // The empty argument is the palette, which grey and RGB images do not need.
        ASSERT_EQ(decode(PngBuilder::stillImage(row.samples, false, {}, row.transparency), decoded), ApngStatus::Decoded);
        Expectation expectation;
        expectation.key = row.key;
        EXPECT_EQ(decoded.frames[0], expectedPixels(row.samples, expectation));
    }
}

TEST(ApngDecoder, PaletteWithoutTransparencyIsOpaque)
{
    const PngSamples samples{4, 1, 3, 8, {0, 1, 2, 250}};
    const Bytes palette = {10, 20, 30, 40, 50, 60};
    ApngData decoded;
    ASSERT_EQ(decode(PngBuilder::stillImage(samples, false, palette), decoded), ApngStatus::Decoded);
    // Index 2 and 250 lie past the two entries: the grey ramp.
    EXPECT_EQ(decoded.frames[0], (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 2, 2, 2, 255, 250, 250, 250, 255}));
}

TEST(ApngDecoder, ImageDataSplitOverChunksAndSkippedChunks)
{
    const PngSamples samples = patternSamples(9, 9, 6, 8);
    PngBuilder builder;
    // In PNG a lower-case first letter marks a chunk that a decoder may skip. One such chunk
    // stands before the image data and an empty one after it, so skipping is exercised on both
    // sides of the data.
    builder.header(9, 9, 8, 6).chunk("teXt", Bytes{'a', 0, 'b'}).imageData(PngBuilder::rawRows(samples), 5).chunk("zzZz", Bytes{}).end();
    ApngData decoded;
    ASSERT_EQ(decode(builder.bytes(), decoded), ApngStatus::Decoded);
    EXPECT_EQ(decoded.frames[0], expectedPixels(samples));
}

TEST(ApngDecoder, EveryFilterType)
{
    // Rows filtered by a test-side reference of each filter decode back.
    const PngSamples samples = patternSamples(6, 5, 2, 8);
    const Bytes plain = PngBuilder::rawRows(samples);
    // Six RGB pixels plus the filter byte that leads each row: 19 bytes.
    const size_t stride = 6 * 3 + 1;
    // Starts as a copy, but the predictions below read from plain. PNG predicts from unfiltered
    // bytes, so reading back values already replaced here would give a wrong stream.
    Bytes filtered = plain;
    for (size_t row = 0; row < 5; ++row) {
        // Five rows take the filters 0 to 4 in turn: None, Sub, Up, Average and Paeth.
        const int filter = static_cast<int>(row % 5);
        filtered[row * stride] = static_cast<uint8_t>(filter);
        for (size_t i = 1; i < stride; ++i) {
            // Byte 0 is the filter type and bytes 1 to 3 are the first pixel, which has no left
            // neighbour. Missing neighbours, to the left or above row 0, count as 0.
            const int a = i > 3 ? plain[row * stride + i - 3] : 0;
            const int b = row > 0 ? plain[(row - 1) * stride + i] : 0;
            const int c = row > 0 && i > 3 ? plain[(row - 1) * stride + i - 3] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Picks the neighbour closest to p, with ties going to a, then b, then c as PNG
            // demands. With a = 10, b = 20 and c = 12, p is 18, the distances are 8, 2 and 6, and
            // b wins.
            const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            const int predictions[] = {0, a, b, (a + b) / 2, paeth};
            // The difference may be negative; the cast wraps it modulo 256, and the decoder's
            // addition wraps it back.
            filtered[row * stride + i] = static_cast<uint8_t>(plain[row * stride + i] - predictions[filter]);
        }
    }
    PngBuilder builder;
    builder.header(6, 5, 8, 2).imageData(filtered).end();
    ApngData decoded;
    ASSERT_EQ(decode(builder.bytes(), decoded), ApngStatus::Decoded);
    EXPECT_EQ(decoded.frames[0], expectedPixels(samples));
}

TEST(ApngDecoder, NotAPngIsSilent)
{
    const LogCapture log;
    ApngData decoded;
    // Empty input, the opening bytes of a JPEG, and only half of the 8-byte PNG signature all
    // count as another kind of file, not as a broken PNG, so no error is logged.
    EXPECT_EQ(decode({}, decoded), ApngStatus::NotPng);
    EXPECT_EQ(decode({0xFF, 0xD8, 0xFF, 0xE0}, decoded), ApngStatus::NotPng);
    EXPECT_EQ(decode({0x89, 'P', 'N', 'G'}, decoded), ApngStatus::NotPng);
    EXPECT_FALSE(log.saw("ERROR"));
}

TEST(ApngDecoder, ReadsFromAStream)
{
    const Bytes file = PngBuilder::rgbaImage(1, 1, Bytes{9, 8, 7, 6});
    std::istringstream in(std::string(file.begin(), file.end()));
    ApngData decoded;
    ASSERT_EQ(loadApng(in, decoded), ApngStatus::Decoded);
    EXPECT_EQ(decoded.frames[0], (std::vector<uint8_t>{9, 8, 7, 6}));
}

// ---- broken files ----------------------------------------------------------

Bytes validRows()
{
    // Four rows of 17 bytes, a filter byte and four RGBA pixels each: 68 bytes. The offsets and
    // cuts in the broken cases rely on this size.
    return PngBuilder::rawRows(patternSamples(4, 4, 6, 8));
}

// Count must not exceed the size, or the unsigned subtraction wraps to a huge length.
Bytes withoutLast(Bytes bytes, size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

// The name doubles as the test name, so it must be unique and made of letters, digits and
// underscores. The file is a function, so its bytes are built when the test runs and not while the
// table is initialized.
struct BrokenCase
{
    const char* name;
    std::function<Bytes()> file;
    const char* error;
};

class BrokenPng : public testing::TestWithParam<BrokenCase>
{};

TEST_P(BrokenPng, IsRefusedWithTheReasonLogged)
{
    const LogCapture log;
    const Bytes file = GetParam().file();
    ApngData decoded;
    EXPECT_EQ(loadApng(std::span(file), decoded, "broken.png"), ApngStatus::Broken);
    // A refused file must leave no partly decoded frames behind.
    EXPECT_TRUE(decoded.frames.empty());
    EXPECT_TRUE(log.saw("Unable to decode PNG 'broken.png' at byte")) << testing::PrintToString(log.lines());
    EXPECT_TRUE(log.saw(GetParam().error)) << testing::PrintToString(log.lines());
}

// Each file is meant to fail for one reason, and several lengths matter. IEND takes 12 bytes, so
// cutting 20 reaches into the IDAT chunk, while cutting 6 leaves only 6 bytes of the 8-byte length
// and type. 4097x4096 is the smallest step in width past 4096 * 4096 = 16777216. The 64004000
// bytes are 4000 * 4000 * 4 for pixels plus 4000 filter bytes.
const BrokenCase kBrokenCases[] = {
    {"HeaderMissing", [] { return PngBuilder().chunk("IDAT", PngBuilder::deflate(validRows())).end().bytes(); },
        "the first chunk is not a 13-byte IHDR"},
    {"OnlySignature", [] { return PngBuilder().bytes(); }, "file ends after its signature"},
    {"ZeroWidth", [] { return PngBuilder().header(0, 4, 8, 6).end().bytes(); }, "invalid image size 0x4"},
    {"ColourTypeOne", [] { return PngBuilder().header(4, 4, 8, 1).end().bytes(); }, "invalid colour type 1 with bit depth 8"},
    {"DepthThree", [] { return PngBuilder().header(4, 4, 3, 2).end().bytes(); }, "invalid colour type 2 with bit depth 3"},
    {"PaletteSixteen", [] { return PngBuilder().header(4, 4, 16, 3).end().bytes(); }, "invalid colour type 3 with bit depth 16"},
    {"InterlaceTwo", [] { return PngBuilder().header(4, 4, 8, 6, 2).end().bytes(); }, "unknown interlace method 2"},
    {"BeyondPixelLimit", [] { return PngBuilder().header(4097, 4096, 8, 6).end().bytes(); },
        "image of 4097x4096 pixels exceeds the limit of 16777216 pixels"},
    {"HeaderCrc",
        [] {
            Bytes file = PngBuilder().header(4, 4, 8, 6).imageData(validRows()).end().bytes();
            // Skips the signature (8), the length and type (8) and the IHDR body (13), which lands
            // on the first byte of the stored CRC at offset 29.
            file[8 + 8 + 13] ^= 1;
            return file;
        },
        "chunk 'IHDR' fails its CRC check"},
    {"DataCrc", [] { return PngBuilder().header(4, 4, 8, 6).chunkWithCrc("IDAT", PngBuilder::deflate(validRows()), 1).end().bytes(); },
        "chunk 'IDAT' fails its CRC check"},
    {"TypeWithDigit", [] { return PngBuilder().header(4, 4, 8, 6).imageData(validRows()).chunk("ab1d", Bytes{}).end().bytes(); },
        "invalid chunk type 'ab1d'"},
    {"CutInsideChunk", [] { return withoutLast(PngBuilder().header(4, 4, 8, 6).imageData(validRows()).end().bytes(), 20); },
        "but the file ends first"},
    {"CutInsideHeader", [] { return withoutLast(PngBuilder().header(4, 4, 8, 6).imageData(validRows()).end().bytes(), 6); },
        "file ends inside a chunk header"},
    {"NoEnd", [] { return PngBuilder().header(4, 4, 8, 6).imageData(validRows()).bytes(); }, "file ends before its IEND chunk"},
    {"NoImageData", [] { return PngBuilder().header(4, 4, 8, 6).end().bytes(); }, "the image has no IDAT data"},
    {"CorruptDeflate",
        [] {
            // 0x78 0x9C is a valid zlib header, so the failure lies in the deflate data: the low
            // bits of 0xFF announce block type 3, which is reserved.
            return PngBuilder().header(4, 4, 8, 6).chunk("IDAT", Bytes{0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}).end().bytes();
        },
        "corrupt image data"},
    {"WrongChecksum",
        [] {
            Bytes data = PngBuilder::deflate(validRows());
            // A zlib stream ends in a 4-byte checksum of the data. Changing its last byte leaves
            // the rows intact, so only the checksum test can refuse the file. The StreamCut case
            // drops these 4 bytes altogether.
            data.back() ^= 0x55;
            return PngBuilder().header(4, 4, 8, 6).chunk("IDAT", data).end().bytes();
        },
        "corrupt image data: incorrect data check"},
    {"StreamCut",
        [] { return PngBuilder().header(4, 4, 8, 6).chunk("IDAT", withoutLast(PngBuilder::deflate(validRows()), 4)).end().bytes(); },
        "image data ends before its compressed stream does"},
    {"RowsMissing", [] { return PngBuilder().header(4, 4, 8, 6).imageData(withoutLast(validRows(), 17)).end().bytes(); },
        "image data ends before the last row"},
    {"FilterFive",
        [] {
            Bytes rows = validRows();
            // Rows are 17 bytes long, so offset 34 is the filter byte of row 2; valid types end at
            // 4.
            rows[17 * 2] = 5;
            return PngBuilder().header(4, 4, 8, 6).imageData(rows).end().bytes();
        },
        "unknown filter type 5 in row 2"},
    {"ImplausibleData", [] { return PngBuilder().header(4000, 4000, 8, 6).imageData(Bytes(17, 0)).end().bytes(); },
        "cannot hold the 64004000 bytes of a 4000x4000 frame"},
    {"GreyKeyShort", [] { return PngBuilder().header(4, 4, 8, 0).chunk("tRNS", Bytes{1}).end().bytes(); },
        "tRNS chunk of 1 bytes holds no grey key"},
    {"RgbKeyShort",
        [] {
            // An RGB key needs 6 bytes and a grey key 2. These files also lack IDAT, so the key
            // has to be rejected before the missing image data is noticed.
            return PngBuilder().header(4, 4, 8, 2).chunk("tRNS", Bytes{1, 2, 3, 4}).end().bytes();
        },
        "tRNS chunk of 4 bytes holds no RGB key"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrokenPng, testing::ValuesIn(kBrokenCases), [](const auto& row) { return std::string(row.param.name); });

}
