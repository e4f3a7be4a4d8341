// The dat reader's reads straight from a stream's bytes, and a cursor's over
// the reader, agree with the stream's own reads: the values, the failures and
// where the stream is left.

#include <client/assets/datcursor.h>
#include <client/assets/datvaluereader.h>
#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/core/exception.h>
#include <framework/core/littleendian.h>
#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>

#include <support/datwriter.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// The values 0 and 1 also serve as indexes: the last test stores each load's text at read[kind],
// so a further kind would need a larger array there as well as an entry in kKinds.
enum class StreamKind {
    File,
    Memory,
};

class DatValueReaderTest : public testing::Test, public VfsFixture
{
protected:
    DatValueReaderTest() : VfsFixture(VfsManager::Own) {}

    void SetUp() override { mountWorkAndWriteDirs(); }

    // Every call writes the same real file and opens it anew. The callers keep several of these
    // streams open at once, so streams that are compared with each other are opened with the same
    // bytes.
    FileStreamPtr open(const std::string& bytes, StreamKind kind)
    {
        writeReal("work/values.bin", bytes);
        FileStreamPtr stream = m_resources.openFile("/values.bin");
        // Without this call the stream works on the file. After it the bytes are in memory, where
        // a reader can take them directly instead of asking the stream for each value.
        if (kind == StreamKind::Memory)
            stream->cache();
        return stream;
    }

    static constexpr std::array kKinds = {StreamKind::File, StreamKind::Memory};
};

