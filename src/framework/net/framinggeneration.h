#pragma once

// The two wire formats of the game protocol, and the size of the header that
// a received frame places in front of its input message's reserve.

#include "messagelimits.h"

#include <cstdint>

enum class FramingGeneration : uint8_t {
    // Before client version 1405: a byte length, then the optional word, then
    // the body (with an inner length when enciphered).
    Old,
    // From 1405: a count of 8-byte blocks, the word, then the blocks, which
    // open with a padding count.
    New,
};

constexpr FramingGeneration framingGenerationFor(uint16_t clientVersion)
{
    return clientVersion < MessageLimits::kShortHeaderVersion ? FramingGeneration::Old : FramingGeneration::New;
}

// The size field, the word when it is a checksum, and the inner length or
// padding count. NOTE: a sequence number is not counted: it is read all the
// same and then lies after the reserve.
constexpr uint8_t receivedHeaderSize(FramingGeneration generation, bool xtea, bool checksum)
{
    constexpr uint8_t kSizeField = 2;
    constexpr uint8_t kWord = 4;
    const uint8_t word = checksum ? kWord : 0;
    if (generation == FramingGeneration::New)
        return kSizeField + word + 1;
    return kSizeField + word + (xtea ? 2 : 0);
}
