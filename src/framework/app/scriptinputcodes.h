#pragma once

#include <framework/core/const.h>

#include <cstdint>
#include <optional>

// Key and button codes as scripts pass them. The native codes are one byte,
// so a script's 256 + n would otherwise arrive as key or button n: a code
// the window does not know is kept as a number until it is found to be none.
namespace ScriptInputCodes {

inline std::optional<Fw::Key> keyOf(int64_t code)
{
    if (code < 0 || code > Fw::KeyLast)
        return std::nullopt;
    return static_cast<Fw::Key>(code);
}

inline std::optional<Fw::MouseButton> mouseButtonOf(int64_t code)
{
    if (code < 0 || code > Fw::MouseXButton2)
        return std::nullopt;
    return static_cast<Fw::MouseButton>(code);
}

}
