/*
 * Runs a call and turns a stdext::exception into its text; exceptions of unrelated types pass
 * through.
 */
#include "thrownerror.h"

#include <framework/core/exception.h>

std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const stdext::exception& error) {
        return error.what();
    }
    return {};
}
