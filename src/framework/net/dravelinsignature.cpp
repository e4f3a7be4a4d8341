/*
 * Folds the login inputs into one 32-bit value: os seeds it, the others are mixed in one by one,
 * and a last mask finishes it. Each step builds on the value so far, so the order of inputs
 * matters.
 */
#include "dravelinsignature.h"

#include <bit>

namespace {

uint32_t shiftLeft(uint32_t value, int bits)
{
    // Shifting by 32 or more is undefined; here 33 shifts by 1 and -1 by 31.
    return value << (static_cast<unsigned>(bits) % 32);
}

uint32_t shiftRight(uint32_t value, int bits)
{
    return value >> (static_cast<unsigned>(bits) % 32);
}

}

uint32_t dravelinSignature(const DravelinSignatureSettings& settings, const DravelinSignatureInputs& inputs)
{
    const uint32_t first = inputs.os;
    uint32_t value =
        std::rotl((first + settings.firstAddend) ^ settings.firstMask, settings.rotation) ^ shiftRight(first, settings.inputShift);

    const std::array<uint32_t, 7> rest = {inputs.version, inputs.xteaKey[0], inputs.xteaKey[1], inputs.xteaKey[2], inputs.xteaKey[3],
        inputs.challengeTime, inputs.challengeByte};
    for (const uint32_t input : rest) {
        value ^= input + shiftLeft(value, settings.leftShift) + shiftRight(value, settings.rightShift) + settings.stepAddend;
        value = std::rotl(value, settings.rotation) ^ shiftRight(input, settings.inputShift);
    }
    return value ^ settings.finalMask;
}
