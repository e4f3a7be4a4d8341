#pragma once

#include <filesystem>
#include <optional>

// The absolute path of the running executable, or nothing when the system
// does not tell.
std::optional<std::filesystem::path> currentExecutablePath();
