#pragma once

// Files that only their owner may read or write, for secrets that must
// outlive the process.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace PrivateFile {

// The file's contents, or nothing when there is no such file. A file that
// others may read is first restricted to its owner. Throws stdext::exception
// when it exists but is no regular file or cannot be read.
std::optional<std::string> read(const std::filesystem::path& path);

// Writes a new file whole, readable and writable by its owner only, and
// never replaces one: false when a file of that name already exists. Throws
// stdext::exception when it cannot be written.
bool create(const std::filesystem::path& path, std::string_view contents);

}
