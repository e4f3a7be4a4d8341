#pragma once

#include <cstdint>
#include <string_view>

// What kind of machine the program runs on. Scripts and module descriptors
// see these as plain numbers and as the short names of the tables below.
enum class DeviceType : int32_t
{
    None = 0,
    Desktop = 1,
    Mobile = 2,
    Browser = 3,
    Console = 4,
};

enum class OperatingSystem : int32_t
{
    None = 0,
    Windows = 1,
    Linux = 2,
    MacOS = 3,
    Android = 4,
    IOS = 5,
};

struct Device
{
    DeviceType type = DeviceType::Desktop;
    OperatingSystem os = OperatingSystem::Linux;
};

// The short names; a value missing from its table (the browser) has none.
std::string_view deviceShortName(DeviceType type);
std::string_view osShortName(OperatingSystem os);
// The reverse look-ups: the first value whose name equals the text, None when
// no entry has that name.
DeviceType deviceTypeFromName(std::string_view name);
OperatingSystem osFromName(std::string_view name);
