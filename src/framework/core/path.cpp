/*
 * Keeps a rooted file name as it is and joins any other to the folder part of the source path.
 */
#include "path.h"

#include "exception.h"

namespace stdext {

std::string resolvePath(std::string_view file, std::string_view sourcePath)
{
    if (file.starts_with('/'))
        return std::string(file);
    const size_t slash = sourcePath.rfind('/');
    if (slash == std::string_view::npos)
        throw string_error("Invalid source path '{}' for file '{}'", sourcePath, file);
    std::string path;
    path.reserve(slash + 1 + file.size());
    // The slash stays: "b.png" with source "/a/c.txt" gives "/a/b.png".
    path.append(sourcePath.substr(0, slash + 1)).append(file);
    return path;
}

}
