/*
 * Runs the virtual file system on top of PhysicsFS: mounts folders and packages, and reads,
 * writes, lists and checksums files by virtual name. init() comes first, then the work directory
 * is looked for and a write directory set. To read a file, resolvePath() makes its name absolute,
 * the download table is asked where it applies, and the mounted paths come last. m_searchPaths
 * records what addSearchPath() mounted and m_writeDir the write directory in force, so both must
 * change together with PhysicsFS.
 */
#include "resourcemanager.h"

#include "filestream.h"
#include "physfserror.h"
#include "userdir.h"
#include "ziparchive.h"

#include <framework/core/crc32.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/platform.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>

#include <fmt/format.h>
#include <physfs.h>

namespace fs = std::filesystem;

namespace {

// A relative path is taken from the directory of the running script, as the
// Lua engine reports it (with a warning when asked off the Lua thread).
std::string runningScriptDirectory()
{
    // Without a Lua state the answer is empty, which resolvePath() turns into the root.
    return g_lua.hasState() ? g_lua.getCurrentSourcePath() : std::string();
}

// Names under this folder are files the HTTP client holds in memory; the
// download table is asked for the rest of the name after these characters.
constexpr std::string_view kDownloadsDir = "/downloads";
// Until the application tells its own, folders are named with its default.
constexpr std::string_view kDefaultCompactName = "zmbDravelin";

// For files opened for reading: a deleter cannot report a failed close, which for a written file
// may mean lost data, so writeOpenedFile() closes by hand.
struct PhysfsCloser
{
    void operator()(PHYSFS_File* file) const { PHYSFS_close(file); }
};
using PhysfsFile = std::unique_ptr<PHYSFS_File, PhysfsCloser>;

struct PhysfsListFreer
{
    void operator()(char** list) const { PHYSFS_freeList(list); }
};

// Each "//" becomes "/", scanning on from the character after it, so that a
// run of three slashes leaves two.
void collapseDoubleSlashes(std::string& path)
{
    for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//", at + 1))
        path.erase(at, 1);
}

// Writes the data into a file opened for writing and closes it; a file not
// written whole is removed again, with the reason logged.
bool writeOpenedFile(PHYSFS_File* file, const std::string& fileName, const void* data, size_t size)
{
    const bool written = PHYSFS_writeBytes(file, data, size) == static_cast<PHYSFS_sint64>(size);
    // Taken before the close below, which may put its own error in place of this one.
    std::string reason = written ? std::string() : physfsLastError();
    // Data may reach the disk only on closing, so a failing close counts as a failed write.
    const bool closed = PHYSFS_close(file) != 0;
    if (written && closed)
        return true;
    if (reason.empty())
        reason = physfsLastError();
    // A part of the data is worse than none: the file would look whole.
    PHYSFS_delete(fileName.c_str());
    g_logger.error("Unable to write file '{}': {}", fileName, reason);
    return false;
}

// Reads in one go when the length is known, otherwise in pieces up to the end. A failed or short
// read throws instead of handing back a part.
std::string readWholeFile(PHYSFS_File* file, const std::string& path)
{
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    std::string contents;
    if (length >= 0) {
        contents.resize(static_cast<size_t>(length));
        if (PHYSFS_readBytes(file, contents.data(), contents.size()) == length)
            return contents;
    } else {
        // The length of some archive entries is known only once they are read.
        char buffer[8192];
        PHYSFS_sint64 count = 0;
        while ((count = PHYSFS_readBytes(file, buffer, sizeof(buffer))) > 0)
            contents.append(buffer, static_cast<size_t>(count));
        // Zero is the end of the file; a negative count is an error and goes on to the throw,
        // dropping what was gathered.
        if (count == 0)
            return contents;
    }
    throw stdext::exception("unable to read file '{}': {}", path, physfsLastError());
}

bool isDirectoryInVfs(const std::string& path)
{
    PHYSFS_Stat stat;
    return PHYSFS_stat(path.c_str(), &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

}

void ResourceManager::init(const char* argv0)
{
    PHYSFS_init(argv0);
    PHYSFS_permitSymbolicLinks(1);
}

// PHYSFS_deinit() does the unmounting itself; the records are cleared to match, even when the
// library was not running.
void ResourceManager::terminate()
{
    if (PHYSFS_isInit() && !PHYSFS_deinit())
        g_logger.error("Unable to shut the file system down: {}", physfsLastError());
    m_searchPaths.clear();
    m_workDir.clear();
    m_writeDir.clear();
    g_platform.setWriteRoot({});
}

// The base folder has to end with a separator, as PHYSFS_getBaseDir() gives it: "/opt/app/" yields
// "/opt/app/../" for the parent, while "/opt/app" would yield "/opt/app../". An empty one leaves
// the current directory alone.
std::vector<std::string> ResourceManager::workDirCandidates(
    const std::string& currentDir, const std::string& baseDir, const std::string& compactName)
{
    std::vector<std::string> candidates{currentDir};
    if (!baseDir.empty()) {
        candidates.push_back(baseDir);
        candidates.push_back(baseDir + "/game_data/");
        candidates.push_back(baseDir + "../");
        candidates.push_back(baseDir + "../share/" + compactName + "/");
    }
    return candidates;
}

bool ResourceManager::discoverWorkDir(const std::string& markerFile)
{
    const char* baseDir = PHYSFS_getBaseDir();
    return discoverWorkDir(markerFile, workDirCandidates(g_platform.getCurrentDir(), baseDir ? baseDir : "", compactName()));
}

// Mounts a candidate in front, asks the whole virtual file system for the marker, and undoes its
// own mount if the marker does not show. The folder found stays mounted and is kept in m_workDir,
// not in m_searchPaths.
bool ResourceManager::discoverWorkDir(const std::string& markerFile, const std::vector<std::string>& candidates)
{
    for (const std::string& candidate : candidates) {
        if (candidate.empty())
            continue;
        const Mount mounted = mount(candidate, true);
        if (mounted == Mount::Failed)
            continue;
        if (PHYSFS_exists(markerFile.c_str())) {
            g_logger.debug("Found work dir at '{}'", candidate);
            m_workDir = candidate;
            return true;
        }
        if (mounted == Mount::Added)
            PHYSFS_unmount(candidate.c_str());
    }
    return false;
}

// Creates the folder if missing; a failure is ignored here and shows once a write directory is set
// in it. The closing "/" lets callers append a name directly.
std::string ResourceManager::getUserDir()
{
    const std::string dataHome = userDataHome();
    if (dataHome.empty())
        return {};
    std::string path = dataHome + "/" + compactName();
    std::error_code ignored;
    fs::create_directories(path, ignored);
    if (path.back() != '/')
        path += '/';
    return path;
}

// PHYSFS_setWriteDir() needs an existing folder, and PHYSFS_mkdir() works only inside the write
// directory. A missing folder is therefore made by using its parent as write directory for a
// moment; setWriteDir() then switches to the new folder and updates the records.
bool ResourceManager::setupUserWriteDir(const std::string& appWriteDirName)
{
    const std::string userDir = getUserDir();
    const std::string writeDir = userDir + appWriteDirName;
    if (!userDir.empty()) {
        if (PHYSFS_setWriteDir(writeDir.c_str()))
            return setWriteDir(writeDir);
        if (PHYSFS_setWriteDir(userDir.c_str()) && PHYSFS_mkdir(appWriteDirName.c_str()))
            return setWriteDir(writeDir);
    }
    // Read before the restore, whose own PhysicsFS call could replace the error.
    const std::string reason = userDir.empty() ? "no folder for user data was found" : physfsLastError();
    restorePhysfsWriteDir();
    g_logger.error("Unable to create write directory '{}': {}", writeDir, reason);
    return false;
}

bool ResourceManager::setWriteDir(const std::string& writeDir, bool /*create*/)
{
    if (!PHYSFS_setWriteDir(writeDir.c_str())) {
        const std::string reason = physfsLastError();
        restorePhysfsWriteDir();
        g_logger.error("Unable to set write directory '{}': {}", writeDir, reason);
        return false;
    }
    // The old folder leaves the search only once the new one is accepted. Setting the same folder
    // again unmounts it here and mounts it again below.
    if (!m_writeDir.empty())
        removeSearchPath(m_writeDir);
    m_writeDir = writeDir;
    g_platform.setWriteRoot(m_writeDir);
    g_logger.setWriteDirectory(m_writeDir);
    // Appended, so that a file already mounted under the same name is found first. A failure here
    // is only logged, since writing works without the mount.
    if (!addSearchPath(writeDir, false))
        g_logger.error("Unable to add write '{}' directory to search path", writeDir);
    return true;
}

void ResourceManager::restorePhysfsWriteDir() const
{
    // A refused write directory leaves the file system with none at all.
    PHYSFS_setWriteDir(m_writeDir.empty() ? nullptr : m_writeDir.c_str());
}

ResourceManager::Mount ResourceManager::mount(const std::string& path, bool pushFront)
{
    // Mounting a path a second time changes nothing in the file system, so
    // it must not be recorded a second time either.
    if (PHYSFS_getMountPoint(path.c_str()))
        return Mount::AlreadyMounted;
    // The third argument means append, the reverse of pushFront: 0 puts the path at the front of
    // the search, 1 at its end. The null mount point places its contents at the root.
    return PHYSFS_mount(path.c_str(), nullptr, pushFront ? 0 : 1) ? Mount::Added : Mount::Failed;
}

// Tries the path as given, then joined to the recorded search paths until one mounts: with
// "/opt/app/" recorded, "mods" is tried as "/opt/app/mods". No separator is added. The string that
// mounted is the one recorded, since unmounting needs that spelling. A path mounted before counts
// as success and keeps its place, whatever pushFront says.
bool ResourceManager::addSearchPath(const std::string& path, bool pushFront)
{
    std::string recorded = path;
    Mount mounted = mount(path, pushFront);
    for (auto base = m_searchPaths.begin(); mounted == Mount::Failed && base != m_searchPaths.end(); ++base) {
        recorded = *base + path;
        mounted = mount(recorded, pushFront);
    }
    if (mounted == Mount::Failed)
        return false;
    if (mounted == Mount::Added) {
        if (pushFront)
            m_searchPaths.push_front(std::move(recorded));
        else
            m_searchPaths.push_back(std::move(recorded));
    }
    return true;
}

// A path mounted without a record, such as the work directory, is unmounted too; there is then no
// entry to erase.
bool ResourceManager::removeSearchPath(const std::string& path)
{
    if (!PHYSFS_unmount(path.c_str()))
        return false;
    const auto entry = std::find(m_searchPaths.begin(), m_searchPaths.end(), path);
    if (entry != m_searchPaths.end())
        m_searchPaths.erase(entry);
    return true;
}

// The leading "/" of the resolved path is cut off because joining an absolute path would replace
// the folder on the left. With "/opt/app" holding "/packages", the file "a.zip" becomes
// "/opt/app/packages/a.zip".
void ResourceManager::searchAndAddPackages(const std::string& packagesDir, const std::string& packageExt)
{
    // The real folder a package lies in is the search path that holds the
    // packages directory, followed by that directory's own path.
    const fs::path realDir = fs::path(getRealDir(packagesDir)) / resolvePath(packagesDir).substr(1);
    for (const std::string& file : listDirectoryFiles(packagesDir)) {
        if (!file.ends_with(packageExt))
            continue;
        const std::string package = (realDir / file).generic_string();
        // Packages go in front and the listing is sorted, so of "a.zip" and "b.zip", both newly
        // mounted, "b.zip" is searched first.
        if (!addSearchPath(package, true))
            g_logger.error("Unable to read package '{}': {}", package, physfsLastError());
    }
}

bool ResourceManager::fileExists(const std::string& fileName)
{
    // The table is asked for the rest of the name: "/downloads/a.png" becomes "/a.png". Mounted
    // paths are not asked for such names here.
    if (fileName.starts_with(kDownloadsDir))
        return findDownload(std::string_view(fileName).substr(kDownloadsDir.size())) != nullptr;
    PHYSFS_Stat stat;
    return PHYSFS_stat(resolvePath(fileName).c_str(), &stat) != 0 && stat.filetype != PHYSFS_FILETYPE_DIRECTORY;
}

bool ResourceManager::directoryExists(const std::string& directoryName)
{
    return directoryName == kDownloadsDir || isDirectoryInVfs(resolvePath(directoryName));
}

std::shared_ptr<const std::string> ResourceManager::findDownload(std::string_view name) const
{
    return m_downloadLookup ? m_downloadLookup(name) : nullptr;
}

std::string ResourceManager::readFileContents(const std::string& fileName)
{
    const std::string path = resolvePath(fileName);
    if (path.starts_with(kDownloadsDir)) {
        if (const auto download = findDownload(std::string_view(path).substr(kDownloadsDir.size())))
            return *download;
    }
    const PhysfsFile file(PHYSFS_openRead(path.c_str()));
    if (!file)
        throw stdext::exception("unable to open file '{}': {}", path, physfsLastError());
    return readWholeFile(file.get(), path);
}

void ResourceManager::readFileStream(const std::string& fileName, std::iostream& out)
{
    const std::string contents = readFileContents(fileName);
    if (contents.empty()) {
        // An empty file leaves the stream at its end with nothing written, so the first read fails
        // at once.
        out.clear(std::ios::eofbit);
        return;
    }
    out.clear();
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.seekg(0, std::ios::beg);
}

FileStreamPtr ResourceManager::openFile(const std::string& fileName)
{
    const std::string path = resolvePath(fileName);
    PHYSFS_File* file = PHYSFS_openRead(path.c_str());
    if (!file)
        throw stdext::exception("unable to open file '{}': {}", path, physfsLastError());
    return std::make_shared<FileStream>(path, file, false);
}

FileStreamPtr ResourceManager::createFile(const std::string& fileName)
{
    PHYSFS_File* file = PHYSFS_openWrite(fileName.c_str());
    if (!file)
        throw stdext::exception("failed to create file '{}': {}", fileName, physfsLastError());
    return std::make_shared<FileStream>(fileName, file, true);
}

bool ResourceManager::writeFileContents(const std::string& fileName, const std::string& data)
{
    return writeFileBuffer(fileName, reinterpret_cast<const uint8_t*>(data.data()), data.size(), false);
}

bool ResourceManager::writeFileBuffer(const std::string& fileName, const uint8_t* data, size_t size, bool createDirectory)
{
    if (createDirectory) {
        // Creating a folder that is there already succeeds, even when another
        // search path holds a folder of that name too.
        const std::string parent = fs::path(fileName).parent_path().generic_string();
        // For "logs/a/b.txt" the parent is "logs/a", made together with a missing "logs"; "b.txt"
        // and "/b.txt" give "" and "/", which need no folder.
        if (!parent.empty() && parent != "/" && !PHYSFS_mkdir(parent.c_str())) {
            g_logger.error("Unable to create write directory '{}': {}", parent, physfsLastError());
            return false;
        }
    }

    PHYSFS_File* file = PHYSFS_openWrite(fileName.c_str());
    if (!file) {
        g_logger.error(physfsLastError());
        return false;
    }
    return writeOpenedFile(file, fileName, data, size);
}

bool ResourceManager::writeFileContentsToWorkDir(const std::string& fileName, const std::string& data)
{
    return writeFileBuffer(fileName, reinterpret_cast<const uint8_t*>(data.data()), data.size(), true);
}

bool ResourceManager::deleteFile(const std::string& fileName)
{
    return PHYSFS_delete(resolvePath(fileName).c_str()) != 0;
}

bool ResourceManager::makeDir(const std::string& directory)
{
    return PHYSFS_mkdir(directory.c_str()) != 0;
}

// Lists one folder as merged over the mounted paths. With recursive set, a subfolder is replaced
// by its contents, so an empty one leaves no entry; otherwise folders are listed like files.
std::list<std::string> ResourceManager::listDirectoryFiles(const std::string& directoryPath, bool fullPath, bool raw, bool recursive)
{
    std::list<std::string> files;
    const std::string base = raw ? directoryPath : resolvePath(directoryPath);
    const std::unique_ptr<char*, PhysfsListFreer> entries(PHYSFS_enumerateFiles(base.c_str()));
    if (!entries)
        return files;

    for (char** entry = entries.get(); *entry; ++entry) {
        std::string name = *entry;
        if (fullPath)
            name = base == "/" ? base + name : base + "/" + name;
        // The extra "/" suits raw and resolved full paths alike: a raw "a/b" becomes "/a/b", and
        // "//a/b" is collapsed again by resolvePath().
        if (recursive && directoryExists("/" + name))
            files.splice(files.end(), listDirectoryFiles(name, fullPath, raw, recursive));
        else
            files.push_back(std::move(name));
    }
    files.sort();
    return files;
}

std::vector<std::string> ResourceManager::getDirectoryFiles(const std::string& path, bool filenameOnly, bool recursive)
{
    std::vector<std::string> files;
    if (!fs::exists(path))
        return files;
    collectDirectoryFiles(path, path, filenameOnly, recursive, files);
    return files;
}

// Walks the disk, not the virtual file system. The shown path grows from the path first given and
// is the one mounted and listed. An outer folder is mounted before its inner ones, so a newly
// mounted inner folder is searched first. Names come in the order the disk gives.
void ResourceManager::collectDirectoryFiles(
    const fs::path& directory, const std::string& shownDirectory, bool filenameOnly, bool recursive, std::vector<std::string>& files)
{
    addSearchPath(shownDirectory, true);
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        std::string shown = shownDirectory + "/" + name;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        if (recursive && fs::is_directory(entry.status()))
            collectDirectoryFiles(entry.path(), shown, filenameOnly, recursive, files);
        else
            files.push_back(filenameOnly ? name : std::move(shown));
    }
}

// From the script folder "/modules/client", "a.lua" gives "//modules/client/a.lua", collapsed to
// "/modules/client/a.lua"; an empty script folder gives "/a.lua". The result starts with "/" in
// either branch, which searchAndAddPackages() relies on.
std::string ResourceManager::resolvePath(const std::string& path)
{
    std::string resolved;
    if (path.starts_with('/')) {
        resolved = path;
    } else {
        const std::string scriptDir = m_sourcePathQuery ? m_sourcePathQuery() : runningScriptDirectory();
        resolved.reserve(scriptDir.size() + path.size() + 2);
        resolved.append(1, '/').append(scriptDir).append(1, '/').append(path);
    }
    collapseDoubleSlashes(resolved);
    return resolved;
}

// Gives the mounted folder or archive in which the path is found, not the folder of the file
// itself; empty if it is found nowhere.
std::string ResourceManager::getRealDir(const std::string& path)
{
    const char* realDir = PHYSFS_getRealDir(resolvePath(path).c_str());
    return realDir ? realDir : "";
}

std::string ResourceManager::getRealPath(const std::string& path)
{
    return getRealDir(path) + "/" + path;
}

int64_t ResourceManager::getFileTime(const std::string& fileName)
{
    return g_platform.getFileModificationTime(getRealPath(fileName));
}

std::string ResourceManager::guessFilePath(const std::string& fileName, const std::string& type)
{
    return isFileType(fileName, type) ? fileName : fileName + "." + type;
}

bool ResourceManager::isFileType(const std::string& fileName, const std::string& type)
{
    return fileName.ends_with("." + type);
}

std::string ResourceManager::getFileName(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string ResourceManager::compactName() const
{
    return m_compactNameQuery ? m_compactNameQuery() : std::string(kDefaultCompactName);
}

std::string ResourceManager::fileChecksum(const std::string& path)
{
    // The key is the path as the caller wrote it, so two spellings of one file are read and stored
    // apart.
    if (const auto cached = m_fileChecksums.find(path); cached != m_fileChecksums.end())
        return cached->second;
    std::string contents;
    try {
        contents = readFileContents(path);
    } catch (const stdext::exception&) {
        // Not stored, so a file that appears later still gets its checksum.
        return {};
    }
    return m_fileChecksums[path] = stdext::crc32Hex(contents);
}

std::unordered_map<std::string, std::string> ResourceManager::filesChecksums()
{
    std::unordered_map<std::string, std::string> checksums;
    // Reads the files afresh, neither using nor filling the store of fileChecksum(), so later
    // changes to a file show here.
    for (const std::string& path : listDirectoryFiles("/", true, false, true)) {
        try {
            checksums[path] = stdext::crc32Hex(readFileContents(path));
        } catch (const stdext::exception&) {
            // A file that cannot be read has no checksum to compare.
        }
    }
    return checksums;
}

std::string ResourceManager::selfChecksum()
{
    if (!m_selfChecksum.empty())
        return m_selfChecksum;
    // The path is one of the disk, not a virtual name. If it cannot be opened, nothing is stored
    // and a later call tries again.
    std::ifstream executable(m_executablePath, std::ios::binary);
    if (!executable)
        return {};
    const std::string contents{std::istreambuf_iterator<char>(executable), std::istreambuf_iterator<char>()};
    if (executable.bad())
        return {};
    m_selfChecksum = stdext::crc32Hex(contents);
    return m_selfChecksum;
}

void ResourceManager::restoreWriteDir(const std::string& previousWriteDir)
{
    if (!previousWriteDir.empty()) {
        setWriteDir(previousWriteDir);
        return;
    }
    // There was none: scripts must not keep writing over the work directory.
    PHYSFS_setWriteDir(nullptr);
    removeSearchPath(m_writeDir);
    m_writeDir.clear();
    g_platform.setWriteRoot({});
    g_logger.setWriteDirectory({});
}

std::string ResourceManager::createArchive(const std::map<std::string, std::string>& files)
{
    return ZipArchive::createArchive(files);
}

std::map<std::string, std::string> ResourceManager::decompressArchive(const std::string& input)
{
    // Both callbacks go through the manager, so an archive can also be a download named under
    // "/downloads".
    const ZipArchive::FileSource source{
        [this](const std::string& path) { return fileExists(path); },
        [this](const std::string& path) { return readFileContents(path); },
    };
    return ZipArchive::decompressArchive(input, source);
}
