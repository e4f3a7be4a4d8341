/*
 * Renders chunk types as printable text and computes the CRC-32 stored after a chunk's data, both
 * taking the type's bytes in file order.
 */
#include "pngformat.h"

#include <algorithm>

#include <zlib.h>

namespace Png {

std::string chunkName(uint32_t type)
{
    std::string name(4, '?');
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(type >> (24 - 8 * i));
        // Bytes outside printable ASCII keep their '?', so a corrupt type puts no control
        // characters into a message.
        if (byte >= 0x20 && byte < 0x7F)
            name[i] = static_cast<char>(byte);
    }
    return name;
}

uint32_t chunkCrc(uint32_t type, std::span<const uint8_t> data)
{
    uint8_t typeBytes[4];
    storeU32(type, typeBytes);
    uLong crc = crc32(0L, typeBytes, sizeof typeBytes);
    // zlib takes lengths as uInt: feed very long data in pieces.
    constexpr size_t kPiece = 1u << 30;
    // For empty data the loop is skipped and the CRC covers the four type bytes alone.
    for (size_t done = 0; done < data.size(); done += kPiece) {
        const size_t length = std::min(kPiece, data.size() - done);
        crc = crc32(crc, data.data() + done, static_cast<uInt>(length));
    }
    return static_cast<uint32_t>(crc);
}

}
