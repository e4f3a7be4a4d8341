#pragma once

#include <string>
#include <string_view>

namespace stdext {

// zlib's CRC-32 of the bytes as lower-case hexadecimal without leading zeros
// ("0" for no bytes): the form of file checksums and download checks.
std::string crc32Hex(std::string_view bytes);

}
