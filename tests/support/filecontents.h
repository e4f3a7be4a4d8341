#pragma once

#include <filesystem>
#include <string>

// A file's whole contents, or nothing when it cannot be read.
std::string readFileContents(const std::filesystem::path& path);
