#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Numbers of sizeof(T) bytes in little-endian order, as the binary files
// hold them, read and written on a host of either order.

template<typename T>
T loadLittleEndian(const uint8_t* bytes)
{
    T value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, bytes, sizeof(T));
    } else {
        for (size_t i = sizeof(T); i-- > 0;)
            value = static_cast<T>(value << 8 | bytes[i]);
    }
    return value;
}

template<typename T>
void storeLittleEndian(T value, uint8_t* bytes)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}
