#pragma once

#include <framework/resources/zbmldeclarations.h>

#include <string>

// The chunk name under which the Lua code of a style field runs, so that an
// error in it names the document and the field: "@<source>: [<tag>]".
std::string styleChunkName(const ZBMLNode& node);
