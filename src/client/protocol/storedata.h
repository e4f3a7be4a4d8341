#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One category of the in-game store, with its subcategories.
struct StoreCategory
{
    std::string name;
    std::vector<StoreCategory> subCategories;
    uint8_t state = 0;
    std::vector<std::string> icons;
    std::string parent; // empty for a top-level category
};
