/*
 * Builds a ZIP archive in memory from pairs of name and content. One pass writes a local header
 * with its data for each entry and collects the matching directory record in a second buffer,
 * which then follows the data, with the end record last. Names and entry counts must fit 16 bits,
 * sizes and offsets 32 bits.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A ZIP archive whose entries are stored uncompressed: enough for the file
// system to mount it as a package.
inline std::string makeStoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Bitwise CRC-32 without a table; the subtraction makes a mask of all ones when the low bit is
    // set. Empty data gives 0.
    auto crc32 = [](const std::string& data) {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : data) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // Low byte first whatever the host's byte order: 0x0102 becomes 02 01.
    auto put16 = [](std::string& out, uint32_t value) {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>((value >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& out, uint32_t value) {
        put16(out, value & 0xFFFF);
        put16(out, value >> 16);
    };

    std::string archive;
    std::string directory;
    for (const auto& [name, data] : entries) {
        // Taken before the header is written, because the directory record points at the header's
        // first byte.
        const uint32_t offset = static_cast<uint32_t>(archive.size());
        const uint32_t crc = crc32(data);
        const auto size = static_cast<uint32_t>(data.size());
        const auto nameLength = static_cast<uint32_t>(name.size());

        put32(archive, 0x04034b50);
        for (uint32_t value : {20u, 0u, 0u, 0u, 0x21u})
            put16(archive, value); // version, flags, stored, time, date (1980-01-01)
        // Stored data has equal packed and unpacked sizes.
        for (uint32_t value : {crc, size, size})
            put32(archive, value);
        put16(archive, nameLength);
        put16(archive, 0);
        archive += name + data;

        put32(directory, 0x02014b50);
        // One field more than the local header, as the version of the maker comes first.
        for (uint32_t value : {20u, 20u, 0u, 0u, 0u, 0x21u})
            put16(directory, value);
        for (uint32_t value : {crc, size, size})
            put32(directory, value);
        for (uint32_t value : {nameLength, 0u, 0u, 0u, 0u})
            put16(directory, value);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // Read before the directory is appended.
    const auto directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<uint32_t>(entries.size()));
    put16(archive, static_cast<uint32_t>(entries.size()));
    put32(archive, static_cast<uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

}
