// The dat reader's reads straight from a stream's bytes agree with the
// stream's own reads: the values, the failures and where the stream is left.

#include <client/assets/datvaluereader.h>
#include <framework/core/exception.h>
#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>

#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

enum class StreamKind {
    File,
    Memory,
};

class DatValueReaderTest : public testing::Test, public VfsFixture
{
protected:
    DatValueReaderTest() : VfsFixture(VfsManager::Own) {}

    void SetUp() override { mountWorkAndWriteDirs(); }

    FileStreamPtr open(const std::string& bytes, StreamKind kind)
    {
        writeReal("work/values.bin", bytes);
        FileStreamPtr stream = m_resources.openFile("/values.bin");
        if (kind == StreamKind::Memory)
            stream->cache();
        return stream;
    }

    static constexpr std::array kKinds = {StreamKind::File, StreamKind::Memory};
};

std::string u16(uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string u32(uint32_t value)
{
    return u16(static_cast<uint16_t>(value & 0xFFFF)) + u16(static_cast<uint16_t>(value >> 16));
}

void readIds(FileStream& stream, uint32_t* ids, size_t count, bool wide)
{
    for (size_t index = 0; index < count; ++index)
        ids[index] = wide ? stream.getU32() : stream.getU16();
}

void readIds(DatValueReader& reader, uint32_t* ids, size_t count, bool wide)
{
    if (wide)
        reader.getU32s(ids, count);
    else
        reader.getU16s(ids, count);
}

// The values of a record of every kind of read, as text, then the error
// that ended them.
template<typename Source>
std::string readRecord(Source& source)
{
    std::string log;
    try {
        log += std::to_string(source.getU8()) + " ";
        log += std::to_string(source.getU16()) + " ";
        log += std::to_string(source.getU32()) + " ";
        log += "'" + source.getString() + "' ";
        for (const auto& [count, wide] : {std::pair{size_t{3}, true}, std::pair{size_t{0}, true}, std::pair{size_t{2}, false}}) {
            std::array<uint32_t, 3> ids{};
            readIds(source, ids.data(), count, wide);
            for (size_t index = 0; index < count; ++index)
                log += std::to_string(ids[index]) + " ";
        }
        log += "'" + source.getString() + "' ";
        log += std::to_string(source.getU8());
    } catch (const stdext::exception& error) {
        log += std::string("| ") + error.what();
    }
    return log;
}

// A leading byte that the stream reads before the reader is made, then the
// record.
std::string recordBytes()
{
    return std::string("\x09", 1) + "\xFE" + u16(0xBEEF) + u32(0xDEADBEEF) + u16(5) + "hello" + u32(1) + u32(70000) + u32(0xFFFFFFFF) +
        u16(7) + u16(65535) + u16(0) + "\x2A";
}

TEST_F(DatValueReaderTest, ReadsAgreeWithTheStreamsOwnAtEveryCut)
{
    const std::string whole = recordBytes();
    for (const StreamKind kind : kKinds) {
        for (size_t length = 0; length <= whole.size(); ++length) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " cut at " + std::to_string(length));
            const std::string bytes = whole.substr(0, length);
            const FileStreamPtr byStream = open(bytes, kind);
            std::string expected = length > 0 ? std::to_string(byStream->getU8()) + " " : "";
            expected += readRecord(*byStream);

            const FileStreamPtr byReader = open(bytes, kind);
            std::string actual = length > 0 ? std::to_string(byReader->getU8()) + " " : "";
            {
                DatValueReader reader(*byReader);
                actual += readRecord(reader);
            }
            EXPECT_EQ(actual, expected);
            EXPECT_EQ(byReader->tell(), byStream->tell());
        }
    }
    EXPECT_EQ(readRecord(*open(whole.substr(1), StreamKind::Memory)), "254 48879 3735928559 'hello' 1 70000 4294967295 7 65535 '' 42");
}

// A string's length and the byte after it, or the error.
template<typename Source>
std::string readText(Source& source)
{
    try {
        const std::string text = source.getString();
        return std::to_string(text.size()) + " " + std::to_string(source.getU8());
    } catch (const stdext::exception& error) {
        return error.what();
    }
}

TEST_F(DatValueReaderTest, StringsKeepTheStreamsLimit)
{
    for (const StreamKind kind : kKinds) {
        for (const uint16_t length : {FileStream::kMaxStringLength, static_cast<uint16_t>(FileStream::kMaxStringLength + 1)}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " length " + std::to_string(length));
            const std::string bytes = u16(length) + std::string(length, 'x') + "\x01";
            const FileStreamPtr byStream = open(bytes, kind);
            const std::string expected = readText(*byStream);
            const FileStreamPtr byReader = open(bytes, kind);
            {
                DatValueReader reader(*byReader);
                EXPECT_EQ(readText(reader), expected);
            }
            EXPECT_EQ(byReader->tell(), byStream->tell());
            if (length == FileStream::kMaxStringLength)
                EXPECT_EQ(expected, "8191 1");
            else
                EXPECT_NE(expected.find("too big"), std::string::npos);
        }
    }
}

} // namespace
