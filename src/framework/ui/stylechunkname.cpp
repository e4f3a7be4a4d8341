/*
 * Names Lua chunks; the leading @ makes Lua report the rest as a file name.
 */
#include "stylechunkname.h"

#include <framework/resources/zbmlnode.h>

std::string styleChunkName(const ZBMLNode& node)
{
    return "@" + node.source() + ": [" + node.tag() + "]";
}
