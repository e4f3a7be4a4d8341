#pragma once

#include <client/assets/appearances.pb.h>
#include <client/assets/staticdata.pb.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes the files of an asset-catalog directory with the schemas' own
// classes, for the catalog tests, benchmarks and fuzz seeds. The messages
// are public: a test adds to them or spoils them before it asks for files().
struct CatalogWriter
{
    // One sprite sheet of the catalog, listed under its file name.
    struct Sheet
    {
        std::string file;
        int64_t firstId;
        int64_t lastId;
        int spriteType;
    };

    // The fixture: sheet "sheet-1.bmp.lzma" (sprites 1 to 144 of type 0);
    // outfit 1 with an idle group of one phase and a moving group of three
    // ((0, 0), (100, 200), (0, 0)) over 4 x 1 x 1 patterns; effect 1 of two
    // phases; missile 1 of 3 x 3 patterns; objects 100 (a ground of speed
    // 150 with a light) and 101 (stackable, marketable, sold by an NPC);
    // static data of monster 1 "Rat", boss 2 "Morgath" and monster 3
    // "Mimic" that looks like item 2853.
    static CatalogWriter fixture();

    // A frame group of sheet sprites numbered on from `firstSprite`.
    static zembra::protobuf::appearances::FrameGroup frameGroup(uint32_t patternX, uint32_t patternY, uint32_t layers, int phases,
        uint32_t firstSprite = 1);
    zembra::protobuf::appearances::Appearance& object(uint32_t id);

    // (file name, bytes): "assets.json.sha256", "catalog-content.json",
    // "appearances.dat", "staticdata.dat" and each sheet.
    std::vector<std::pair<std::string, std::string>> files() const;
    // The catalog's JSON text.
    std::string catalogJson() const;

    std::string hash = "0123456789abcdef";
    std::vector<Sheet> sheets;
    zembra::protobuf::appearances::Appearances appearances;
    zembra::protobuf::staticdata::Staticdata staticData;
};
