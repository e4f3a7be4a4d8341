/*
 * Packs files into ZIP archives in memory and unpacks them again, checking both the results and
 * the exact error lines logged. Good archives come from createArchive, while hostile or broken
 * ones are built by CraftedZip or patched byte by byte, and both kinds go through
 * decompressArchive with a FakeFiles standing in for the disk. Packing and unpacking report a
 * refusal the same way: an empty result plus one error line. A LogCapture therefore has to exist
 * before the call under test, since the result alone cannot tell a refusal from an archive with
 * nothing in it.
 */
#include "craftedzip.h"

#include <framework/core/exception.h>
#include <framework/resources/ziparchive.h>

#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using ZipArchive::createArchive;
using ZipArchive::Files;

namespace {

// The limit for one entry, 16 MiB. Twice this value is 33554432, the total limit named in the
// packing errors, so two full entries fit and one more byte does not.
constexpr size_t kEntrySizeLimit = 16777216;

using Errors = std::vector<std::string>;

// The error lines of the capture, without their prefix.
Errors errorsIn(const LogCapture& log)
{
    // Lines of other levels are skipped, so the tests state only what is logged as an error.
    constexpr std::string_view kPrefix = "ERROR: ";
    Errors errors;
    for (const std::string& line : log.lines())
        if (line.starts_with(kPrefix))
            errors.push_back(line.substr(kPrefix.size()));
    return errors;
}

// A file system that holds no files, counting what it is asked.
struct FakeFiles
{
    // Contents by path, empty until a test fills it.
    std::map<std::string, std::string> files;
    int existsQueries = 0;
    // Paths in the order they were asked for, failed reads included.
    std::vector<std::string> reads;

