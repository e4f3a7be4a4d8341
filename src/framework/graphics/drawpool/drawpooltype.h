#pragma once

#include <cstddef>
#include <cstdint>

// The five draw pools, one per layer of the screen, in the order the main
// thread composes them. None is the thread-current pool of a thread that is
// not recording one.
enum class DrawPoolType : uint8_t {
    Map = 0,
    CreatureInformation = 1,
    Light = 2,
    ForegroundMap = 3,
    ForegroundUI = 4,
    None = 5,
};

inline constexpr size_t kDrawPoolCount = 5;

// The command lists of a pool, replayed in this order; drawing code picks one
// before adding and goes back to First after.
enum class DrawOrder : uint8_t {
    First = 0,
    Second = 1,
    Third = 2,
    Fourth = 3,
    Fifth = 4,
};

inline constexpr size_t kDrawOrderCount = 5;
