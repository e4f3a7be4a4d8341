#pragma once

#include <cstdint>

namespace Zmb {

// The local player's inventory slots and skills, numbered as the server and
// the scripts number them; what each one is, they decide.
enum InventorySlot : uint8_t {
    LastInventorySlot = 16,
};

enum Skill : uint8_t {
    LastSkill = 17,
};

// The kinds of money and points the server keeps a balance of.
enum ResourceTypes_t : uint8_t {
    ResourceBankBalance = 0,
    ResourceGoldEquipped = 1,
};

}
