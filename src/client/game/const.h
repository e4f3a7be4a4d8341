#pragma once

#include <client/version/gamefeature.h>

#include <cstdint>

namespace Zmb {

// The operating-system code that the log-in message carries.
enum OperatingSystem_t : uint16_t {
    // No custom code: the platform's own is sent.
    ClientOsUnset = 0,
    // Every system but Windows.
    ClientOsLinux = 10,
    ClientOsWindows = 11,
};

}
