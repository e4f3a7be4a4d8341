#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace test {

// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The directory's path as text, ending with "/".
    std::string dir() const { return m_path.string() + "/"; }

    // Writes a file (and its folders) at a path relative to the directory.
    std::filesystem::path write(std::string_view relativePath, std::string_view contents) const;
    std::filesystem::path makeDir(std::string_view relativePath) const;

private:
    std::filesystem::path m_path;
};

// Sets (or, with nullopt, unsets) an environment variable for a scope.
class ScopedEnv
{
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

// Makes a directory the process's current directory for a scope.
class ScopedCurrentDir
{
public:
    explicit ScopedCurrentDir(const std::filesystem::path& path);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::filesystem::path m_previous;
};

}
