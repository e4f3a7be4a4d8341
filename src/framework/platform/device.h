#pragma once

#include <cstdint>

// What kind of device and operating system the program runs on. The values
// are what scripts and module descriptors see; 0 means "this device's own"
// where a name lookup takes one.
enum DeviceType : int32_t {
    DeviceUnknown = 0,
    DeviceDesktop = 1,
    DeviceMobile = 2,
    DeviceBrowser = 3,
    DeviceConsole = 4,
};

enum OperatingSystem : int32_t {
    OsUnknown = 0,
    OsWindows = 1,
    OsLinux = 2,
    OsMacOS = 3,
    OsAndroid = 4,
    OsIOS = 5,
};

struct Device
{
    DeviceType type = DeviceUnknown;
    OperatingSystem os = OsUnknown;

    friend bool operator==(const Device&, const Device&) = default;
};
