#pragma once

#include "zbmldeclarations.h"

#include <string>

// Writes `node` and its subtree as ZBML text, the node's own line at `depth`;
// a negative depth writes only the children, from depth 0 (a document).
// Values are written as their text (quotes and escapes interpreted); nothing
// is quoted, so a text that reads as ZBML syntax comes back as that syntax.
std::string emitNode(const ZBMLNode& node, int depth);
