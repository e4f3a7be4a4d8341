#pragma once

#include "device.h"

#include <string_view>

// The identity this build reports: a desktop running Linux, drawing through
// an X11 window with an EGL context.
inline constexpr Device kHostDevice{DeviceDesktop, OsLinux};

// The identity under which a mobile device is emulated when the program is
// started with the "-mobile" option.
inline constexpr Device kMobileEmulationDevice{DeviceMobile, OsAndroid};

// The window system and GL binding, as the window reports them to scripts.
inline constexpr std::string_view kPlatformType = "X11-EGL";
