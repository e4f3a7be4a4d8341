/*
 * Packs named byte strings into a ZIP archive in memory, and unpacks one given as raw bytes or as
 * a file path. Creation checks the whole set of entries before it writes the first one; extraction
 * checks each entry as it reaches it and drops everything already extracted on a fault. Both
 * directions run minizip over a ZipMemoryStream, which has to outlive the minizip handle using it.
 * Failures are logged and give an empty result, the same result that empty input gives without a
 * log.
 */
#include "ziparchive.h"

#include "zipentryname.h"
#include "zipmemorystream.h"

#include <framework/core/logger.h>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include <minizip/unzip.h>
#include <minizip/zip.h>

using namespace ZipArchive;

// ---- createArchive ---------------------------------------------------------

namespace {

// Borrows the contents from the caller's files, which must stay alive and unchanged until the
// archive is written.
struct PendingEntry
{
    std::string name;
    const std::string* contents;
};

// Gives the entries under their normalized names, or nothing at the first entry that breaks a
// rule, so that no archive is begun for a set that cannot be finished.
std::optional<std::vector<PendingEntry>> checkEntries(const Files& files)
{
    std::vector<PendingEntry> entries;
    entries.reserve(files.size());
    std::unordered_set<std::string> seenNames;
    size_t total = 0;
    for (const auto& [givenName, contents] : files) {
        auto name = normalizeEntryName(givenName);
        if (!name) {
            g_logger.error("createArchive: invalid entry name '{}'", givenName);
            return std::nullopt;
        }
        // Compared after normalizing, since two different given names may end up as the same entry
        // name.
        if (!seenNames.insert(*name).second) {
            g_logger.error("createArchive: duplicate normalized entry name '{}'", *name);
            return std::nullopt;
        }
        if (contents.size() > kMaxEntrySize) {
            g_logger.error("createArchive: entry '{}' exceeds the {} byte limit", *name, kMaxEntrySize);
            return std::nullopt;
        }
        // Subtracting from the limit avoids an overflowing sum, and total never passes the limit,
        // so the difference cannot wrap. With a limit of 100 and a total of 70, 30 bytes pass and
        // 31 are refused.
        if (contents.size() > kMaxTotalSize - total) {
            g_logger.error("createArchive: uncompressed contents exceed the {} byte total limit", kMaxTotalSize);
            return std::nullopt;
        }
        total += contents.size();
        entries.push_back({std::move(*name), &contents});
    }
    return entries;
}

// Entries carry no date, attributes, extra fields or comment, so the same
// files always give the same bytes.
bool addEntry(zipFile zip, const PendingEntry& entry)
{
    // A negative window size makes zlib write a bare deflate stream without its own header and
    // checksum, which is the form ZIP entries hold.
    constexpr int kRawDeflateWindow = -MAX_WBITS;
    constexpr int kMemoryLevel = 8;
    if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
            kRawDeflateWindow, kMemoryLevel, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0) != ZIP_OK) {
        g_logger.error("createArchive: unable to add '{}'", entry.name);
        return false;
    }
    const std::string& contents = *entry.contents;
    // An empty file skips the write but is still opened and closed, so it appears in the archive
    // with size zero. The cast relies on kMaxEntrySize, enforced in checkEntries(), staying within
    // the range of unsigned.
    if (!contents.empty() && zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size())) != ZIP_OK) {
        g_logger.error("createArchive: unable to write '{}'", entry.name);
        return false;
    }
    if (zipCloseFileInZip(zip) != ZIP_OK) {
        g_logger.error("createArchive: unable to close entry '{}'", entry.name);
        return false;
    }
    return true;
}

std::string writeArchive(const std::vector<PendingEntry>& entries)
{
    ZipMemoryStream stream;
    zlib_filefunc64_def functions;
    stream.fillFunctions(functions);
    // The stream's address stands where minizip expects a path; the callbacks filled in above
    // receive it in place of a file name.
    zipFile zip = zipOpen2_64(&stream, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip) {
        g_logger.error("createArchive: unable to open in-memory zip");
        return {};
    }
    for (const PendingEntry& entry : entries) {
        if (!addEntry(zip, entry)) {
            // Closed only to release the handle; the partial bytes are discarded with the stream.
            zipClose(zip, nullptr);
            return {};
        }
    }
    // Closing writes the central directory and the end record, so the bytes form a complete
    // archive only after this succeeds.
    if (zipClose(zip, nullptr) != ZIP_OK) {
        g_logger.error("createArchive: unable to finalize zip");
        return {};
    }
    return stream.takeBytes();
}

}

std::string ZipArchive::createArchive(const Files& files)
{
    if (files.empty())
        return {};
    if (files.size() > kMaxEntries) {
        g_logger.error("createArchive: too many entries (maximum {})", kMaxEntries);
        return {};
    }
    const auto entries = checkEntries(files);
    return entries ? writeArchive(*entries) : std::string();
}

