#pragma once

// Records of the weapon proficiency and the destiny wheel as Lua tables:
//   WeaponProficiencyPerk: "grade", "slot", "modifierEnum", "refineLevel";
//   RevealedWheelGem: "gemID", "locked", "gemDomain", "gemType",
//       "lesserBonus", "regularBonus", "supremeBonus".

struct WeaponProficiencyPerk;
struct RevealedWheelGem;

int luavalue_push(const WeaponProficiencyPerk& perk);
int luavalue_push(const RevealedWheelGem& gem);
