#pragma once

#include <string>
#include <string_view>

namespace stdext {

// The path of a file named inside a document: a name that starts with "/" is
// already a path from the root of the virtual file system; any other name is
// taken relative to the folder of the source path. The result is not
// normalised. Throws string_error when the source path holds no "/".
std::string resolvePath(std::string_view file, std::string_view sourcePath);

}
