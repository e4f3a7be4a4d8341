#pragma once

#include <cstdint>

// The category of a thing type; the thing-type tables are kept one per
// category, and an outfit names the table its look comes from.
enum ThingCategory : uint8_t {
    ThingCategoryItem = 0,
    ThingCategoryCreature = 1,
    ThingCategoryEffect = 2,
    ThingCategoryMissile = 3,
    ThingInvalidCategory = 4,
};
