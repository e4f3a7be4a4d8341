#pragma once

#include <filesystem>
#include <string_view>

// A fresh directory under the system's temporary folder, removed with all it
// holds when the object goes.
class TemporaryDirectory
{
public:
    TemporaryDirectory();
    ~TemporaryDirectory();

    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

    // Writes a file below the directory, creating its folders.
    std::filesystem::path writeFile(std::string_view name, std::string_view contents) const;

private:
    std::filesystem::path m_path;
};
