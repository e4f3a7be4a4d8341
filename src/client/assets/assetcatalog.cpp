#include "assetcatalog.h"

#include <framework/core/exception.h>
#include <framework/resources/resourcemanager.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace {

// A catalog lists the files of its own directory: a name that could climb
// out of it, or reach into another, is not one.
std::string plainFileName(const nlohmann::json& entry)
{
    std::string name = entry.at("file").get<std::string>();
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        throw stdext::exception("catalog file name '{}' is not a file of the catalog's directory", name);
    return name;
}

// An integer of the file as it is: a fraction or an exponent beyond the
// 64-bit range is no sprite number (and converting it would be undefined).
int64_t integerField(const nlohmann::json& entry, const char* name)
{
    const nlohmann::json& value = entry.at(name);
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<uint64_t>() > std::numeric_limits<int64_t>::max()))
        throw stdext::exception("catalog field '{}' is not an integer: {}", name, value.dump());
    return value.get<int64_t>();
}

// Sprite ids are ints; the range is checked wide, before any sheet or sprite
// count is sized from it.
AssetCatalog::Sheet readSheet(const nlohmann::json& entry)
{
    std::string file = plainFileName(entry);
    const int64_t first = integerField(entry, "firstspriteid");
    const int64_t last = integerField(entry, "lastspriteid");
    const int64_t spriteType = integerField(entry, "spritetype");
    // The largest last id still leaves room for the sprite count (last + 1).
    constexpr int64_t kLargestId = std::numeric_limits<int>::max() - 1;
    if (first < 1 || first > last || last > kLargestId)
        throw stdext::exception("sprite sheet '{}' has the sprite range {} to {}", file, first, last);
    if (spriteType < std::numeric_limits<int>::min() || spriteType > std::numeric_limits<int>::max())
        throw stdext::exception("sprite sheet '{}' has the sprite type {}", file, spriteType);
    return {std::move(file), static_cast<int>(first), static_cast<int>(last), static_cast<int>(spriteType)};
}

}

AssetCatalog AssetCatalog::read(const std::string& directory)
{
    const std::string path = g_resources.resolvePath(g_resources.guessFilePath(directory + "catalog-content", "json"));
    return parse(g_resources.readFileContents(path));
}

AssetCatalog AssetCatalog::parse(const std::string& text)
{
    const nlohmann::json document = nlohmann::json::parse(text);
    if (!document.is_array())
        throw stdext::exception("the catalog is not a list of entries");
    AssetCatalog catalog;
    size_t index = 0;
    for (const nlohmann::json& entry : document) {
        if (!entry.is_object())
            throw stdext::exception("catalog entry {} is not an object", index);
        ++index;
        const auto type = entry.at("type").get<std::string>();
        if (type == "appearances")
            catalog.appearancesFile = plainFileName(entry);
        else if (type == "staticdata")
            catalog.staticDataFile = plainFileName(entry);
        else if (type == "sprite")
            catalog.sheets.push_back(readSheet(entry));
    }
    return catalog;
}
