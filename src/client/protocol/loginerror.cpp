/*
 * Ties LoginError to the standard error machinery: make_error_code() pairs the enum's number with
 * one shared category, which turns it back into text.
 */
#include "loginerror.h"

#include <string>

namespace {

class LoginErrorCategory final : public std::error_category
{
public:
    const char* name() const noexcept override { return "login"; }

    std::string message(int value) const override
    {
        if (static_cast<LoginError>(value) == LoginError::Refused)
            return "the client refused to send the login";
        return "unknown login error";
    }
};

}

const std::error_category& loginErrorCategory()
{
    // Error categories compare by address, so all codes must refer to this one object.
    static const LoginErrorCategory category;
    return category;
}

std::error_code make_error_code(LoginError error)
{
    return {static_cast<int>(error), loginErrorCategory()};
}
