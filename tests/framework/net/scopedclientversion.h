#pragma once

#include <framework/net/clientversion.h>

#include <cstdint>

// A version of the old message framing and one of the new.
constexpr uint16_t kOldVersion = 1098;
constexpr uint16_t kNewVersion = 1412;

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
