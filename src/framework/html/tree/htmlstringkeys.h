#pragma once

// Hash maps keyed by text that are searched with a view, without making a
// string of it.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace html {

struct TextKeyHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template<typename Value>
using TextKeyMap = std::unordered_map<std::string, Value, TextKeyHash, std::equal_to<>>;

}