// Low byte first, so 0xBEEF becomes EF BE. The braces build the string from two chars, not from a
// C string, so zero bytes stay: u16(5) is 05 00, two bytes long.
std::string u16(uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The low half goes first, which makes the four bytes little-endian as a whole: 70000 is
// 0x00011170 and becomes 70 11 01 00.
std::string u32(uint32_t value)
{
    return u16(static_cast<uint16_t>(value & 0xFFFF)) + u16(static_cast<uint16_t>(value >> 16));
}

// The reference for the two overloads below: one stream read for each id, with 16-bit ids widened
// to 32 bits. The first id that is not all there throws and ends the loop.
void readIds(FileStream& stream, uint32_t* ids, size_t count, bool wide)
{
    for (size_t index = 0; index < count; ++index)
        ids[index] = wide ? stream.getU32() : stream.getU16();
}

// The same ids in one call for the whole group. Both calls fill 32-bit slots, so the log does not
// depend on the width in the file.
void readIds(DatValueReader& reader, uint32_t* ids, size_t count, bool wide)
{
    if (wide)
        reader.getU32s(ids, count);
    else
        reader.getU16s(ids, count);
}

// Wide ids in memory are copied from the cursor's bytes, as a load copies a
// few; the others are read by the reader.
void readIds(DatCursor& cursor, uint32_t* ids, size_t count, bool wide)
{
    // Only wide ids ask the cursor for bytes. When take gives null, the read goes on to the reader
    // below, which then produces the values or the error that the stream is compared with.
    if (const uint8_t* const bytes = wide ? cursor.take(count * sizeof(uint32_t)) : nullptr) {
        // The ids are loaded byte-wise and not through a uint32_t pointer, because nothing aligns
        // them: in recordBytes they start at offset 15, after 1 + 1 + 2 + 4 + 2 + 5 bytes.
        for (size_t index = 0; index < count; ++index)
            ids[index] = loadLittleEndian<uint32_t>(bytes + index * sizeof(uint32_t));
        return;
    }
    // The lambda's argument is a DatValueReader, so this picks the overload above and does not
    // call itself.
    cursor.byReader([&](DatValueReader& reader) { readIds(reader, ids, count, wide); });
}

// The values of a record of every kind of read, as text, then the error
// that ended them.
template<typename Source>
std::string readRecord(Source& source)
{
    // The log lives outside the try, so the values read before a failure stay in it. A read that
    // throws adds nothing of its own, as its text is appended only once the value is there.
    std::string log;
    try {
        log += std::to_string(source.getU8()) + " ";
        log += std::to_string(source.getU16()) + " ";
        log += std::to_string(source.getU32()) + " ";
        log += "'" + source.getString() + "' ";
        // Three wide ids, none, then two narrow ones. The empty group must consume nothing: if it
        // did, the 7 that follows in recordBytes would be misread.
        for (const auto& [count, wide] : {std::pair{size_t{3}, true}, std::pair{size_t{0}, true}, std::pair{size_t{2}, false}}) {
            std::array<uint32_t, 3> ids{};
            readIds(source, ids.data(), count, wide);
            // Ids are logged after the whole group is read. A group cut short therefore shows none
            // of them, however many a source had stored before it failed, and the sources can
            // still be compared.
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
    // 34 bytes in all. The last three are u16(0), which is an empty string, and 2A, which reads as
    // 42, so the record ends with a read that needs just one byte.
    return std::string("\x09", 1) + "\xFE" + u16(0xBEEF) + u32(0xDEADBEEF) + u16(5) + "hello" + u32(1) + u32(70000) + u32(0xFFFFFFFF) +
        u16(7) + u16(65535) + u16(0) + "\x2A";
}

// Cutting the 34 bytes at each length from 0 to 34 makes every read of the record fail at some
// cut, at its start or partway through a value. The stream's own log, error text and final
// position are the expected result.
TEST_F(DatValueReaderTest, ReadsAgreeWithTheStreamsOwnAtEveryCut)
{
    const std::string whole = recordBytes();
    for (const StreamKind kind : kKinds) {
        for (size_t length = 0; length <= whole.size(); ++length) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " cut at " + std::to_string(length));
            const std::string bytes = whole.substr(0, length);
            const FileStreamPtr byStream = open(bytes, kind);
            // This read is outside the try in readRecord, so it is skipped for empty input. There
            // the record's own first read is the one that fails, and its error ends up in the log.
            std::string expected = length > 0 ? std::to_string(byStream->getU8()) + " " : "";
            expected += readRecord(*byStream);

            // The leading byte is read by the stream, the rest through a
            // reader made after it, or a cursor over that reader.
            const auto expectSameAsStream = [&](const char* through, const auto& readThrough) {
                SCOPED_TRACE(through);
                const FileStreamPtr stream = open(bytes, kind);
                std::string actual = length > 0 ? std::to_string(stream->getU8()) + " " : "";
                {
                    // The reader lives in its own block, so it is gone before tell() is asked
                    // below. The position compared is the one it leaves behind for whoever uses
                    // the stream next, after a failure as well as after a full record.
                    DatValueReader reader(*stream);
                    actual += readThrough(reader);
                }
                EXPECT_EQ(actual, expected);
                EXPECT_EQ(stream->tell(), byStream->tell());
            };
            expectSameAsStream("reader", [](DatValueReader& reader) { return readRecord(reader); });
            // The cursor is destroyed when the lambda returns, before the reader it works on.
            expectSameAsStream("cursor", [](DatValueReader& reader) {
                DatCursor cursor(reader);
                return readRecord(cursor);
            });
        }
    }
    // Agreement alone would also hold if all sources were wrong in the same way, so the full
    // record is checked once against fixed values. Dropping the leading byte lets the record start
    // at FE, which is 254.
    EXPECT_EQ(readRecord(*open(whole.substr(1), StreamKind::Memory)), "254 48879 3735928559 'hello' 1 70000 4294967295 7 65535 '' 42");
}

// A string's length and the byte after it, or the error.
template<typename Source>
std::string readText(Source& source)
{
    // Reading one more byte after the string shows where the string's read ended: a wrong end
    // would give an 'x' or an error instead of 1.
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
        // The longest length allowed and the one after it, 8191 and 8192. The sum is an int, so it
        // is cast back to give both entries of the list one type.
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
            // Fixed results keep the comparison above from passing on a shared mistake: 8191
            // characters are read and followed by the byte 1, while 8192 are refused with an
            // error.
            if (length == FileStream::kMaxStringLength)
                EXPECT_EQ(expected, "8191 1");
            else
                EXPECT_NE(expected.find("too big"), std::string::npos);
        }
    }
}

