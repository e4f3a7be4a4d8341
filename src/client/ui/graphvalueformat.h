#pragma once

#include <cstdint>
#include <string>

// A graph's sample as its labels and hover boxes show it: thousands as "K"
// with one decimal unless whole ("1.5K", "2K"), millions as "KK" the same
// way, and whole from a hundred millions on ("123KK").
std::string formatGraphValue(int32_t value);
