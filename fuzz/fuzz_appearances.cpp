// The asset-catalog loaders over arbitrary bytes: a catalog, an appearances
// file or a static-data file loads or is refused with an exception (the
// static data with false), never a crash or an allocation the input does not
// pay for.
//
// The first byte picks the file that the rest of the input becomes: 0 the
// catalog's JSON (beside an empty appearances file and an empty static
// data), 1 the appearances file of a fixed catalog, 2 the same file laid
// over an empty dat's items (GameSpriteFileAssets), 3 the static data.
//
// Seeds: files made by the tests' catalog writer.
#include "fuzzworkdirectory.h"

#include <client/assets/spriteappearances.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kFixedCatalog = R"([{"type": "appearances", "file": "appearances.dat"},
{"type": "sprite", "file": "sheet.bmp.lzma", "spritetype": 0, "firstspriteid": 1, "lastspriteid": 144},
{"type": "staticdata", "file": "staticdata.dat"}])";

void writeFile(const std::string& name, std::string_view bytes)
{
    std::ofstream(fuzzwork::directory() / name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void loadAppearances(const std::string& path)
{
    try {
        g_things.loadAppearances(path);
    } catch (const std::exception&) {
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwork::open([] {
        g_spriteAppearances.unload();
        g_things.terminate();
    });
    g_things.init();
    writeFile("assets.json.sha256", "hash");
    writeFile("appearancesassets.json.sha256", "hash");
    // A dat of version 1300 with no things but the first item.
    writeFile("empty.dat", std::string_view("\x01\x00\x00\x00\x64\x00\x00\x00\x00\x00\x00\x00\xff\x01\x01\x01\x01\x01\x01\x01\x00\x00", 22));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    g_game.setClientVersion(1300);
    g_game.disableFeature(Zmb::GameSpriteFileAssets);
    switch (data[0] % 4) {
    case 0:
        writeFile("catalog-content.json", bytes);
        writeFile("appearances.dat", "");
        writeFile("staticdata.dat", "");
        loadAppearances("/");
        g_things.loadStaticData("/");
        break;
    case 1:
        writeFile("catalog-content.json", kFixedCatalog);
        writeFile("appearances.dat", bytes);
        loadAppearances("/");
        break;
    case 2:
        g_things.loadDat("/empty");
        g_game.enableFeature(Zmb::GameSpriteFileAssets);
        writeFile("appearances.dat", bytes);
        loadAppearances("/appearances");
        break;
    default:
        writeFile("catalog-content.json", kFixedCatalog);
        writeFile("staticdata.dat", bytes);
        g_things.loadStaticData("/");
        break;
    }
    return 0;
}
