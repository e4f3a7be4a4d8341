/*
 * Joins source and tag behind the "@" that Lua takes as marking a file name.
 */
#include "stylechunkname.h"

#include <framework/resources/zbmlnode.h>

std::string styleChunkName(const ZBMLNode& node)
{
    std::string name = "@" + node.source() + ": [";
    name += node.tag();
    name += ']';
    return name;
}
