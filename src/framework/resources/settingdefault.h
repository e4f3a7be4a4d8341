#pragma once

#include <string_view>

// A setting's place in its document and the value it keeps when the document
// does not set it.
template<typename T>
struct SettingDefault
{
    std::string_view section;
    std::string_view key;
    T value;
};
