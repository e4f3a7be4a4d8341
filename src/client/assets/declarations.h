#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ThingType;
class ThingTypeManager;
class PhaseAnimator;

using ThingTypePtr = std::shared_ptr<ThingType>;
using ThingTypeList = std::vector<ThingTypePtr>;

// A sprite with more fully transparent pixels than this counts as one with
// transparent pixels.
constexpr uint32_t kOpaqueSpriteClearPixels = 4;
