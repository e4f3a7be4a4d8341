#pragma once

#include "zbmldeclarations.h"

#include <framework/core/exception.h>

#include <string_view>

// A ZBML failure, located at the node or the document line it concerns:
// "ZBML error in '<source>' at line <n>: <error>".
class ZBMLException : public stdext::exception
{
public:
    ZBMLException(const ZBMLNode& node, std::string_view error);
    // A null document or one without a source gives a message without a
    // location; a negative line leaves out the line.
    ZBMLException(const ZBMLDocument* document, std::string_view error, int line = -1);
};
