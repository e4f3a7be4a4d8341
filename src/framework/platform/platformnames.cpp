/*
 * Keeps the short names in constant arrays and offers them as hash maps. Lookups by value go
 * through the shared maps deviceNames and osNames, lookups by name through the arrays.
 */
#include "platformnames.h"

#include <iterator>
#include <utility>

namespace {

constexpr std::pair<DeviceType, std::string_view> kDeviceNames[] = {
    {DeviceDesktop, "desktop"},
    {DeviceMobile, "mobile"},
    {DeviceConsole, "console"},
};

constexpr std::pair<OperatingSystem, std::string_view> kOsNames[] = {
    {OsWindows, "windows"},
    {OsLinux, "linux"},
    {OsMacOS, "macos"},
    {OsAndroid, "android"},
    {OsIOS, "ios"},
};

template<typename Map>
std::string_view nameIn(const Map& names, typename Map::key_type value)
{
    // find leaves the map unchanged, and a value without an entry gives an empty view.
    const auto it = names.find(value);
    return it != names.end() ? it->second : std::string_view{};
}

template<typename Value, size_t N>
Value valueNamed(const std::pair<Value, std::string_view> (&list)[N], std::string_view name, Value none)
{
    for (const auto& [value, entryName] : list) {
        if (entryName == name)
            return value;
    }
    return none;
}

} // namespace

// Reads only compile-time data, so it can run while globals are still being initialised.
DeviceNameMap makeDeviceNames()
{
    return {std::begin(kDeviceNames), std::end(kDeviceNames)};
}

OsNameMap makeOsNames()
{
    return {std::begin(kOsNames), std::end(kOsNames)};
}

// Needs deviceNames to be constructed already, which matters for calls made during static
// initialisation.
std::string_view deviceShortName(DeviceType type)
{
    return nameIn(deviceNames, type);
}

std::string_view osShortName(OperatingSystem os)
{
    return nameIn(osNames, os);
}

// Searches the array, so it works before the maps exist.
DeviceType deviceTypeFromName(std::string_view name)
{
    return valueNamed(kDeviceNames, name, DeviceUnknown);
}

OperatingSystem osFromName(std::string_view name)
{
    return valueNamed(kOsNames, name, OsUnknown);
}
