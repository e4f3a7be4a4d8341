#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <minizip/unzip.h>

// Writes ZIP archives with minizip's own file I/O into a temporary file, so
// that crafted bytes never pass through the in-memory backend under test, and
// lets a test write entries that the archive code would refuse to build:
// unsafe names, claimed sizes that lie, stored data to corrupt in place.
class CraftedZip
{
public:
    CraftedZip();
    ~CraftedZip();

    CraftedZip(const CraftedZip&) = delete;
    CraftedZip& operator=(const CraftedZip&) = delete;

    // method: 0 stores the bytes as they are, Z_DEFLATED compresses them.
    CraftedZip& add(std::string_view name, std::string_view contents, int method = 8);
    // A deflated entry whose directory claims `declaredSize` and `crc`,
    // whatever the data really holds.
    CraftedZip& addClaiming(std::string_view name, std::string_view contents, uint64_t declaredSize, uint32_t crc);

    // Closes the archive and gives its bytes.
    std::string finish();

private:
    std::filesystem::path m_directory;
    void* m_zip = nullptr;
};

uint32_t crcOf(std::string_view bytes);

// Replaces every occurrence of `from` with `to` (same length) in `bytes`;
// the local header and the central directory both carry each name.
void patchAll(std::string& bytes, std::string_view from, std::string_view to);

// What minizip's own reader sees in each entry of `archive`, in order.
std::vector<unz_file_info64> describeEntries(const std::string& archive);
