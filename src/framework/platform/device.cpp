/*
 * Translates device types and operating systems to short names and back. Two constant tables hold
 * the pairs, and one template per direction searches them from the front, so both directions read
 * the same rows.
 */
#include "device.h"

#include <array>
#include <utility>

namespace {

// The array size is written out, so a new row needs the size raised as well.
constexpr std::array<std::pair<DeviceType, std::string_view>, 3> kDeviceNames{{
    {DeviceType::Desktop, "desktop"},
    {DeviceType::Mobile, "mobile"},
    {DeviceType::Console, "console"},
}};

constexpr std::array<std::pair<OperatingSystem, std::string_view>, 5> kOsNames{{
    {OperatingSystem::Windows, "windows"},
    {OperatingSystem::Linux, "linux"},
    {OperatingSystem::MacOS, "macos"},
    {OperatingSystem::Android, "android"},
    {OperatingSystem::IOS, "ios"},
}};

template<typename Table, typename Value>
std::string_view nameOf(const Table& table, Value value)
{
    for (const auto& [entry, name] : table) {
        if (entry == value)
            return name;
    }
    // A value without a row gives an empty view. Found names point to string literals, which live
    // as long as the program.
    return {};
}

template<typename Table>
auto valueOf(const Table& table, std::string_view name) -> typename Table::value_type::first_type
{
    for (const auto& [entry, entryName] : table) {
        if (entryName == name)
            return entry;
    }
    // An unlisted name gives the enum's zero value; the comparison is exact, case included.
    return {};
}

}

std::string_view deviceShortName(DeviceType type)
{
    return nameOf(kDeviceNames, type);
}

std::string_view osShortName(OperatingSystem os)
{
    return nameOf(kOsNames, os);
}

DeviceType deviceTypeFromName(std::string_view name)
{
    return valueOf(kDeviceNames, name);
}

OperatingSystem osFromName(std::string_view name)
{
    return valueOf(kOsNames, name);
}
