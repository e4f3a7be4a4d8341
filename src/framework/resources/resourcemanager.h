#pragma once

#include "declarations.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The virtual file system every file of the program goes through. The work
// directory (the folder holding the entry script) is mounted first, further
// directories and packages are searched in the order of the search paths, and
// every write goes into the one write directory, which is searched last.
//
// Names are paths from the root ("/modules/client/client.lua"); a name without
// a leading "/" is taken relative to the folder of the running script. Names
// beginning with "/downloads" denote files the HTTP client downloaded, held in
// memory and looked up before anything mounted.
//
// Reading and opening throw stdext::exception; writing and mounting log the
// failure and answer false.
class ResourceManager
{
public:
    // The folder of the running script (empty when none runs); without a query
    // set, the Lua engine's. On a thread that records a draw pool it must
    // answer empty without asking the engine.
    using SourcePathQuery = std::function<std::string()>;
    // The bytes of a finished download, or null. Takes the path as the HTTP
    // client's table is asked: without the "/downloads" prefix.
    using DownloadLookup = std::function<std::shared_ptr<const std::string>(std::string_view path)>;
    // Whether the download under the path came over TLS whose peer passed
    // verification; asked the same way.
    using DownloadOriginQuery = std::function<bool(std::string_view path)>;
    // The application's compact name, which names its folders.
    using CompactNameQuery = std::function<std::string()>;

    void init(const char* argv0);
    void terminate();

    // Mounts the first of the standard work-directory candidates (see
    // workDirCandidates) in which the marker file shows, and keeps it.
    bool discoverWorkDir(const std::string& markerFile);
    bool discoverWorkDir(const std::string& markerFile, const std::vector<std::string>& candidates);
    // In order: the current directory, the executable's folder, that folder's
    // "game_data", its parent, and its "../share/<compact name>/". Each ends
    // with a separator.
    static std::vector<std::string> workDirCandidates(
        const std::string& currentDir, const std::string& baseDir, const std::string& compactName);
    bool setupUserWriteDir(const std::string& appWriteDirName);
    bool setWriteDir(const std::string& writeDir, bool create = false);

    bool addSearchPath(const std::string& path, bool pushFront = false);
    bool removeSearchPath(const std::string& path);
    void searchAndAddPackages(const std::string& packagesDir, const std::string& packageExt);

    bool fileExists(const std::string& fileName);
    bool directoryExists(const std::string& directoryName);

    std::string readFileContents(const std::string& fileName);
    void readFileStream(const std::string& fileName, std::iostream& out);
    FileStreamPtr openFile(const std::string& fileName);
    FileStreamPtr createFile(const std::string& fileName);

    bool writeFileContents(const std::string& fileName, const std::string& data);
    bool writeFileBuffer(const std::string& fileName, const uint8_t* data, size_t size, bool createDirectory = false);
    // Scripts may not change the program's own files: this writes into the
    // write directory, like writeFileBuffer with its folders created.
    bool writeFileContentsToWorkDir(const std::string& fileName, const std::string& data);
    bool deleteFile(const std::string& fileName);
    bool makeDir(const std::string& directory);

    std::list<std::string> listDirectoryFiles(
        const std::string& directoryPath = "", bool fullPath = false, bool raw = false, bool recursive = false);
    std::vector<std::string> getDirectoryFiles(const std::string& path, bool filenameOnly, bool recursive);

    std::string resolvePath(const std::string& path);
    std::string getRealDir(const std::string& path);
    std::string getRealPath(const std::string& path);
    std::string getUserDir();
    int64_t getFileTime(const std::string& fileName);

    std::string guessFilePath(const std::string& fileName, const std::string& type);
    bool isFileType(const std::string& fileName, const std::string& type);
    std::string getFileName(const std::string& path);

    const std::string& getWorkDir() const { return m_workDir; }
    const std::string& getWriteDir() const { return m_writeDir; }
    std::deque<std::string> getSearchPaths() const { return m_searchPaths; }

    // Checksums are CRC-32 as lower-case hexadecimal, empty for what cannot
    // be read. fileChecksum remembers each path's answer for the whole run.
    std::string fileChecksum(const std::string& path);
    std::unordered_map<std::string, std::string> filesChecksums();
    std::string selfChecksum();
    // The download stored under `name` (a path without the "/downloads" prefix).
    std::shared_ptr<const std::string> findDownload(std::string_view name) const;
    // Whether that download came over verified TLS: only such a download may
    // become program code. False without a query.
    bool isVerifiedDownload(std::string_view name) const { return m_downloadOriginQuery && m_downloadOriginQuery(name); }
    // Back to the write directory that was set before, or to none.
    void restoreWriteDir(const std::string& previousWriteDir);

    // Name -> contents packed into a ZIP archive held in memory, and back
    // (from the archive's bytes or a file of the virtual file system). The
    // names are those of ZipArchive, which refuses any that would leave the
    // folder the archive is unpacked into.
    std::string createArchive(const std::map<std::string, std::string>& files);
    std::map<std::string, std::string> decompressArchive(const std::string& input);

    const std::filesystem::path& getExecutablePath() const { return m_executablePath; }
    void setExecutablePath(std::filesystem::path path) { m_executablePath = std::move(path); }

    // Where the manager learns what only other subsystems know; each is set
    // once at start-up, before scripts run.
    void setSourcePathQuery(SourcePathQuery query) { m_sourcePathQuery = std::move(query); }
    void setDownloadLookup(DownloadLookup lookup) { m_downloadLookup = std::move(lookup); }
    const DownloadLookup& getDownloadLookup() const { return m_downloadLookup; }
    void setDownloadOriginQuery(DownloadOriginQuery query) { m_downloadOriginQuery = std::move(query); }
    const DownloadOriginQuery& getDownloadOriginQuery() const { return m_downloadOriginQuery; }
    void setCompactNameQuery(CompactNameQuery query) { m_compactNameQuery = std::move(query); }
    const CompactNameQuery& getCompactNameQuery() const { return m_compactNameQuery; }

private:
    enum class Mount {
        Failed,
        Added,
        AlreadyMounted,
    };

    static Mount mount(const std::string& path, bool pushFront);
    void restorePhysfsWriteDir() const;
    std::string compactName() const;
    void collectDirectoryFiles(const std::filesystem::path& directory, const std::string& shownDirectory, bool filenameOnly, bool recursive,
        std::vector<std::string>& files);

    std::string m_workDir;
    std::string m_writeDir;
    std::filesystem::path m_executablePath;
    std::deque<std::string> m_searchPaths;
    std::unordered_map<std::string, std::string> m_fileChecksums;
    std::string m_selfChecksum;
    SourcePathQuery m_sourcePathQuery;
    DownloadLookup m_downloadLookup;
    DownloadOriginQuery m_downloadOriginQuery;
    CompactNameQuery m_compactNameQuery;
};

extern ResourceManager g_resources;
