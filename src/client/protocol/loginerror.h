#pragma once

// The error with which the client ends a session whose login it refused to
// send; the log names the reason.

#include <system_error>

enum class LoginError {
    Refused = 1,
};

const std::error_category& loginErrorCategory();
std::error_code make_error_code(LoginError error);

template<>
struct std::is_error_code_enum<LoginError> : std::true_type
{};
