#pragma once

#include <client/assets/outfit.h>

#include <cstdint>
#include <string>

// A creature race of the static data; a race id that no race has gives the
// default record.
struct RaceType
{
    uint32_t raceId = 0;
    std::string name;
    Outfit outfit;
    bool boss = false;
};
