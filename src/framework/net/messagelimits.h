#pragma once

#include <cstdint>

// The layout shared by input and output messages: one fixed buffer, and a
// reserve at its front into which the framing writes the header in place.
namespace MessageLimits {

constexpr uint32_t kBufferSize = 65536;
// From this protocol version on the frame header is one byte shorter.
constexpr uint16_t kShortHeaderVersion = 1405;

constexpr uint8_t headerReserveFor(uint16_t clientVersion)
{
    return clientVersion < kShortHeaderVersion ? 8 : 7;
}

}
