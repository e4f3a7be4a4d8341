#pragma once

#include <string>

// Throws std::runtime_error with what failed and errno's text.
[[noreturn]] void throwSystemError(const std::string& what);
