#pragma once

#include <cstddef>
#include <cstdint>

// The two texture atlases: the map pool's and the one the foreground pools
// share. The value is also the index of a texture's region slot.
enum class AtlasType : uint8_t {
    Map = 0,
    Foreground = 1,
};

inline constexpr size_t kAtlasTypeCount = 2;

// The group of layers a texture goes to, by the filter it is drawn with.
enum class AtlasFilter : uint8_t {
    Nearest = 0,
    Linear = 1,
};

inline constexpr size_t kAtlasFilterCount = 2;
