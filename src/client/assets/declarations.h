#pragma once

#include <memory>
#include <vector>

class ThingType;
class ThingTypeManager;
class PhaseAnimator;

using ThingTypePtr = std::shared_ptr<ThingType>;
using ThingTypeList = std::vector<ThingTypePtr>;
