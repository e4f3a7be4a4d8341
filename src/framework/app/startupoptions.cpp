/*
 * Builds the argument list and reads it: joining the options and looking for "-mobile" both pass
 * over element 0, the program path, and the result of that search picks the device.
 */
#include "startupoptions.h"

#include <framework/platform/platformidentity.h>

#include <algorithm>

#include <fmt/format.h>

std::vector<std::string> collectArguments(int argc, const char* const argv[])
{
    // The list has an element 0 even when the system passed nothing.
    if (argc <= 0)
        return {std::string()};
    return {argv, argv + argc};
}

std::string joinStartupOptions(const std::vector<std::string>& arguments)
{
    std::string options;
    for (size_t i = 1; i < arguments.size(); ++i) {
        options += ' ';
        options += arguments[i];
    }
    return options;
}

std::string startupOptionsLine(const std::string& options)
{
    return fmt::format("Startup options: {}", options);
}

bool requestsMobileEmulation(const std::vector<std::string>& arguments)
{
    // The search starts at begin() + 1, which an empty list does not have.
    if (arguments.size() < 2)
        return false;
    return std::find(arguments.begin() + 1, arguments.end(), "-mobile") != arguments.end();
}

Device startupDevice(const std::vector<std::string>& arguments)
{
    return requestsMobileEmulation(arguments) ? kMobileEmulationDevice : kHostDevice;
}
