/*
 * Reads the satellite index in one forward pass: magic, fixed header, then fixed-size records
 * sorted into one list per floor. The lists are appended to, not replaced, so a second read on the
 * same object adds to the first.
 */
#include "satelliteindex.h"

#include <fmt/format.h>

namespace {

constexpr size_t kHeaderSize = 28;
constexpr size_t kChunkRecordSize = 16;

uint32_t satelliteU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16
        | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t satelliteU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

} // namespace

SatelliteIndex::Result SatelliteIndex::read(std::span<const uint8_t> bytes)
{
    constexpr std::array<uint8_t, 4> kMagic{'S', 'A', 'T', 'L'};
    for (size_t n = 0; n < kMagic.size(); ++n) {
        // Length is tested byte by byte, so a short file is Broken only while it matches: "S"
        // alone is Broken, "SX" is WrongMagic.
        if (n >= bytes.size()) {
            m_error = "read failed: the file ends inside its magic";
            return Result::Broken;
        }
        if (bytes[n] != kMagic[n])
            return Result::WrongMagic;
    }
    if (bytes.size() < kHeaderSize) {
        m_error = fmt::format("read failed: the header needs {} bytes, the file has {}", kHeaderSize, bytes.size());
        return Result::Broken;
    }
    m_background = Color(bytes[5], bytes[6], bytes[7], 255);
    const uint32_t count = satelliteU32(bytes.data() + 24);
    size_t at = kHeaderSize;
    for (uint32_t n = 0; n < count; ++n, at += kChunkRecordSize) {
        // The subtraction cannot wrap: the header check puts at within the file, and it advances
        // by 16 only after 16 bytes were found there.
        if (bytes.size() - at < kChunkRecordSize) {
            m_error = fmt::format("read failed: chunk {} of {} at byte {} ends past the end of the file ({} bytes)", n, count, at, bytes.size());
            return Result::Broken;
        }
        const uint8_t* record = bytes.data() + at;
        const uint8_t floor = record[0];
        // The loop header still steps past the skipped record.
        if (floor >= kFloors)
            continue;
        m_floors[floor].push_back(SatelliteChunk{
            .x = static_cast<int32_t>(satelliteU32(record + 1)),
            .y = static_cast<int32_t>(satelliteU32(record + 5)),
            .width = satelliteU16(record + 9),
            .height = satelliteU16(record + 11),
            .imageId = satelliteU16(record + 14),
            .detailLevel = record[13],
        });
    }
    return Result::Read;
}
