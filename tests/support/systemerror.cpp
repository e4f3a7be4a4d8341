/*
 * Reports errno as an exception; call it right after the failure, before another call changes
 * errno.
 */
#include "systemerror.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

void throwSystemError(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}
