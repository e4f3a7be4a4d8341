#pragma once

#include <framework/net/clientversion.h>

// The client version the messages see, for a scope; the program's source
// again after it.
class ScopedClientVersion
{
public:
    explicit ScopedClientVersion(uint16_t version) : m_programSource(getClientVersionSource()) { set(version); }
    ~ScopedClientVersion() { setClientVersionSource(m_programSource); }
    ScopedClientVersion(const ScopedClientVersion&) = delete;
    ScopedClientVersion& operator=(const ScopedClientVersion&) = delete;

    void set(uint16_t version)
    {
        setClientVersionSource([version] { return version; });
    }

private:
    const ClientVersionSource m_programSource;
};
