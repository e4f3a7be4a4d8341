#include "ttffontname.h"

#include <framework/core/color.h>
#include <framework/core/string.h>

#include <fmt/format.h>

namespace ttfnames {

std::string withFontExtension(std::string_view file)
{
    std::string lower(file);
    stdext::tolower(lower);
    if (lower.ends_with(".ttf") || lower.ends_with(".otf"))
        return std::string(file);
    return std::string(file) + ".ttf";
}

std::vector<std::string> candidatePaths(const std::string& name)
{
    if (name.starts_with('/'))
        return {name};
    return {name, "/data/fonts/ttf/" + name, "data/fonts/ttf/" + name};
}

std::string fontName(std::string_view file, int pixelSize, int strokeWidth, const Color& strokeColor)
{
    // NOTE: cut at the first dot before the folders are dropped: a dot in a
    // folder name ends the stem there, and fonts are known by this name.
    std::string_view stem = file.substr(0, file.find('.'));
    const size_t separator = stem.find_last_of("/\\");
    if (separator != std::string_view::npos)
        stem.remove_prefix(separator + 1);

    std::string name = fmt::format("{}_{}", stem, pixelSize);
    if (strokeWidth > 0) {
        name +=
            fmt::format("_s{}_{:02x}{:02x}{:02x}{:02x}", strokeWidth, strokeColor.r(), strokeColor.g(), strokeColor.b(), strokeColor.a());
    }
    return name;
}

}