// ---- decompressArchive -----------------------------------------------------

namespace {

constexpr size_t kReadChunkSize = 8192;

bool hasZipSignature(std::string_view data)
{
    // Accepts the signature of a local file header (3, 4), which starts an archive with entries,
    // or of the end record (5, 6), which starts an empty one.
    return data.size() >= 4 && data[0] == 'P' && data[1] == 'K' && ((data[2] == 3 && data[3] == 4) || (data[2] == 5 && data[3] == 6));
}

// An archive of no entries is nothing but its end record: zero counts,
// sizes and offsets, then the comment that its last field announces.
bool isEmptyArchive(std::string_view data)
{
    constexpr size_t kEndRecordSize = 22;
    constexpr size_t kCommentLengthOffset = 20;
    if (data.size() < kEndRecordSize)
        return false;
    // The 16 bytes between the four-byte signature and the comment length.
    const std::string_view fields = data.substr(4, kCommentLengthOffset - 4);
    if (fields.find_first_not_of('\0') != std::string_view::npos)
        return false;
    // Goes through uint8_t because a plain char may be negative and would widen to a huge size_t.
    const auto byteAt = [&](size_t offset) { return static_cast<size_t>(static_cast<uint8_t>(data[offset])); };
    // Little endian: bytes 5 and 1 mean 5 + 256 = 261, so the whole input must be 22 + 261 = 283
    // bytes.
    const size_t commentLength = byteAt(kCommentLengthOffset) | byteAt(kCommentLengthOffset + 1) << 8;
    return data.size() == kEndRecordSize + commentLength;
}

// Tells a path from archive bytes. The signature is tested first, so real archive data is not
// taken for a path. After that a separator alone makes the input a path, whether or not the file
// exists, while a bare name must be known to the source.
bool isFilePath(std::string_view input, const FileSource& source)
{
    if (hasZipSignature(input) || input.size() > kMaxPathLength || input.find('\0') != std::string_view::npos)
        return false;
    return input.find_first_of("/\\") != std::string_view::npos || source.fileExists(std::string(input));
}

// Walks the central directory of an open archive and extracts every file
// entry, or stops at the first fault after logging it.
class EntryExtractor
{
public:
    explicit EntryExtractor(unzFile zip) : m_zip(zip) {}

    // Relies on minizip having placed the reader on the first entry when it opened the archive.
    bool extractAll(uint64_t entryCount)
    {
        for (uint64_t index = 0; index < entryCount; ++index) {
            if (!extractCurrent())
                return false;
            // No step after the last entry, because minizip reports the end of the list as a code
            // other than UNZ_OK. With 3 entries the reader moves after index 0 and 1.
            if (index + 1 < entryCount && unzGoToNextFile(m_zip) != UNZ_OK) {
                g_logger.error("decompressArchive: unable to go to next file");
                return false;
            }
        }
        return true;
    }

    // Moves the files out, so it is meant to be called once, after extractAll() has succeeded.
    Files takeFiles() { return std::move(m_files); }

private:
    bool extractCurrent()
    {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            g_logger.error("decompressArchive: unable to read file info");
            return false;
        }
        std::string storedName;
        if (!readName(info, storedName))
            return false;

        // readName() refuses a zero length, so back() always has a character to read.
        const bool isDirectory = storedName.back() == '/' || storedName.back() == '\\';
        if (isDirectory)
            storedName.pop_back();
        const auto name = normalizeEntryName(storedName);
        if (!name) {
            g_logger.error("decompressArchive: unsafe entry name");
            return false;
        }
        // A directory must pass the name rule too, but is not stored; folders show up only through
        // the paths of their files.
        if (isDirectory) {
            if (info.uncompressed_size != 0) {
                g_logger.error("decompressArchive: directory '{}' contains data", *name);
                return false;
            }
            return true;
        }
        return extractFile(*name, info.uncompressed_size);
    }

