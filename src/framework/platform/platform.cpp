/*
 * Checks requests for files, folders and web addresses before passing them to the file system or
 * the desktop. Copying and removing first go through isInsideWriteRoot, while both kinds of
 * opening meet in requestOpening, which acts at once or through the event dispatcher. The write
 * root and the opener share one mutex and are copied out under it, so no file or process work runs
 * while it is held.
 */
#include "platform.h"

#include "platformnames.h"

#include <framework/events/eventdispatcher.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Only `text` is folded to lower case, so `prefix` must be given in lower case. The size test
// comes first because std::equal would otherwise read past the end of a shorter text.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
    });
}

// An address the desktop may open: http or https, or a bare host and path,
// which is taken as http. Any other scheme (file:, a .desktop launcher, a
// custom handler) could run something, so it is refused.
std::optional<std::string> toWebUrl(std::string_view url)
{
    const bool hasControlOrSpace = std::any_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f;
    });
    if (url.empty() || hasControlOrSpace)
        return std::nullopt;
    for (std::string_view scheme : {"http://", "https://"}) {
        // A scheme with nothing behind it is refused.
        if (startsWithNoCase(url, scheme))
            return url.size() > scheme.size() ? std::optional<std::string>(url) : std::nullopt;
    }
    if (url.find("://") != std::string_view::npos)
        return std::nullopt;
    // Text with a colon but no "://" also ends here: "mailto:x" becomes a web address, not a call
    // to a mail handler.
    return "http://" + std::string(url);
}

}

bool Platform::spawnProcess(std::string process, const std::vector<std::string>& args)
{
    return m_children.spawn(process, args) != -1;
}

bool Platform::killProcess(std::string_view name)
{
    return m_children.kill(name);
}

bool Platform::copyFile(std::string from, std::string to)
{
    // Only the destination is held to the write root.
    if (!isInsideWriteRoot(to))
        return false;
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return !error;
}

bool Platform::fileExists(std::string file)
{
    std::error_code error;
    // Links are followed, so a dangling link counts as missing. A failed query gives a status that
    // does not exist, which answers false.
    const fs::file_status status = fs::status(file, error);
    return fs::exists(status) && !fs::is_directory(status);
}

bool Platform::removeFile(std::string file)
{
    if (!isInsideWriteRoot(file))
        return false;
    std::error_code error;
    // The link itself is examined, not its target. Directories are turned away here because
    // fs::remove would delete an empty one.
    if (fs::is_directory(fs::symlink_status(file, error)))
        return false;
    return fs::remove(file, error);
}

bool Platform::openUrl(std::string url, bool now)
{
    const std::optional<std::string> webUrl = toWebUrl(url);
    return webUrl && requestOpening(*webUrl, now);
}

bool Platform::openDir(std::string path, bool now)
{
    std::error_code error;
    if (path.empty() || !fs::is_directory(path, error))
        return false;
    // An absolute path cannot be mistaken for an option of the opener.
    const fs::path absolute = fs::absolute(path, error);
    return !error && requestOpening(absolute.lexically_normal().string(), now);
}

std::string Platform::getDeviceShortName(DeviceType type) const
{
    return std::string(deviceShortName(type == DeviceUnknown ? m_device.type : type));
}

std::string Platform::getOsShortName(OperatingSystem os) const
{
    return std::string(osShortName(os == OsUnknown ? m_device.os : os));
}

void Platform::setWriteRoot(std::string path)
{
    std::lock_guard lock(m_settingsMutex);
    m_writeRoot = std::move(path);
}

void Platform::setOpener(Opener opener)
{
    std::lock_guard lock(m_settingsMutex);
    m_opener = std::move(opener);
}

bool Platform::requestOpening(const std::string& target, bool now)
{
    if (now)
        return openWithDesktop(target);
    // The event holds its own copy of the target, since the caller's string may be gone by then.
    // True here means only that the opening was scheduled; its outcome is dropped.
    g_dispatcher.scheduleEvent([this, target] { openWithDesktop(target); }, kDeferredOpenDelay);
    return true;
}

bool Platform::openWithDesktop(const std::string& target)
{
    Opener opener;
    {
        std::lock_guard lock(m_settingsMutex);
        opener = m_opener;
    }
    // Called with the mutex released, so an opener may itself call setOpener or setWriteRoot
    // without a deadlock.
    if (opener)
        return opener(target);
    return m_children.spawn("xdg-open", {target}) != -1;
}

bool Platform::isInsideWriteRoot(const std::string& path)
{
    std::string root;
    {
        std::lock_guard lock(m_settingsMutex);
        root = m_writeRoot;
    }
    if (root.empty() || path.empty())
        return false;
    // Symbolic links and ".." are resolved first, so neither leads outside.
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist yet, as the destination of a copy
    // often does not.
    const fs::path realRoot = fs::weakly_canonical(fs::absolute(root, error), error);
    if (error)
        return false;
    const fs::path realPath = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return false;
    const fs::path relative = realPath.lexically_relative(realRoot);
    // Whole path components are compared, not characters. With root /data, /data/a/../b gives "b"
    // and passes, /database/x gives "../database/x" and fails, and /data itself gives "." and
    // fails.
    return !relative.empty() && relative.native() != "." && *relative.begin() != "..";
}
