#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The hashes by which draw states, draw methods and frames are told apart:
// 64-bit FNV-1a over a value's little-endian bytes, folded together with
// combine().
namespace DrawHash {

constexpr uint64_t combine(uint64_t seed, uint64_t value)
{
    return seed ^ (value + 0x9e3779b9ull + (seed << 6) + (seed >> 2));
}

template<typename T>
uint64_t fnv(T value)
{
    static_assert(std::endian::native == std::endian::little, "the hashes read values as little-endian bytes");
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// +0, -0 and NaN all hash as +0, so values that draw alike hash alike.
inline uint64_t ofFloat(float value)
{
    return fnv(value == 0.0f || value != value ? 0.0f : value);
}

// The products wrap in 32 bits before they widen, and in 64 bits after.
constexpr uint64_t ofPoint(int32_t x, int32_t y)
{
    const auto scaled = [](int32_t value) { return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(value) * 76963u)); };
    const uint64_t left = static_cast<uint64_t>(scaled(x) ^ 0x1e8537) * 54059u;
    return left ^ static_cast<uint64_t>(scaled(y));
}

}
