#pragma once

// A store category as a Lua table: "name", "parent" (only for a
// subcategory), "state", "icons" (array of names), "subCategories". Only a
// top-level category carries its subcategories; a subcategory has an empty
// "subCategories" table whatever its own list holds.

struct StoreCategory;

int luavalue_push(const StoreCategory& category);
