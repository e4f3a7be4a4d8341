/*
 * Turns NetError values into std::error_code objects, with a category that supplies their name and
 * message text.
 */
#include "neterror.h"

#include <string>

namespace {

class NetErrorCategory final : public std::error_category
{
public:
    const char* name() const noexcept override { return "net"; }

    std::string message(int value) const override
    {
        switch (static_cast<NetError>(value)) {
        case NetError::HandlerFailed:
            return "received data could not be handled";
        case NetError::OperationAborted:
            return "the operation was aborted";
        case NetError::TimedOut:
            return "the connection timed out";
        }
        return "unknown network error";
    }
};

}

const std::error_category& netErrorCategory()
{
    // One instance for the whole program: error codes compare equal only when they share the
    // category object, not just its name.
    static const NetErrorCategory category;
    return category;
}

std::error_code make_error_code(NetError error)
{
    return {static_cast<int>(error), netErrorCategory()};
}
