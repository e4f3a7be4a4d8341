/*
 * Keeps one replaceable callback for the whole process and calls it afresh for each worldName()
 * request, so no name is cached here.
 */
#include "worldname.h"

namespace {

// Read and written on the logic thread only.
WorldNameSource& installedSource()
{
    static WorldNameSource source;
    return source;
}

}

void setWorldNameSource(WorldNameSource source)
{
    installedSource() = std::move(source);
}

const WorldNameSource& getWorldNameSource()
{
    return installedSource();
}

std::string worldName()
{
    const WorldNameSource& source = installedSource();
    return source ? source() : std::string();
}
