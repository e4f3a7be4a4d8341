// The public PNG test suite: every valid image decodes with its size to its
// expected pixels (16-bit samples by their high byte, no gamma or background
// applied, as the suite's own pixels are); every deliberately broken one
// ("x..." files) is refused with an error.
#include <framework/graphics/image/apngdecoder.h>
#include <framework/graphics/image/image.h>

#include <support/buildpaths.h>
#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <zlib.h>

namespace {

const std::string kSuiteDir = std::string(sourceDirectory()) + "/tests/data/pngsuite/";

// One line of the table. For a broken image the size and the CRC keep their defaults, as there is
// nothing to compare.
struct SuiteImage
{
    std::string name;
    bool broken = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string pixelsCrc;
};

// Reads "name broken" or "name width height crc" from each line, skipping blank lines and those
// starting with '#'. A table that cannot be opened yields an empty list.
std::vector<SuiteImage> suiteImages()
{
    std::vector<SuiteImage> images;
    std::ifstream table(kSuiteDir + "expected.txt");
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        SuiteImage image;
        std::string third;
        // The second field is read as text because it holds either the word "broken" or the width;
        // stoul throws if it is neither.
        fields >> image.name >> third;
        if (third == "broken") {
            image.broken = true;
        } else {
            image.width = static_cast<uint32_t>(std::stoul(third));
            fields >> image.height >> image.pixelsCrc;
        }
        images.push_back(image);
    }
    return images;
}

// Binary mode keeps the bytes free of newline translation. A file that cannot be opened gives an
// empty string, which both tests check for.
std::string readFile(const std::string& name)
{
    std::ifstream in(kSuiteDir + name + ".png", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string crcText(const std::vector<uint8_t>& bytes)
{
    const uLong crc = crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()));
    // Padded to eight lower-case digits because the CRCs are compared as text: 0x1a2b becomes
    // "00001a2b".
    return fmt::format("{:08x}", static_cast<uint32_t>(crc));
}

class PngSuite : public testing::TestWithParam<SuiteImage>
{};

TEST_P(PngSuite, DecodesOrRefuses)
{
    const SuiteImage& expected = GetParam();
    const std::string file = readFile(expected.name);
    ASSERT_FALSE(file.empty()) << "missing " << expected.name;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());

    // Broken files go through Image::loadFromMemory, so the test also covers how a failure reaches
    // its caller: a null image and an error naming the file. Valid ones use loadApng, which
    // exposes the raw frames.
    if (expected.broken) {
        const LogCapture log;
        EXPECT_EQ(Image::loadFromMemory(bytes, file.size(), expected.name), nullptr);
        EXPECT_TRUE(log.saw("ERROR: ")) << "no error logged";
        EXPECT_TRUE(log.saw(expected.name)) << "the error does not name the file";
        return;
    }

    ApngData decoded;
    ASSERT_EQ(loadApng(std::span(bytes, file.size()), decoded, expected.name), ApngStatus::Decoded);
    EXPECT_EQ(decoded.width, expected.width);
    EXPECT_EQ(decoded.height, expected.height);
    ASSERT_EQ(decoded.frames.size(), 1u);
    // Four bytes a pixel, whatever the file's own colour type: a 32 x 32 image gives 4096.
    // Widening the first operand makes the whole product size_t.
    ASSERT_EQ(decoded.frames[0].size(), size_t{expected.width} * expected.height * 4);
    EXPECT_EQ(crcText(decoded.frames[0]), expected.pixelsCrc);
}

// The image name becomes part of the test name, so names in the table must be unique and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Images, PngSuite, testing::ValuesIn(suiteImages()), [](const testing::TestParamInfo<SuiteImage>& image) { return image.param.name; });

// Interlacing changes only how the rows are stored: each interlaced image of
// the suite decodes to exactly the pixels of its plain twin.
TEST(PngSuiteInterlace, MatchesPlainTwin)
{
    int pairs = 0;
    for (const SuiteImage& image : suiteImages()) {
        // The fourth letter of a suite name tells the storage, 'i' for interlaced and 'n' for
        // plain: basi0g01 is paired with basn0g01. The length check comes first so that name[3]
        // exists.
        if (image.broken || image.name.size() < 4 || image.name[3] != 'i')
            continue;
        std::string twin = image.name;
        twin[3] = 'n';
        const std::string interlacedFile = readFile(image.name);
        const std::string plainFile = readFile(twin);
        // An interlaced image without a plain twin is passed over and not counted.
        if (plainFile.empty())
            continue;
        SCOPED_TRACE(image.name);
        ApngData interlaced;
        ApngData plain;
        ASSERT_EQ(loadApng(std::span(reinterpret_cast<const uint8_t*>(interlacedFile.data()), interlacedFile.size()), interlaced),
            ApngStatus::Decoded);
        ASSERT_EQ(loadApng(std::span(reinterpret_cast<const uint8_t*>(plainFile.data()), plainFile.size()), plain), ApngStatus::Decoded);
        EXPECT_EQ(interlaced.frames, plain.frames);
        ++pairs;
    }
    // Guards against an empty success: with the table or the files missing, the loop would compare
    // nothing.
    EXPECT_GE(pairs, 30);
}

}
