#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The "catalog-content" JSON list of an asset directory: which file holds
// the appearances, which the static data, and the sprite sheets with their
// sprite ranges. With several appearances or static-data entries the last
// one counts; entries of other types are skipped.
//
// The catalog is outside input: read() throws stdext::exception (or the JSON
// library's exception) for a document that is not a list of objects, an
// entry without a key it needs or with a key of the wrong type, a file name
// that is not a plain name of the directory, and a sprite range other than
// 1 <= first <= last.
struct AssetCatalog
{
    struct Sheet
    {
        std::string file;
        int firstId = 0;
        int lastId = 0;
        int spriteType = 0;
    };

    // Reads directory + "catalog-content.json"; the directory is a path
    // prefix that ends in a separator.
    static AssetCatalog read(const std::string& directory);
    // The same from the catalog's text.
    static AssetCatalog parse(const std::string& text);

    std::string appearancesFile;
    std::string staticDataFile;
    std::vector<Sheet> sheets;
};
