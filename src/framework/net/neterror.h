#pragma once

// The network errors this program reports itself, with the values scripts
// have always been given for them. Errors of the sockets themselves keep
// their own category and value.

#include <system_error>

enum class NetError {
    // A handler of received data failed (a malformed message, for instance)
    // and the connection was closed.
    HandlerFailed = 1,
    // Only the script-visible server reports it; connections never do.
    OperationAborted = 995,
    TimedOut = 10060,
};

const std::error_category& netErrorCategory();
std::error_code make_error_code(NetError error);

template<>
struct std::is_error_code_enum<NetError> : std::true_type
{};
