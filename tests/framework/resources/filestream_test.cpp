/*
 * Checks reading and writing of binary streams both straight from the file and from a copy in
 * memory. Many tests loop over the two modes, because callers should see the same values whichever
 * is in use; they differ in the error text and in when written data reaches the disk. Reads use a
 * small file of known bytes, a larger one that exceeds the read-ahead buffer, and strings with a
 * length in front. Writes are judged by the real file, before and after a flush, on closing, on
 * dropping the stream and when the disk refuses.
 */
#include <framework/core/exception.h>
#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>

#include <support/logcapture.h>
#include <support/scopedfilesizelimit.h>
#include <support/thrownerror.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the two bytes of a value with the low one first, as the stream reads it: 8191, or 0x1FFF,
// becomes FF 1F. Used as the length in front of a string.
std::string u16(uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

enum class Mode {
    File,
    Memory,
};

// Provides a resource manager of its own and a 16-byte file in which the byte at offset n holds n
// + 1, so a value read tells where it came from. The file is written before the directories are
// mounted.
class FileStreamTest : public testing::Test, public VfsFixture
{
protected:
    FileStreamTest() : VfsFixture(VfsManager::Own) {}

    void SetUp() override
    {
        std::string bytes;
        for (int i = 1; i <= 16; ++i)
            bytes += static_cast<char>(i);
        writeReal("work/bytes.bin", bytes);
        mountWorkAndWriteDirs();
    }

    FileStreamPtr open(const std::string& name, Mode mode)
    {
        FileStreamPtr stream = m_resources.openFile(name);
        // Caching moves the stream to memory; without it, reads go to the file.
        if (mode == Mode::Memory)
            stream->cache();
        return stream;
    }

    static constexpr Mode kModes[] = {Mode::File, Mode::Memory};
};

const char* nameOf(Mode mode)
{
    return mode == Mode::File ? "file" : "memory";
}

TEST_F(FileStreamTest, readsEveryWidthLittleEndianAtBothEnds)
{
    for (Mode mode : kModes) {
        SCOPED_TRACE(nameOf(mode));
        const FileStreamPtr stream = open("/bytes.bin", mode);
        EXPECT_EQ(stream->size(), 16u);
        EXPECT_EQ(stream->getU8(), 0x01);
        // The bytes at offsets 1 and 2 are 02 and 03, and the low one comes first, giving 0x0302.
        // The next four give 0x07060504, and 1 + 2 + 4 bytes leave the position at 7.
        EXPECT_EQ(stream->getU16(), 0x0302);
        EXPECT_EQ(stream->getU32(), 0x07060504u);
        EXPECT_EQ(stream->tell(), 7u);

        // The last offset at which each width still fits: 15 for one byte, 14 for two, 12 for
        // four.
        stream->seek(15);
        EXPECT_EQ(stream->getU8(), 0x10);
        stream->seek(14);
        EXPECT_EQ(stream->getU16(), 0x100F);
        stream->seek(12);
        EXPECT_EQ(stream->getU32(), 0x100F0E0Du);
        EXPECT_EQ(stream->tell(), 16u);
    }
}

TEST_F(FileStreamTest, readingPastTheEndFailsNamingTheFile)
{
    const std::function<void(FileStream&)> reads[] = {
        [](FileStream& s) { s.getU8(); },
        [](FileStream& s) { s.getU16(); },
        [](FileStream& s) { s.getU32(); },
    };
    for (Mode mode : kModes) {
        for (uint32_t start : {13u, 15u, 16u}) {
            for (size_t width = 0; width < 3; ++width) {
                const uint32_t bytes = 1u << width;
                // Skips reads that fit. From 13 just the four-byte read runs over, from 15 the
                // two- and four-byte reads, and from 16 all three.
                if (start + bytes <= 16)
                    continue;
                SCOPED_TRACE(std::string(nameOf(mode)) + " width " + std::to_string(bytes) + " from " + std::to_string(start));
                const FileStreamPtr stream = open("/bytes.bin", mode);
                stream->seek(start);
                const std::string error = errorOf([&] { reads[width](*stream); });
                // Memory has no system error to report, so its message is complete as it stands;
                // the file variant adds a reason after the colon.
                if (mode == Mode::Memory)
                    EXPECT_EQ(error, "in file '/bytes.bin': read failed");
                else
                    EXPECT_TRUE(error.starts_with("in file '/bytes.bin': read failed: ")) << error;
                EXPECT_EQ(stream->tell(), start) << "a failed read does not move";
            }
        }
    }
}

TEST_F(FileStreamTest, readCountsWholeItems)
{
    for (Mode mode : kModes) {
        SCOPED_TRACE(nameOf(mode));
        const FileStreamPtr stream = open("/bytes.bin", mode);
        stream->seek(6);
        uint8_t buffer[12] = {};
        EXPECT_EQ(stream->read(buffer, 4, 3), 2u) << "10 bytes left hold two items of 4";
        // Offset 6 holds 7, and the eighth byte read, from offset 13, holds 14.
        EXPECT_EQ(buffer[0], 7);
        EXPECT_EQ(buffer[7], 14);
        if (mode == Mode::Memory) {
            // The two bytes left over are not consumed: 6 + 2 * 4 = 14.
            EXPECT_EQ(stream->tell(), 14u);
        }
    }
}

TEST_F(FileStreamTest, memorySeeksStayInsideTheData)
{
    const FileStreamPtr stream = open("/bytes.bin", Mode::Memory);
    // The end itself is a valid position; one past it is refused and leaves the position alone.
    stream->seek(stream->size());
    EXPECT_EQ(stream->tell(), 16u);
    EXPECT_EQ(errorOf([&] { stream->seek(17); }), "in file '/bytes.bin': seek failed");
    EXPECT_EQ(stream->tell(), 16u);
}

TEST_F(FileStreamTest, cachingGoesOnWhereReadingStopped)
{
    const FileStreamPtr stream = open("/bytes.bin", Mode::File);
    stream->seek(4);
    EXPECT_EQ(stream->getU8(), 5) << "the file is read ahead from here";
    // The file may have been read further than the caller has got. The cached copy must go on from
    // the caller's position, 5, and so give 6 next.
    stream->cache();
    EXPECT_TRUE(stream->isCached());
    EXPECT_EQ(stream->tell(), 5u);
    EXPECT_EQ(stream->getU8(), 6);
}

// Straight from the file, small reads are served from a read-ahead buffer:
// values that straddle its edge, reads of every kind mixed, and seeks
// within and beyond what was read ahead, must all see the file as it is.
TEST_F(FileStreamTest, fileReadsAcrossTheReadAheadBufferSeeTheFile)
{
    // Two and a half buffers, so reading through the file takes several fills and ends in a
    // partial one.
    constexpr uint32_t kSize = FileStream::kReadBufferSize * 5 / 2;
    std::string bytes(kSize, '\0');
    for (uint32_t i = 0; i < kSize; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    const auto byteAt = [&](uint32_t at) { return static_cast<uint8_t>(bytes[at]); };
    const auto u32At = [&](uint32_t at) {
        return static_cast<uint32_t>(byteAt(at) | byteAt(at + 1) << 8 | byteAt(at + 2) << 16 | static_cast<uint32_t>(byteAt(at + 3)) << 24);
    };
    writeReal("work/large.bin", bytes);
    const FileStreamPtr stream = open("/large.bin", Mode::File);

    uint32_t at = 0;
    // One round reads 1 + 2 + 4 + 9 = 16 bytes, so the last of the nine item bytes lies at offset
    // 15 of the round.
    while (at + 16 <= kSize) {
        SCOPED_TRACE(at);
        ASSERT_EQ(stream->getU8(), byteAt(at));
        ASSERT_EQ(stream->getU16(), static_cast<uint16_t>(byteAt(at + 1) | byteAt(at + 2) << 8));
        ASSERT_EQ(stream->getU32(), u32At(at + 3));
        uint8_t items[9] = {};
        ASSERT_EQ(stream->read(items, 3, 3), 3u);
        ASSERT_EQ(items[8], byteAt(at + 15));
        at += 16;
        ASSERT_EQ(stream->tell(), at);
    }

    // Four bytes from here lie two on either side of the offset where a first full buffer ends.
    // The targets then jump back, to the last four bytes, and back again.
    const uint32_t edge = FileStream::kReadBufferSize - 2;
    for (uint32_t target : {edge, 5u, kSize - 4, edge + 1}) {
        SCOPED_TRACE(target);
        stream->seek(target);
        EXPECT_EQ(stream->getU32(), u32At(target));
        EXPECT_EQ(stream->tell(), target + 4);
    }
    std::string tail(8, '\0');
    stream->seek(kSize - 5);
    // Five bytes remain and eight are asked for. With items of one byte the count is 5, a short
    // read and not an error.
    EXPECT_EQ(stream->read(tail.data(), 1, 8), 5u);
    EXPECT_EQ(tail.substr(0, 5), bytes.substr(kSize - 5));
}

TEST_F(FileStreamTest, stringsHaveALengthLimit)
{
    const std::string longest(FileStream::kMaxStringLength, 'x');
    // The string of 8191 is the longest accepted. The one of 8192 has all its bytes in the file,
    // so the length alone causes the refusal.
    writeReal("work/strings.bin", u16(0) + u16(3) + "abc" + u16(8191) + longest + u16(8192) + std::string(8192, 'y'));
    // Promises five bytes and holds three.
    writeReal("work/cut.bin", u16(5) + "abc");
    for (Mode mode : kModes) {
        SCOPED_TRACE(nameOf(mode));
        const FileStreamPtr stream = open("/strings.bin", mode);
        EXPECT_EQ(stream->getString(), "");
        EXPECT_EQ(stream->getString(), "abc");
        EXPECT_EQ(stream->getString(), longest);
        EXPECT_EQ(errorOf([&] { stream->getString(); }),
            "in file '/strings.bin': [FileStream::getString] - Read failed because string is too big");

        const FileStreamPtr cut = open("/cut.bin", mode);
        const std::string error = errorOf([&] { cut->getString(); });
        if (mode == Mode::Memory) {
            EXPECT_EQ(error, "in file '/cut.bin': [FileStream::getString] - Read failed");
            // In memory a failed string read also takes back the two bytes of its length, so the
            // position is where it began.
            EXPECT_EQ(cut->tell(), 0u);
        } else {
            EXPECT_TRUE(error.starts_with("in file '/cut.bin': read failed: ")) << error;
        }
    }
}

TEST_F(FileStreamTest, fileWritesGoStraightToTheFile)
{
    const FileStreamPtr stream = m_resources.createFile("/out.bin");
    stream->addU16(0x1234);
    stream->addU32(0xA1B2C3D4);
    stream->write("xyz", 3);
    stream->flush();
    // Low bytes come first here too: 0x1234 is written as 34 12. With the three characters that
    // makes nine bytes.
    EXPECT_EQ(readReal("write/out.bin"), "\x34\x12\xD4\xC3\xB2\xA1xyz");
    EXPECT_EQ(stream->tell(), 9u);
    stream->close();
    EXPECT_TRUE(errorOf([&] { stream->addU16(1); }).starts_with("in file '/out.bin': write failed")) << "a closed stream refuses";
}

TEST_F(FileStreamTest, cachedWritesWaitForTheFlush)
{
    const FileStreamPtr stream = m_resources.createFile("/cached.bin");
    stream->cache();
    stream->addU16(0x1234);
    stream->addU32(0xA1B2C3D4);
    // Goes back to replace the second byte, 12, with Z. Overwriting does not lengthen the data, so
    // the size stays 6.
    stream->seek(1);
    stream->write("Z", 1);
    EXPECT_EQ(stream->size(), 6u);
    // The file was created empty and stays so until the flush.
    EXPECT_EQ(readReal("write/cached.bin"), "");

    stream->flush();
    EXPECT_EQ(readReal("write/cached.bin"), "\x34Z\xD4\xC3\xB2\xA1");

    // A value written across the end grows the data by what does not fit.
    stream->seek(stream->size() - 1);
    // The write starts at offset 5 of 6: 01 replaces A1 and three bytes are added, making nine.
    // The second flush leaves one copy of the data in the file, not two in a row.
    stream->addU32(0x04030201);
    stream->flush();
    EXPECT_EQ(readReal("write/cached.bin"), "\x34Z\xD4\xC3\xB2\x01\x02\x03\x04");
}

TEST_F(FileStreamTest, closingOrDroppingACachedWriteStreamKeepsItsData)
{
    const FileStreamPtr closed = m_resources.createFile("/closed.bin");
    closed->cache();
    // Stored low byte first, these are the character codes of abcd.
    closed->addU32(0x64636261);
    closed->close();
    EXPECT_EQ(readReal("write/closed.bin"), "abcd");

    FileStreamPtr dropped = m_resources.createFile("/dropped.bin");
    dropped->cache();
    dropped->addU16(0x6665);
    // Releasing the last pointer writes the data out without a flush or close.
    dropped.reset();
    EXPECT_EQ(readReal("write/dropped.bin"), "ef");
}

TEST_F(FileStreamTest, onlyWriteStreamsFlush)
{
    for (Mode mode : kModes) {
        SCOPED_TRACE(nameOf(mode));
        EXPECT_EQ(errorOf([&] { open("/bytes.bin", mode)->flush(); }), "in file '/bytes.bin': filestream is not writeable");
    }
}

TEST_F(FileStreamTest, failedWritesThrowAndADroppedStreamLogsInstead)
{
    const std::string block(64, 'z');
    const LogCapture log;
    {
        // While this stands, a file cannot grow beyond 16 bytes. The direct stream fills it
        // exactly, so its next write is the one that fails.
        const ScopedFileSizeLimit limit(16);
        const FileStreamPtr direct = m_resources.createFile("/direct.bin");
        direct->write(block.data(), 16);
        EXPECT_TRUE(errorOf([&] { direct->addU32(1); }).starts_with("in file '/direct.bin': write failed: "));

        FileStreamPtr cached = m_resources.createFile("/cached.bin");
        cached->cache();
        // All 64 bytes are accepted because they go to memory; the limit is met at the flush.
        cached->write(block.data(), static_cast<uint32_t>(block.size()));
        EXPECT_TRUE(errorOf([&] { cached->flush(); }).starts_with("in file '/cached.bin': flush write failed: "));
        // Dropped while the limit still holds, so the last attempt to write fails too. A
        // destructor must not let an exception out, so the failure goes to the log.
        cached.reset();
    }
    EXPECT_TRUE(log.saw("in file '/cached.bin': flush write failed"));
}

TEST_F(FileStreamTest, aStreamOutlivingTheFileSystemReportsWhatIsLost)
{
    FileStreamPtr stream = m_resources.createFile("/late.bin");
    stream->cache();
    stream->addU32(7);
    FileStreamPtr reader = open("/bytes.bin", Mode::File);
    // Ends the file system while both streams are still held, one of them with four unwritten
    // bytes.
    m_resources.terminate();

    // Capturing starts after the shutdown, so the line looked for has to come from dropping the
    // stream.
    const LogCapture log;
    stream.reset();
    reader.reset();
    EXPECT_TRUE(log.saw("in file '/late.bin': 4 bytes were never flushed and are lost"));
}

}
