/*
 * Asks the kernel for the link to the running program and retries with a larger buffer until the
 * whole path is known.
 */
#include "executablepath.h"

#include <string>

#include <unistd.h>

std::optional<std::filesystem::path> currentExecutablePath()
{
    // readlink truncates silently, so grow the buffer until the link fits.
    std::string buffer(256, '\0');
    while (true) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::nullopt;
        // A completely filled buffer may hold a cut path: 256 bytes read into 256 leads to another
        // try with 512.
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return std::filesystem::path(std::move(buffer));
        }
        buffer.resize(buffer.size() * 2);
    }
}
