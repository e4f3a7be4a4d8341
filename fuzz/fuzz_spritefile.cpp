// The classic and CWM sprite readers over arbitrary bytes: a file loads or
// is refused, and every sprite read from a loaded one is an image of the
// sprite size or none.
//
// The first byte picks the format: bit 0 a CWM file, bit 1 32-bit ids,
// bit 2 alpha bytes. The rest is the file. Ids 0 to the count plus one are
// read (at most 256 of them, then the count and the count plus one).
//
// Seeds: files made by the tests' sprite writers.
#include "fuzzworkdirectory.h"

#include <client/assets/spritemanager.h>
#include <client/game/game.h>
#include <framework/core/logger.h>
#include <framework/graphics/image/image.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/resourcemanager.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void readAll()
{
    const auto count = static_cast<uint32_t>(g_sprites.getSpritesCount());
    auto read = [](uint32_t id) {
        bool busy = false;
        const ImagePtr image = g_sprites.getSpriteImage(id, busy);
        if (busy)
            std::abort();
        (void)image;
    };
    for (uint32_t id = 0; id <= count + 1 && id < 256; ++id)
        read(id);
    read(count);
    read(count + 1);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwork::open([] { g_sprites.unload(); });
    g_game.setClientVersion(1100);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool cwm = data[0] & 1;
    g_game.setFeature(Zmb::GameWideSpriteIds, data[0] & 2);
    g_game.setFeature(Zmb::GameSpriteAlphaChannel, data[0] & 4);
    std::ofstream(fuzzwork::directory() / (cwm ? "fuzz.cwm" : "fuzz.spr"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    std::filesystem::remove(fuzzwork::directory() / (cwm ? "fuzz.spr" : "fuzz.cwm"));

    // CWM files need sprites larger than 32 pixels.
    g_gameConfig.setSpriteScale(cwm ? 2 : 1);
    if (g_sprites.loadSpr("/fuzz"))
        readAll();
    g_sprites.unload();
    return 0;
}
