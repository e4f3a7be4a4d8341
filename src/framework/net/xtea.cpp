/*
 * Enciphers or deciphers a buffer in place, one 8-byte block at a time, with no block depending on
 * another. Deciphering undoes the steps of enciphering in reverse order, starting from the sum
 * that enciphering ends with, so the two loops must change together.
 */
#include "xtea.h"

#include <boost/endian/conversion.hpp>

namespace {

constexpr uint32_t kDelta = 0x9E3779B9;
constexpr uint32_t kCycles = 32;
// Where deciphering starts: the sum after all cycles of enciphering.
constexpr uint32_t kFinalSum = kDelta * kCycles;

uint32_t load(const uint8_t* bytes)
{
    return boost::endian::endian_load<uint32_t, 4, boost::endian::order::little>(bytes);
}

void store(uint8_t* bytes, uint32_t value)
{
    boost::endian::endian_store<uint32_t, 4, boost::endian::order::little>(bytes, value);
}

uint32_t mix(uint32_t word)
{
    return ((word << 4) ^ (word >> 5)) + word;
}

}

namespace Xtea {

void encipher(std::span<uint8_t> blocks, const Key& key)
{
    // With 20 bytes the loop handles offsets 0 and 8, then stops at 16 because 24 exceeds the
    // size.
    for (size_t offset = 0; offset + kBlockSize <= blocks.size(); offset += kBlockSize) {
        uint8_t* block = blocks.data() + offset;
        uint32_t first = load(block);
        uint32_t second = load(block + 4);
        uint32_t sum = 0;
        for (uint32_t cycle = 0; cycle < kCycles; ++cycle) {
            first += mix(second) ^ (sum + key[sum & 3]);
            sum += kDelta;
            // This half picks its key word by bits 11 and 12 of the sum, after the delta is added;
            // the first half uses the two lowest bits, before it.
            second += mix(first) ^ (sum + key[(sum >> 11) & 3]);
        }
        store(block, first);
        store(block + 4, second);
    }
}

void decipher(std::span<uint8_t> blocks, const Key& key)
{
    for (size_t offset = 0; offset + kBlockSize <= blocks.size(); offset += kBlockSize) {
        uint8_t* block = blocks.data() + offset;
        uint32_t first = load(block);
        uint32_t second = load(block + 4);
        // The product wraps to 32 bits: 0x9E3779B9 * 32 leaves 0xC6EF3720.
        uint32_t sum = kFinalSum;
        for (uint32_t cycle = 0; cycle < kCycles; ++cycle) {
            second -= mix(first) ^ (sum + key[(sum >> 11) & 3]);
            sum -= kDelta;
            first -= mix(second) ^ (sum + key[sum & 3]);
        }
        store(block, first);
        store(block + 4, second);
    }
}

}