// A load reads a record's bytes straight from memory where they are all
// there; a stream that works on the file reads each through the stream.
// Both give the same types.
TEST_F(DatValueReaderTest, ALoadReadsTheSameTypesFromTheFileAsFromMemory)
{
    g_game.setClientVersion(1100);
    g_game.enableFeature(Zmb::GameAnimationRecords);
    g_game.enableFeature(Zmb::GameFrameGroups);
    // The layout repeats the version and the two features set on g_game above; writer and loader
    // have to agree on them for the bytes to be read as they were written.
    DatWriter writer(DatLayout{.clientVersion = 1100, .animationRecords = true, .frameGroups = true});
    writer.item(DatRecord().attr(0).u16(150).attr(22).u16(3).u16(215).attr(5).group(DatGroup{.patternX = 2}));
    writer.item(DatRecord().attr(34).u16(7).u16(3031).u16(0).str("a market name").u16(1).u16(20).group(DatGroup{.width = 2, .height = 2}));
    // Three durations for the three phases of the group below. The middle range does not fit in 16
    // bits, so it is expected back as 65535-65535.
    const DatAnimation animation{.sync = 1, .loopCount = -1, .startPhase = 1, .durations = {{100, 200}, {70000, 80000}, {5, 5}}};
    writer.creature(
        DatRecord().group(DatGroup{.layers = 2}).group(DatGroup{.type = 1, .width = 2, .height = 2, .phases = 3, .animation = animation}));
    const std::string bytes = writer.bytes();

    // Turns the loaded types into text, since g_things is one global and the next load replaces
    // what the previous one left there.
    const auto describe = [] {
        std::string text;
        for (const ThingCategory category : {ThingCategoryItem, ThingCategoryCreature}) {
            for (const ThingType* type : g_things.getThingTypes(category)) {
                if (type->isNull())
                    continue;
                text += std::to_string(type->getId()) + " flags " + std::to_string(type->getFlags()) + " speed " +
                    std::to_string(type->getGroundSpeed()) + " light " + std::to_string(type->getLight().intensity) + "/" +
                    std::to_string(type->getLight().color) + " size " + std::to_string(type->getWidth()) + "x" +
                    std::to_string(type->getHeight()) + " market '" + type->getMarketData().name + "' " +
                    std::to_string(type->getMarketData().requiredLevel) + " sprites";
                for (const uint32_t id : type->getSprites())
                    text += " " + std::to_string(id);
                if (const PhaseAnimator* animator = type->getMovingAnimator()) {
                    text += " loop " + std::to_string(animator->getLoopCount());
                    for (const PhaseAnimator::Duration& duration : animator->getDurations())
                        text += " " + std::to_string(duration.minimum) + "-" + std::to_string(duration.maximum);
                }
                text += "\n";
            }
        }
        return text;
    };
    std::string read[2];
    for (const StreamKind kind : kKinds) {
        g_things.init();
        g_things.readDat(*open(bytes, kind));
        read[static_cast<int>(kind)] = describe();
    }
    g_things.terminate();
    g_game.setClientVersion(0);
    // These two searches show that the load really produced the market data and the animation. Two
    // empty texts would be equal too and would pass the last check.
    EXPECT_NE(read[0].find("market 'a market name' 20"), std::string::npos) << read[0];
    EXPECT_NE(read[0].find("loop -1 100-200 65535-65535 5-5"), std::string::npos) << read[0];
    EXPECT_EQ(read[0], read[1]);
}

} // namespace
