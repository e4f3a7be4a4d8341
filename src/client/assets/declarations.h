#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ThingType;
class ThingTypeManager;
class PhaseAnimator;

using ThingTypePtr = std::shared_ptr<ThingType>;
using ThingTypeList = std::vector<ThingTypePtr>;
// A category's types by client id, as the manager holds them: a load's
// block of types keeps them all alive, so an entry needs no share of its own.
using ThingTypeTable = std::vector<ThingType*>;

// A sprite with more fully transparent pixels than this counts as one with
// transparent pixels.
constexpr uint32_t kOpaqueSpriteClearPixels = 4;