    // Both callbacks hold a pointer to this object, so it must outlive the returned source and
    // must not be moved or copied away while the source is in use. The first callback answers
    // whether a path exists, the second returns its contents.
    ZipArchive::FileSource source()
    {
        return {[this](const std::string& path) {
                    ++existsQueries;
                    return files.contains(path);
                },
            [this](const std::string& path) {
                // Recorded before the lookup, so that a read of a missing file still counts.
                // TellsPathsFromData relies on this when it expects one read that fails.
                reads.push_back(path);
                const auto it = files.find(path);
                // The text thrown here comes back in the log behind "decompressArchive: ", which
                // is how the tests see that a failed read becomes an ordinary refusal and not an
                // exception for the caller.
                if (it == files.end())
                    throw stdext::exception("unable to open file '{}': not found", path);
                return it->second;
            }};
    }
};

// Unpacks with no files behind it, for inputs that are meant as archive bytes. An input taken for
// a path would end in a "not found" error here.
Files decompress(std::string_view input)
{
    FakeFiles none;
    return ZipArchive::decompressArchive(input, none.source());
}

// Gives 1024 bytes, the values 0 to 255 four times over. Zero bytes and values above 127 show that
// contents are handled by length and not as text.
std::string allByteValues()
{
    std::string bytes;
    for (int repeat = 0; repeat < 4; ++repeat)
        for (int value = 0; value < 256; ++value)
            bytes.push_back(static_cast<char>(value));
    return bytes;
}

// The keys that unpacking gives for names that are already normalized. It only puts the slash in
// front and leaves backslashes alone, so names holding them need their expected keys written out.
Files withLeadingSlash(const Files& files)
{
    Files keyed;
    for (const auto& [name, contents] : files)
        keyed.emplace("/" + name, contents);
    return keyed;
}

// An archive of nothing but its end-of-central-directory record.
std::string emptyArchive()
{
    // Four signature bytes and 18 zeros make the 22 bytes of the record without a comment. The
    // zeros cover the entry counts, the directory size and offset, and the comment length.
    std::string bytes("PK\x05\x06", 4);
    bytes.append(18, '\0');
    return bytes;
}

// ---- round trips -------------------------------------------------------------

TEST(ZipArchiveRoundTrip, GivesBackEveryEntryUnderItsNormalizedName)
{
    // Covers empty contents, bytes of every value, nested folders, a backslash in a name and a
    // long run that compresses well. The backslash comes back as a slash, and each key gains a
    // leading slash.
    const Files files = {
        {"empty.txt", ""},
        {"binary.bin", allByteValues()},
        {"a/b/c/deep.txt", "nested"},
        {"windows\\style.txt", "backslashes"},
        {"text.txt", std::string(100000, 'x')},
    };
    // Created before packing, so that the check at the end covers errors from both directions.
    const LogCapture log;
    const std::string archive = createArchive(files);
    ASSERT_FALSE(archive.empty());

    const Files unpacked = decompress(archive);
    EXPECT_EQ(unpacked,
        (Files{
            {"/empty.txt", ""},
            {"/binary.bin", allByteValues()},
            {"/a/b/c/deep.txt", "nested"},
            {"/windows/style.txt", "backslashes"},
            {"/text.txt", std::string(100000, 'x')},
        }));
    EXPECT_EQ(errorsIn(log), Errors());
}

TEST(ZipArchiveRoundTrip, TakesExactlyTheMaximumNumberOfEntries)
{
    Files files;
    // The index in the file name keeps all 512 names distinct, while i % 7 spreads them over seven
    // folders. RefusesWithOneErrorAndNoArchive has the counterpart with one entry more.
    for (size_t i = 0; i < ZipArchive::kMaxEntries; ++i)
        files.emplace(fmt::format("dir{}/file{}", i % 7, i), fmt::format("contents {}", i));
    const std::string archive = createArchive(files);
    ASSERT_FALSE(archive.empty());
    EXPECT_EQ(decompress(archive), withLeadingSlash(files));
}

TEST(ZipArchiveRoundTrip, TakesEntriesAtTheSizeLimits)
{
    // Two entries of the entry limit fill the total limit exactly.
    const Files files = {{"a", std::string(kEntrySizeLimit, 'a')}, {"b", std::string(kEntrySizeLimit, 'b')}};
    const LogCapture log;
    const std::string archive = createArchive(files);
    ASSERT_FALSE(archive.empty());
    EXPECT_EQ(decompress(archive), withLeadingSlash(files));
    EXPECT_EQ(errorsIn(log), Errors());
}

TEST(ZipArchiveRoundTrip, AnEmptyArchiveUnpacksToNothingSilently)
{
    const LogCapture log;
    // No files give an empty string and not an empty archive. A refusal returns the same value,
    // which is why the other tests assert that the archive is not empty before using it.
    EXPECT_EQ(createArchive({}), "");
    EXPECT_TRUE(decompress("").empty());
    EXPECT_TRUE(decompress(emptyArchive()).empty());
    std::string commented = emptyArchive() + "comment";
    // Offset 20 is the low byte of the comment length in the end record. It is set to 7, the
    // length of "comment", so that the record ends exactly where the input does.
    commented[20] = 7;
    EXPECT_TRUE(decompress(commented).empty());
    EXPECT_EQ(errorsIn(log), Errors());
}

// Archives are reproducible and carry nothing but names and contents.
TEST(ZipArchiveCreate, WritesDeflatedEntriesWithoutDatesOrExtras)
{
    const std::string archive = createArchive({{"a.txt", "hello hello hello"}, {"empty", ""}});
    ASSERT_FALSE(archive.empty());
    // Packing the same files twice must give the same bytes, which a time stamp taken from the
    // clock would break.
    EXPECT_EQ(archive, createArchive({{"a.txt", "hello hello hello"}, {"empty", ""}}));
    EXPECT_EQ(archive.substr(0, 4), std::string("PK\x03\x04", 4));

    const std::vector<unz_file_info64> entries = describeEntries(archive);
    ASSERT_EQ(entries.size(), 2u);
    for (const unz_file_info64& info : entries) {
        // Holds for the entry without contents too: it is not switched to the stored method.
        EXPECT_EQ(info.compression_method, static_cast<uLong>(Z_DEFLATED));
        EXPECT_EQ(info.dosDate, 0u);
        EXPECT_EQ(info.external_fa, 0u);
        EXPECT_EQ(info.size_file_extra, 0u);
        EXPECT_EQ(info.size_file_comment, 0u);
        // Bit 0 of the general purpose flags marks an encrypted entry.
        EXPECT_EQ(info.flag & 1u, 0u) << "no encryption";
    }
}

// ---- refusals when packing ---------------------------------------------------

struct CreateRefusal
{
    const char* label;
    // What is handed to createArchive.
    Files files;
    // The whole error line without its prefix. It is compared for equality, so a changed wording
    // or a second error fails the row.
    std::string error;
};

TEST(ZipArchiveCreate, RefusesWithOneErrorAndNoArchive)
{
    Files tooMany;
    // The <= makes 513 entries, one over the maximum.
    for (size_t i = 0; i <= ZipArchive::kMaxEntries; ++i)
        tooMany.emplace(fmt::format("f{}", i), "");
    const std::string entryLimit(kEntrySizeLimit, 'x');

    // The limits are probed one step past what is allowed: a name of 1024 bytes, an entry of
    // 16777217 bytes, and two full entries followed by a single byte. "d/f" and "d\f" are
    // different keys in Files, but normalize to the same name, and the error shows that normalized
    // form.
    const CreateRefusal rows[] = {
        {"too many entries", tooMany, "createArchive: too many entries (maximum 512)"},
        {"empty name", {{"", "x"}}, "createArchive: invalid entry name ''"},
        {"absolute name", {{"ok", "x"}, {"/etc/passwd", "x"}}, "createArchive: invalid entry name '/etc/passwd'"},
        {"climbing name", {{"a/../../b", "x"}}, "createArchive: invalid entry name 'a/../../b'"},
        {"drive name", {{"C:\\b", "x"}}, "createArchive: invalid entry name 'C:\\b'"},
        {"name too long", {{std::string(1024, 'n'), "x"}}, fmt::format("createArchive: invalid entry name '{}'", std::string(1024, 'n'))},
        {"names alike once normalised", {{"d/f", "1"}, {"d\\f", "2"}}, "createArchive: duplicate normalized entry name 'd/f'"},
        {"entry one byte over", {{"big", entryLimit + "x"}}, "createArchive: entry 'big' exceeds the 16777216 byte limit"},
        {"total one byte over", {{"a", entryLimit}, {"b", entryLimit}, {"c", "x"}},
            "createArchive: uncompressed contents exceed the 33554432 byte total limit"},
    };
    for (const CreateRefusal& row : rows) {
        SCOPED_TRACE(row.label);
        const LogCapture log;
        EXPECT_EQ(createArchive(row.files), "");
        EXPECT_EQ(errorsIn(log), Errors{row.error});
    }
}

// ---- refusals when unpacking -------------------------------------------------

struct UnpackRefusal
{
    const char* label;
    std::string archive;
    std::string error;
};

// Runs one refusal: nothing may be returned and exactly the given error may be logged. The row's
// label is attached to failures, as many rows share the same error text.
void expectRefused(const UnpackRefusal& row)
{
    SCOPED_TRACE(row.label);
    const LogCapture log;
    EXPECT_TRUE(decompress(row.archive).empty());
    EXPECT_EQ(errorsIn(log), Errors{row.error});
}

// Every crafted archive starts with a good entry, so that a refusal is seen
// to take back what was already extracted.
CraftedZip& startedWithAGoodEntry(CraftedZip&& zip)
{
    // Callers pass a temporary that dies at the end of the full expression, so further add() calls
    // and finish() must be chained in that same expression. Keeping the reference for a later
    // statement would leave it dangling.
    return zip.add("good.txt", "fine");
}

// An archive whose second entry carries the name exactly as given, without the checks that
// createArchive would apply.
std::string withName(std::string_view name)
{
    return startedWithAGoodEntry(CraftedZip()).add(name, "payload").finish();
}

TEST(ZipArchiveDecompress, RefusesUnsafeNames)
{
    // The name is read with its stored length, so the zero byte patched in
    // here reaches the name rule instead of hiding "x/.." from it.
    std::string zeroByteName = withName("x/..@y");
    // Replaces every occurrence, because a ZIP stores the name both in the local header and in the
    // central directory. Both texts are six bytes long, which keeps all offsets valid, and the
    // explicit 6 stops the view from ending at the zero byte.
    patchAll(zeroByteName, "x/..@y", std::string_view("x/..\0y", 6));

    const UnpackRefusal rows[] = {
        {"climbs", withName("../evil.lua"), "decompressArchive: unsafe entry name"},
        {"climbs from inside", withName("a/../../evil.lua"), "decompressArchive: unsafe entry name"},
        {"climbs with backslashes", withName("a\\..\\..\\evil.lua"), "decompressArchive: unsafe entry name"},
        {"absolute", withName("/etc/passwd"), "decompressArchive: unsafe entry name"},
        {"absolute with backslash", withName("\\evil"), "decompressArchive: unsafe entry name"},
        {"drive", withName("C:/evil"), "decompressArchive: unsafe entry name"},
        {"dot segment", withName("a/./b"), "decompressArchive: unsafe entry name"},
        {"empty segment", withName("a//b"), "decompressArchive: unsafe entry name"},
        {"only a slash", withName("/"), "decompressArchive: unsafe entry name"},
        {"zero byte", zeroByteName, "decompressArchive: unsafe entry name"},
        {"empty name", withName(""), "decompressArchive: invalid entry name length 0"},
        {"name too long", withName(std::string(1024, 'n')), "decompressArchive: invalid entry name length 1024"},
        {"same name twice", startedWithAGoodEntry(CraftedZip()).add("d/f", "1").add("d\\f", "2").finish(),
            "decompressArchive: duplicate entry 'd/f'"},
    };
    for (const UnpackRefusal& row : rows)
        expectRefused(row);
}

TEST(ZipArchiveDecompress, DirectoriesAddNoKeyAndMayHoldNoData)
{
    // The first two names end in a slash and a backslash, and both count as directories. The last
    // file is added with level 0, so an entry that is not deflated is read as well.
    const std::string archive =
        CraftedZip().add("folder/", "").add("folder\\inner\\", "").add("folder/x", "x").add("folder/stored", "as is", 0).finish();
    EXPECT_EQ(decompress(archive), (Files{{"/folder/x", "x"}, {"/folder/stored", "as is"}}));

    expectRefused({"directory with data", startedWithAGoodEntry(CraftedZip()).add("folder/", "data").finish(),
        "decompressArchive: directory 'folder' contains data"});
}

TEST(ZipArchiveDecompress, RefusesSizesBeyondTheLimitsOrNotMatchingTheData)
{
    // The real data behind the false claims. With 100 bytes held, one row claims 150 and runs out
    // of data, while another claims 10 and stops early with a CRC that does not fit. The claim of
    // 0xFFFFFFFE stays one below 0xFFFFFFFF, which in a ZIP directory points to a ZIP64 size
    // field.
    const std::string data(100, 'd');
    const std::string entryLimit(kEntrySizeLimit, 'x');
    const UnpackRefusal rows[] = {
        // The directory alone is believed before any byte is inflated.
        {"claims one byte over the entry limit",
            startedWithAGoodEntry(CraftedZip()).addClaiming("huge", data, kEntrySizeLimit + 1, crcOf(data)).finish(),
            "decompressArchive: entry 'huge' exceeds extraction limits"},
        {"claims nearly 4 GiB", startedWithAGoodEntry(CraftedZip()).addClaiming("huge", data, 0xFFFFFFFEu, crcOf(data)).finish(),
            "decompressArchive: entry 'huge' exceeds extraction limits"},
        {"real entries over the total", CraftedZip().add("a", entryLimit).add("b", entryLimit).add("c", "x").finish(),
            "decompressArchive: entry 'c' exceeds extraction limits"},
        // Reading stops where the data ends, short of what the directory claims.
        {"claims more than it holds", startedWithAGoodEntry(CraftedZip()).addClaiming("liar", data, data.size() + 50, crcOf(data)).finish(),
            "decompressArchive: size mismatch on 'liar'"},
        // Reading stops at the claimed size; the CRC is of all the data.
        {"claims less than it holds", startedWithAGoodEntry(CraftedZip()).addClaiming("liar", data, 10, crcOf(data)).finish(),
            fmt::format("decompressArchive: close/CRC error {} on 'liar'", UNZ_CRCERROR)},
    };
    for (const UnpackRefusal& row : rows)
        expectRefused(row);
}

TEST(ZipArchiveDecompress, RefusesACorruptedEntryEvenWhenOthersAreFine)
{
    // Stored, not deflated, so that the flipped byte leaves a readable stream
    // and only the CRC can tell.
    std::string archive = startedWithAGoodEntry(CraftedZip()).add("stored.txt", "original contents", 0).finish();
    // Swaps one letter for a digit at equal length, so sizes and offsets still agree with the
    // directory.
    patchAll(archive, "original contents", "original c0ntents");
    expectRefused({"bad CRC", archive, fmt::format("decompressArchive: close/CRC error {} on 'stored.txt'", UNZ_CRCERROR)});
}

TEST(ZipArchiveDecompress, RefusesTooManyEntries)
{
    CraftedZip zip;
    for (size_t i = 0; i <= ZipArchive::kMaxEntries; ++i)
        zip.add(fmt::format("f{}", i), "");
    expectRefused({"513 entries", zip.finish(), "decompressArchive: too many entries (maximum 512)"});
}

TEST(ZipArchiveDecompress, RefusesWhatIsNotAnArchive)
{
    // Two signatures get past the first check, that of a local file header and that of an end
    // record. The central directory signature PK 01 02 is refused there, although it belongs to
    // the format. The end record announcing entries claims one entry with a directory of size
    // zero, and the last row lacks one byte of the 22.
    const UnpackRefusal rows[] = {
        {"no signature", "just some text", "decompressArchive: input does not have a valid ZIP signature"},
        {"signature only in part", "PK", "decompressArchive: input does not have a valid ZIP signature"},
        {"other ZIP record first", std::string("PK\x01\x02 central directory", 22),
            "decompressArchive: input does not have a valid ZIP signature"},
        {"signature without a directory", std::string("PK\x03\x04 and nothing else", 22), "decompressArchive: invalid zip archive"},
        {"end record announcing entries", std::string("PK\x05\x06\0\0\0\0\x01\0\x01\0\0\0\0\0\0\0\0\0\0\0", 22),
            "decompressArchive: invalid zip archive"},
        {"end record cut short", emptyArchive().substr(0, 21), "decompressArchive: invalid zip archive"},
    };
    for (const UnpackRefusal& row : rows)
        expectRefused(row);
}

// Every cut of a good archive is refused with exactly one error; none of
// them crashes or gives a part of the files.
TEST(ZipArchiveDecompress, RefusesEveryTruncation)
{
    const std::string archive = createArchive({{"one.txt", "first entry"}, {"two/three.bin", allByteValues()}});
    ASSERT_GT(archive.size(), 4u);
    // Starts at 1 because empty input is not an error: it unpacks to nothing without a log line.
    for (size_t length = 1; length < archive.size(); ++length) {
        SCOPED_TRACE(length);
        const LogCapture log;
        EXPECT_TRUE(decompress(std::string_view(archive).substr(0, length)).empty());
        EXPECT_EQ(errorsIn(log).size(), 1u);
    }
}

// A flipped byte either leaves an archive that still reads whole, or is
// refused with one error and nothing at all.
TEST(ZipArchiveDecompress, IsAllOrNothingUnderSingleByteDamage)
{
    const std::string archive = createArchive({{"one.txt", "first entry"}, {"two/three.bin", allByteValues()}});
    for (size_t at = 0; at < archive.size(); ++at) {
        SCOPED_TRACE(at);
        std::string damaged = archive;
        // XOR with a value that is not zero changes the byte whatever it was, so no round tests an
        // undamaged archive.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        const LogCapture log;
        const Files unpacked = decompress(damaged);
        const Errors errors = errorsIn(log);
        // Only the number of entries is compared, not their names or contents, so an archive that
        // reads whole under a changed name passes too.
        if (errors.empty())
            EXPECT_EQ(unpacked.size(), 2u);
        else
            EXPECT_TRUE(unpacked.empty());
        EXPECT_LE(errors.size(), 1u);
    }
}

// ---- input taken as a path ---------------------------------------------------

TEST(ZipArchiveDecompress, ReadsAPathFromTheFileSystem)
{
    const std::string archive = createArchive({{"inside.txt", "from a file"}});
    FakeFiles fs;
    // The same archive under a path with a slash and under a bare name, the two forms that are
    // recognized in different ways.
    fs.files = {{"/data/pack.zip", archive}, {"pack.zip", archive}};

    EXPECT_EQ(ZipArchive::decompressArchive("/data/pack.zip", fs.source()), (Files{{"/inside.txt", "from a file"}}));
    EXPECT_EQ(fs.existsQueries, 0) << "a slash makes it a path without asking";

    // Without a slash the input could just as well be data, so it is taken as a path only because
    // the file system knows the name.
    EXPECT_EQ(ZipArchive::decompressArchive("pack.zip", fs.source()), (Files{{"/inside.txt", "from a file"}}));
    EXPECT_EQ(fs.reads, (std::vector<std::string>{"/data/pack.zip", "pack.zip"}));
}

TEST(ZipArchiveDecompress, TellsPathsFromData)
{
    struct Row
    {
        const char* label;
        std::string input;
        std::string error;
        // Whether the input must reach the read callback. It separates a path that fails to open
        // from text that was taken as data.
        bool readsFile;
    };
    // Inputs with a slash are still data when they hold a zero byte, start with a ZIP signature or
    // are too long. The longest path is 4094 + 1 = 4095 bytes, and 4096 bytes are data. For
    // "missing.zip" the source is asked first and says no, so the signature check refuses it.
    const Row rows[] = {
        {"missing file without a slash is data", "missing.zip", "decompressArchive: input does not have a valid ZIP signature", false},
        {"missing file with a slash", "/data/missing.zip", "decompressArchive: unable to open file '/data/missing.zip': not found", true},
        {"backslash makes a path", "data\\missing.zip", "decompressArchive: unable to open file 'data\\missing.zip': not found", true},
        {"longest path", std::string(4094, 'p') + "/",
            fmt::format("decompressArchive: unable to open file '{}': not found", std::string(4094, 'p') + "/"), true},
        {"one byte too long for a path", std::string(4095, 'p') + "/", "decompressArchive: input does not have a valid ZIP signature",
            false},
        {"zero byte is data", std::string("a/b\0c", 5), "decompressArchive: input does not have a valid ZIP signature", false},
        {"signature is data", std::string("PK\x03\x04/not/a/path", 15), "decompressArchive: invalid zip archive", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        FakeFiles fs;
        const LogCapture log;
        EXPECT_TRUE(ZipArchive::decompressArchive(row.input, fs.source()).empty());
        EXPECT_EQ(errorsIn(log), Errors{row.error});
        EXPECT_EQ(fs.reads.size(), row.readsFile ? 1u : 0u);
    }
}

TEST(ZipArchiveDecompress, ChecksTheSignatureOfAFileToo)
{
    FakeFiles fs;
    // The slash makes the input a path, so the file is read and its contents then meet the same
    // signature check as data passed in directly.
    fs.files = {{"/notes.txt", "not an archive"}};
    const LogCapture log;
    EXPECT_TRUE(ZipArchive::decompressArchive("/notes.txt", fs.source()).empty());
    EXPECT_EQ(errorsIn(log), Errors{"decompressArchive: input does not have a valid ZIP signature"});
}

}
