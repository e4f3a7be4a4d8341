#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// What the PNG reader and writer share of the file format: the signature,
// chunk types as big-endian words, and the byte order of every field.
namespace Png {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Bytes around a chunk's data: length and type before it, CRC after it.
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kChunkCrcSize = 4;

constexpr uint32_t chunkType(const char (&name)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16 |
        static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(name[3]));
}

constexpr uint32_t kIHDR = chunkType("IHDR");
constexpr uint32_t kPLTE = chunkType("PLTE");
constexpr uint32_t kTRNS = chunkType("tRNS");
constexpr uint32_t kIDAT = chunkType("IDAT");
constexpr uint32_t kIEND = chunkType("IEND");
constexpr uint32_t kACTL = chunkType("acTL");
constexpr uint32_t kFCTL = chunkType("fcTL");
constexpr uint32_t kFDAT = chunkType("fdAT");

// The four characters of a chunk type, for messages.
std::string chunkName(uint32_t type);

constexpr uint32_t loadU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 | static_cast<uint32_t>(bytes[2]) << 8 |
        static_cast<uint32_t>(bytes[3]);
}

constexpr uint16_t loadU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

constexpr void storeU32(uint32_t value, uint8_t* bytes)
{
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

// The CRC-32 of a chunk, over its type and its data.
uint32_t chunkCrc(uint32_t type, std::span<const uint8_t> data);

}
