/*
 * Picks the base light by floor and raises its intensity to the minimum before deriving the
 * enabled flag and the scaled colour, so both follow the raised value.
 */
#include "ambientlight.h"

#include <algorithm>

AmbientLight AmbientLight::at(const Light& worldLight, uint8_t cameraFloor, uint8_t seaFloor, float minimumAmbient)
{
    AmbientLight ambient;
    ambient.light = cameraFloor <= seaFloor ? worldLight : Light{kDarkUnderground, 215};
    // Held to 0..1 first: a script's 2.0 would wrap in the byte.
    const auto minimum = static_cast<uint8_t>(std::clamp(minimumAmbient, 0.0f, 1.0f) * 255.0f);
    // A minimum of 0.5 becomes 127 and lifts a world light of 100 to 127; 1.0 becomes 255, which
    // turns lighting off.
    ambient.light.intensity = std::max(ambient.light.intensity, minimum);
    ambient.enabled = ambient.light.intensity < kFullIntensity;
    ambient.color = Color::from8bit(ambient.light.color, static_cast<float>(ambient.light.intensity) / 255.0f);
    return ambient;
}
