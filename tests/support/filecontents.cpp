/*
 * Reads a whole file in binary mode, so no line ending is translated.
 */
#include "filecontents.h"

#include <fstream>
#include <iterator>

std::string readFileContents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
