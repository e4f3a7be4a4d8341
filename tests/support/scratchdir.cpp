/*
 * Gives a test a private directory, an environment value or a working directory for the life of an
 * object. The constructors record what must be undone and the destructors undo it. The environment
 * and the current directory belong to the whole process, so scopes over the same one must end in
 * reverse order.
 */
#include "scratchdir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace test {

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zbtest-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a scratch directory");
    m_path = buffer.data();
}

ScratchDir::~ScratchDir()
{
    // With an error code the removal cannot throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path ScratchDir::write(std::string_view relativePath, std::string_view contents) const
{
    const std::filesystem::path file = m_path / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return file;
}

std::filesystem::path ScratchDir::makeDir(std::string_view relativePath) const
{
    const std::filesystem::path dir = m_path / relativePath;
    std::filesystem::create_directories(dir);
    return dir;
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name))
{
    // Copied before the change, since setenv or unsetenv may invalidate the pointer from getenv.
    // An empty m_previous tells the destructor to unset the variable.
    if (const char* previous = std::getenv(m_name.c_str()))
        m_previous = previous;
    if (value)
        setenv(m_name.c_str(), value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (m_previous)
        setenv(m_name.c_str(), m_previous->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& path) : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(path);
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
}

}
