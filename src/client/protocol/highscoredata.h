#pragma once

#include <cstdint>
#include <string>
#include <tuple>

// One row of the highscores page, in the order the server sends it.
using HighscoreEntry = std::tuple<uint32_t, std::string, std::string, uint8_t, std::string, uint16_t, uint8_t, uint64_t>;
