#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The minimap file, little-endian:
//
//   offset 0   u32 magic, the bytes "ZBMM"
//          4   u16 data start: where the first block record begins
//          6   u16 version, 1
//          8   u32 flags, 0 (not read)
//         12   u16 length + bytes: the description, "ZBMM 1.0" (not read)
//   data start: block records { u16 x, u16 y, u8 z, u16 length, length bytes }
//               ended by x 65535, y 65535, z 255 (no length)
//
// x and y are the top-left tile of a 64 x 64 block; its bytes are the
// block's tiles (MinimapBlock::kByteSize) compressed with zlib.
//
// The file comes from outside (an older client, another program, the user):
// the reader checks every length against the bytes it has and throws
// stdext::exception, naming the byte offset, for whatever does not fit.

struct ZbmmBlockRecord
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t z = 0;
    std::span<const uint8_t> compressed;
    // Where the record starts in the file.
    size_t offset = 0;
};

class ZbmmReader
{
public:
    static constexpr uint32_t kMagic = 0x4D4D425A;
    static constexpr uint16_t kVersion = 1;
    static constexpr size_t kMaxDescriptionLength = 8191;

    // The most compressed bytes one block may take: zlib's bound for a
    // block's tiles.
    static size_t maxCompressedSize();

    // Reads the header: "invalid ZBMM file" for another magic, "ZBMM version
    // not supported" for another version.
    explicit ZbmmReader(std::span<const uint8_t> bytes);

    // The next block record; none once a record lies on a floor above the
    // highest one, as the end record does.
    std::optional<ZbmmBlockRecord> next(uint8_t highestFloor);

private:
    void need(size_t count, std::string_view what) const;
    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();

    std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
};

// Inflates a record's bytes into the tiles of a block (MinimapBlock::kByteSize
// bytes); throws unless they inflate to exactly that many.
void inflateZbmmBlock(const ZbmmBlockRecord& record, uint8_t* tiles);

// Builds a whole file in memory: the header at construction, then the blocks,
// then the end record.
class ZbmmWriter
{
public:
    static constexpr std::string_view kDescription = "ZBMM 1.0";
    static constexpr int kCompressionLevel = 3;

    ZbmmWriter();

    // Compresses the block's tiles (MinimapBlock::kByteSize bytes).
    void addBlock(uint16_t x, uint16_t y, uint8_t z, const uint8_t* tiles);
    // The file's bytes, the end record appended.
    std::string finish();

private:
    void addU8(uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void addU16(uint16_t value);
    void addU32(uint32_t value);

    std::string m_bytes;
    std::string m_compressed;
};
