#pragma once

#include <client/assets/light.h>
#include <framework/core/color.h>

#include <cstdint>

// The light a map view shows where no thing shines: the world's light on
// and above the sea floor, darkness below it, never dimmer than the view's
// minimum. Lighting is needed only while that light is below intensity 250.
struct AmbientLight
{
    static constexpr uint8_t kDarkUnderground = 0;
    static constexpr uint8_t kFullIntensity = 250;

    Light light;
    bool enabled = false;
    // The light's colour of the 216-colour cube, scaled by its intensity.
    Color color = Color::white;

    static AmbientLight at(const Light& worldLight, uint8_t cameraFloor, uint8_t seaFloor, float minimumAmbient);
};
