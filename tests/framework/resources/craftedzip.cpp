/*
 * Builds a ZIP archive entry by entry in a temporary directory owned by the object. Entries are
 * added first, then finish closes the archive and reads the file back as bytes; no entry can be
 * added after that. A failing minizip call becomes a runtime_error through check. The free
 * functions then work on such bytes: they compute checksums, overwrite text in place, or list the
 * entries by way of a second temporary file.
 */
#include "craftedzip.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <minizip/zip.h>
#include <zlib.h>

namespace {

std::filesystem::path makeTemporaryDirectory()
{
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
    // same string then holds the name of the directory it made.
    std::string pattern = (std::filesystem::temp_directory_path() / "zb-zip-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string rawDeflate(std::string_view contents)
{
    // Negative window bits ask zlib for bare deflate data, without its own header and checksum,
    // which is the form a ZIP entry holds.
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so one call with Z_FINISH can take all the input;
    // the string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, contents.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(contents.data()));
    stream.avail_in = static_cast<uInt>(contents.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

}

CraftedZip::CraftedZip() : m_directory(makeTemporaryDirectory())
{
    m_zip = zipOpen64((m_directory / "crafted.zip").c_str(), APPEND_STATUS_CREATE);
    check(m_zip != nullptr, "zipOpen64 failed");
}

CraftedZip::~CraftedZip()
{
    // The handle is null once finish has run, which keeps the archive from being closed twice.
    if (m_zip)
        zipClose(m_zip, nullptr);
    std::filesystem::remove_all(m_directory);
}

CraftedZip& CraftedZip::add(std::string_view name, std::string_view contents, int method)
{
    const std::string zipName(name);
    check(
        zipOpenNewFileInZip64(m_zip, zipName.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, method, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK,
        "zipOpenNewFileInZip64 failed");
    // Empty contents skip the write but still leave an entry of size zero.
    if (!contents.empty())
        check(zipWriteInFileInZip(m_zip, contents.data(), static_cast<unsigned>(contents.size())) == ZIP_OK, "zipWriteInFileInZip failed");
    check(zipCloseFileInZip(m_zip) == ZIP_OK, "zipCloseFileInZip failed");
    return *this;
}

CraftedZip& CraftedZip::addClaiming(std::string_view name, std::string_view contents, uint64_t declaredSize, uint32_t crc)
{
    const std::string zipName(name);
    const std::string compressed = rawDeflate(contents);
    // The last argument, 1, opens the entry in raw mode: minizip stores the given bytes unchanged
    // and takes the size and checksum from the closing call, so both can differ from the data.
    check(zipOpenNewFileInZip2(m_zip, zipName.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) ==
            ZIP_OK,
        "zipOpenNewFileInZip2 failed");
    check(zipWriteInFileInZip(m_zip, compressed.data(), static_cast<unsigned>(compressed.size())) == ZIP_OK, "zipWriteInFileInZip failed");
    check(zipCloseFileInZipRaw64(m_zip, declaredSize, crc) == ZIP_OK, "zipCloseFileInZipRaw64 failed");
    return *this;
}

std::string CraftedZip::finish()
{
    // Closing writes the central directory, so it has to come before the file is read.
    check(zipClose(m_zip, nullptr) == ZIP_OK, "zipClose failed");
    m_zip = nullptr;
    std::ifstream file(m_directory / "crafted.zip", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

uint32_t crcOf(std::string_view bytes)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void patchAll(std::string& bytes, std::string_view from, std::string_view to)
{
    // The search goes on behind the replacement, so a new text that contains the old one cannot
    // loop. Equal lengths keep the offsets recorded in the archive valid.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
}

std::vector<unz_file_info64> describeEntries(const std::string& archive)
{
    const std::filesystem::path directory = makeTemporaryDirectory();
    const std::filesystem::path path = directory / "described.zip";
    // The unnamed stream is destroyed at the end of this statement, so the bytes are on disk
    // before minizip opens the file.
    std::ofstream(path, std::ios::binary) << archive;
    std::vector<unz_file_info64> entries;
    // Bytes that minizip cannot open as an archive give an empty list.
    if (unzFile zip = unzOpen64(path.c_str())) {
        for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
                entries.push_back(info);
        }
        unzClose(zip);
    }
    std::filesystem::remove_all(directory);
    return entries;
}
