#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether any argument, the program path included, is exactly "--help", "-h"
// or "/?".
bool isHelpRequested(const std::vector<std::string>& arguments);

// The text "--help" prints; program is the program path as it was started.
std::string usageText(std::string_view program);
