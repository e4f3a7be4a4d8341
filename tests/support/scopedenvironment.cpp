/*
 * Changes process-wide state in constructors and puts it back in destructors, so nested objects
 * must end in reverse order.
 */
#include "scopedenvironment.h"

#include <cstdlib>

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name))
{
    // Copied, because setenv may invalidate the pointer from getenv.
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
    // The throwing overload could end the process from a destructor.
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
}
