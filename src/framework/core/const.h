#pragma once

#include <cstdint>

// Framework enumerations shared by several subsystems.
namespace Fw {

enum LogLevel : uint8_t
{
    LogFine = 0,
    LogDebug = 1,
    LogInfo = 2,
    LogWarning = 3,
    LogError = 4,
    LogFatal = 5,
};

}
