/*
 * Folds the input into one running zlib checksum, chunk by chunk, then formats it as hex.
 */
#include "crc32.h"

#include <algorithm>

#include <fmt/format.h>
#include <zlib.h>

namespace stdext {

std::string crc32Hex(std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib counts in 32 bits; larger inputs go in pieces.
    while (!bytes.empty()) {
        // The cap of 2^30 fits uInt, so the cast cannot truncate.
        const auto chunk = static_cast<uInt>(std::min<size_t>(bytes.size(), 1U << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), chunk);
        bytes.remove_prefix(chunk);
    }
    return fmt::format("{:x}", crc);
}

}
