#pragma once

// XTEA, the block cipher of the game protocol: 64-bit blocks, a 128-bit key,
// 32 cycles. A block is two 32-bit words read little-endian, as the game
// servers do, and is ciphered in place.

#include <array>
#include <cstdint>
#include <span>

namespace Xtea {

using Key = std::array<uint32_t, 4>;

constexpr size_t kBlockSize = 8;

// Bytes after the last whole block are left as they are.
void encipher(std::span<uint8_t> blocks, const Key& key);
void decipher(std::span<uint8_t> blocks, const Key& key);

}
