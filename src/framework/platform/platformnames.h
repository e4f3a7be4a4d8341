#pragma once

#include "device.h"

#include <string_view>
#include <unordered_map>

// The short names of device types and operating systems: the platform
// answers them to scripts, module descriptors name their devices with them,
// and the widget manager picks style-file variants by them.

using DeviceNameMap = std::unordered_map<DeviceType, std::string_view>;
using OsNameMap = std::unordered_map<OperatingSystem, std::string_view>;

DeviceNameMap makeDeviceNames();
OsNameMap makeOsNames();

extern const DeviceNameMap deviceNames;
extern const OsNameMap osNames;

// The name of a value; empty when it has none (the browser device has none).
std::string_view deviceShortName(DeviceType type);
std::string_view osShortName(OperatingSystem os);

// The value named by a text, the first entry with that name; unknown names
// give DeviceUnknown and OsUnknown.
DeviceType deviceTypeFromName(std::string_view name);
OperatingSystem osFromName(std::string_view name);
