#pragma once

#include <framework/platform/device.h>

#include <string>
#include <vector>

// The program's argument list, element 0 being the program path as the
// system passed it (an empty text when it passed none).
std::vector<std::string> collectArguments(int argc, const char* const argv[]);

// Every argument after the program path, each preceded by one blank: for the
// arguments "-mobile" and "x" the text " -mobile x".
std::string joinStartupOptions(const std::vector<std::string>& arguments);

// The information line the application logs when there are options.
std::string startupOptionsLine(const std::string& options);

// Whether an argument after the program path is exactly "-mobile"; a longer
// argument such as "--no-mobile" does not count.
bool requestsMobileEmulation(const std::vector<std::string>& arguments);

// The platform identity the arguments ask for: this host, or the emulated
// mobile device.
Device startupDevice(const std::vector<std::string>& arguments);
