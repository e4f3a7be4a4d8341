#pragma once

// The client signature that the game protocol writes into the login packet:
// a 32-bit mix of the login inputs. The server checks it with the same
// constants, so they are settings (with these defaults), not secrets.

#include <array>
#include <cstdint>

struct DravelinSignatureSettings
{
    uint32_t firstAddend = 0x9E3779B9;
    uint32_t firstMask = 0x85EBCA6B;
    uint32_t stepAddend = 0xC2B2AE35;
    uint32_t finalMask = 0x27D4EB2F;
    // Bit counts, taken modulo 32.
    int rotation = 13; // left rotation of the running value in every step
    int inputShift = 7; // right shift of the input folded in after the rotation
    int leftShift = 6; // of the running value's copies mixed into each later input
    int rightShift = 2;
};

struct DravelinSignatureInputs
{
    uint16_t os = 0;
    uint16_t version = 0;
    std::array<uint32_t, 4> xteaKey{};
    uint32_t challengeTime = 0;
    uint8_t challengeByte = 0;
};

uint32_t dravelinSignature(const DravelinSignatureSettings& settings, const DravelinSignatureInputs& inputs);
