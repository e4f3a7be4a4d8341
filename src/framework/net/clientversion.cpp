/*
 * Holds one process-wide reader function in a function-local static and calls it afresh for every
 * version query, so no version number is cached here.
 */
#include "clientversion.h"

namespace {

// Read and written on the logic thread only.
ClientVersionSource& installedSource()
{
    static ClientVersionSource source;
    return source;
}

}

void setClientVersionSource(ClientVersionSource source)
{
    installedSource() = std::move(source);
}

const ClientVersionSource& getClientVersionSource()
{
    return installedSource();
}

uint16_t clientVersion()
{
    const ClientVersionSource& source = installedSource();
    return source ? source() : 0;
}