    bool readName(const unz_file_info64& info, std::string& name)
    {
        // Checked before the resize, so the length claimed by the archive cannot cause a large
        // allocation.
        if (info.size_filename < 1 || info.size_filename > kMaxEntryNameLength) {
            g_logger.error("decompressArchive: invalid entry name length {}", info.size_filename);
            return false;
        }
        // Read with its stored length, so that a zero byte inside the name
        // stays in it and the name rule can refuse it.
        name.resize(info.size_filename);
        if (unzGetCurrentFileInfo64(m_zip, nullptr, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
            g_logger.error("decompressArchive: unable to read entry name");
            return false;
        }
        return true;
    }

    bool extractFile(const std::string& name, uint64_t declaredSize)
    {
        // Keys start with a slash: the entry "data/a.txt" is stored as "/data/a.txt".
        std::string key = "/" + name;
        if (m_files.contains(key)) {
            g_logger.error("decompressArchive: duplicate entry '{}'", name);
            return false;
        }
        // The smaller of the entry limit and what is left of the total. With limits of 50 and 100
        // and 70 bytes already extracted, the next entry may have 30. Since each entry keeps to
        // this, the subtraction cannot wrap.
        const size_t limit = std::min(kMaxEntrySize, kMaxTotalSize - m_extractedTotal);
        if (declaredSize > limit) {
            g_logger.error("decompressArchive: entry '{}' exceeds extraction limits", name);
            return false;
        }
        std::string contents;
        if (!readContents(name, static_cast<size_t>(declaredSize), limit, contents))
            return false;
        m_extractedTotal += contents.size();
        m_files.emplace(std::move(key), std::move(contents));
        return true;
    }

    // The declared size is only a claim: the reader stops at the limits
    // whatever the stream holds, and the CRC and the byte count must agree.
    bool readContents(const std::string& name, size_t declaredSize, size_t limit, std::string& contents)
    {
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
            g_logger.error("decompressArchive: unable to open '{}'", name);
            return false;
        }
        // The caller has already held the declared size against the limit, which bounds this
        // reservation.
        contents.reserve(declaredSize);
        std::array<char, kReadChunkSize> chunk;
        while (true) {
            // Returns the number of bytes read, zero at the end of the entry, or a negative error
            // code.
            const int count = unzReadCurrentFile(m_zip, chunk.data(), static_cast<unsigned>(chunk.size()));
            if (count < 0) {
                g_logger.error("decompressArchive: read error {} on '{}'", count, name);
                return false;
            }
            if (count == 0)
                break;
            // Tested before appending, so contents never grows past the limit and the subtraction
            // stays in range.
            if (static_cast<size_t>(count) > limit - contents.size()) {
                g_logger.error("decompressArchive: entry '{}' exceeded extraction limits while reading", name);
                return false;
            }
            contents.append(chunk.data(), static_cast<size_t>(count));
        }
        // minizip compares the CRC here, and only if the entry was read to its declared size. A
        // stream that ends early can therefore close without an error, and the size comparison
        // below catches it.
        if (const int result = unzCloseCurrentFile(m_zip); result != UNZ_OK) {
            g_logger.error("decompressArchive: close/CRC error {} on '{}'", result, name);
            return false;
        }
        if (contents.size() != declaredSize) {
            g_logger.error("decompressArchive: size mismatch on '{}'", name);
            return false;
        }
        return true;
    }

    unzFile m_zip;
    Files m_files;
    size_t m_extractedTotal = 0;
};

// Closes the reader on every way out (and with it any entry left open).
struct ReaderCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};

Files decompressData(std::string_view data)
{
    if (!hasZipSignature(data)) {
        g_logger.error("decompressArchive: input does not have a valid ZIP signature");
        return {};
    }
    // Widened to 64 bits so that the shift and the comparison also hold where size_t has 32 bits.
    if (static_cast<uint64_t>(data.size()) >= (uint64_t(1) << 32)) {
        g_logger.error("decompressArchive: input exceeds the uint32 memory backend limit");
        return {};
    }
    // NOTE: minizip searches for the end record everywhere but at the very
    // first byte, so it cannot open an archive that is only that record.
    if (data[2] == 5) {
        if (!isEmptyArchive(data))
            g_logger.error("decompressArchive: invalid zip archive");
        return {};
    }
    ZipMemoryStream stream(data);
    zlib_filefunc64_def functions;
    stream.fillFunctions(functions);
    // Declared after the stream and the functions, so it is destroyed before them and unzClose can
    // still call into the stream.
    std::unique_ptr<void, ReaderCloser> zip(unzOpen2_64(&stream, &functions));
    unz_global_info64 global;
    if (!zip || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
        g_logger.error("decompressArchive: invalid zip archive");
        return {};
    }
    // The count comes from the archive itself, so it is bounded before it drives the extraction
    // loop.
    if (global.number_entry > kMaxEntries) {
        g_logger.error("decompressArchive: too many entries (maximum {})", kMaxEntries);
        return {};
    }
    EntryExtractor extractor(zip.get());
    return extractor.extractAll(global.number_entry) ? extractor.takeFiles() : Files();
}

}

Files ZipArchive::decompressArchive(std::string_view input, const FileSource& source)
{
    if (input.empty())
        return {};
    // Input that is neither a path nor an archive also goes this way and fails on the signature
    // check.
    if (!isFilePath(input, source))
        return decompressData(input);

    std::string contents;
    try {
        contents = source.readFileContents(std::string(input));
    } catch (const std::exception& e) {
        g_logger.error("decompressArchive: {}", e.what());
        return {};
    }
    // The bytes of a file go straight to the decoder and are not tested as a path again.
    return decompressData(contents);
}
