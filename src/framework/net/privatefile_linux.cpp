/*
 * Reads and creates small owner-only files through POSIX calls. read opens the file, checks and if
 * need be narrows its mode, and only then takes the contents. create fills and syncs a temporary
 * file before giving it the final name. Failures are thrown, and a FileDescriptor closes the file
 * on every way out.
 */
#include "privatefile.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Secrets kept this way are a few dozen bytes.
constexpr size_t kMaxSize = 4096;
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Owns one descriptor; a negative one means the open failed and is not closed. A copy would close
// the same number twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Has to run before another system call overwrites errno.
std::string systemError()
{
    return std::strerror(errno);
}

void writeAll(int descriptor, std::string_view contents, const std::string& name)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(descriptor, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, as retrying it could loop forever.
        if (written <= 0)
            throw stdext::exception("unable to write '{}': {}", name, systemError());
        // A write may take only part: after 30 of 50 bytes, the next round offers the last 20.
        contents.remove_prefix(static_cast<size_t>(written));
    }
    // Synced before create links the file, so the final name is not given to contents still
    // waiting to reach the disk.
    if (::fsync(descriptor) != 0)
        throw stdext::exception("unable to write '{}': {}", name, systemError());
}

}

namespace PrivateFile {

std::optional<std::string> read(const std::filesystem::path& path)
{
    // A symbolic link as the last part of the path makes the open fail, and programs started later
    // do not inherit the descriptor.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) {
        // Only a missing file gives nothing; other errors throw, so that a caller does not take an
        // unreadable secret for an absent one.
        if (errno == ENOENT)
            return std::nullopt;
        throw stdext::exception("unable to open '{}': {}", path.string(), systemError());
    }
    struct stat status = {};
    // Asks the open descriptor, not the path, so the file checked is the file read even if the
    // name changes hands.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw stdext::exception("'{}' is not a regular file", path.string());
    // Any group or other bit counts, write and execute included: 0640 is narrowed, 0600 left
    // alone.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        g_logger.warning("'{}' could be read by other users; it is now restricted to its owner", path.string());
        if (::fchmod(file.get(), kOwnerOnly) != 0)
            throw stdext::exception("unable to restrict '{}' to its owner: {}", path.string(), systemError());
    }
    // One byte more than the limit, so that 4096 bytes pass and a longer file shows itself by
    // filling the extra byte.
    std::string contents(kMaxSize + 1, '\0');
    size_t size = 0;
    while (size < contents.size()) {
        const ssize_t count = ::read(file.get(), contents.data() + size, contents.size() - size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw stdext::exception("unable to read '{}': {}", path.string(), systemError());
        if (count == 0)
            break;
        size += static_cast<size_t>(count);
    }
    if (size > kMaxSize)
        throw stdext::exception("'{}' is larger than {} bytes", path.string(), kMaxSize);
    contents.resize(size);
    return contents;
}

bool create(const std::filesystem::path& path, std::string_view contents)
{
    // Written whole under a temporary name and then linked to its own name,
    // which fails when the name is taken: no reader ever sees half a file,
    // and no other process's file is replaced.
    std::string temporary = path.string() + ".XXXXXX";
    // Replaces the X characters in place, so temporary holds the real name from here on. It lies
    // in the target's directory because a hard link cannot cross file systems.
    const FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0)
        throw stdext::exception("unable to create '{}': {}", path.string(), systemError());
    try {
        if (::fchmod(file.get(), kOwnerOnly) != 0)
            throw stdext::exception("unable to restrict '{}' to its owner: {}", temporary, systemError());
        writeAll(file.get(), contents, temporary);
        if (::link(temporary.c_str(), path.c_str()) != 0) {
            // A taken name is an ordinary answer, not an error.
            if (errno != EEXIST)
                throw stdext::exception("unable to create '{}': {}", path.string(), systemError());
            ::unlink(temporary.c_str());
            return false;
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    ::unlink(temporary.c_str());
    // Removing the temporary name leaves the file itself, which lives on under the linked one.
    return true;
}

}
