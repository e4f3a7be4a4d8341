#pragma once

#include <framework/net/clientversion.h>

// The client version the messages see, for a scope; none installed after it.
class ScopedClientVersion
{
public:
    explicit ScopedClientVersion(uint16_t version) { set(version); }
    ~ScopedClientVersion() { setClientVersionSource({}); }
    ScopedClientVersion(const ScopedClientVersion&) = delete;
    ScopedClientVersion& operator=(const ScopedClientVersion&) = delete;

    void set(uint16_t version)
    {
        setClientVersionSource([version] { return version; });
    }
};
