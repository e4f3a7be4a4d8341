/*
 * Blends one colour over a pixel in floating point and writes the result back as bytes, rounded
 * down. Alpha 128 over alpha 128 gives 191.
 */
#include "glyphcompositing.h"

#include <algorithm>

namespace {

uint8_t toByte(float channel)
{
    return static_cast<uint8_t>(std::clamp(channel * 255.0f, 0.0f, 255.0f));
}

}

void compositeGlyphPixel(uint8_t* rgba, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    const float sourceAlpha = alpha / 255.0f;
    const float destinationAlpha = rgba[3] / 255.0f;
    const float destinationWeight = destinationAlpha * (1.0f - sourceAlpha);
    const float outAlpha = sourceAlpha + destinationWeight;
    // Both alphas are zero here, and the division below would have no divisor.
    if (outAlpha <= 0.0f) {
        std::fill_n(rgba, 4, uint8_t{0});
        return;
    }
    const uint8_t source[3] = {red, green, blue};
    for (int channel = 0; channel < 3; ++channel)
        rgba[channel] = toByte((rgba[channel] / 255.0f * destinationWeight + source[channel] / 255.0f * sourceAlpha) / outAlpha);
    rgba[3] = toByte(outAlpha);
}
