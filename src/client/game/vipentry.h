#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One player of the VIP list, as the server reports it and the player edits
// it.
struct VipEntry
{
    std::string name;
    uint32_t status = 0;
    std::string description;
    uint32_t iconId = 0;
    bool notifyLogin = false;
    std::vector<uint8_t> groupIds;
};
