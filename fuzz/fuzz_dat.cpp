// The dat reader over arbitrary bytes, under every version band and set of
// the features it reads: a file is read whole or refused with an exception,
// and a refused one leaves the loaded types as they were.
//
// The first byte picks the format: its low three bits the client version
// (740, 755, 780, 860, 1000, 1100), the next four the features 18, 59, 71
// and 116. The rest is the file.
//
// Seeds: sample files of each band made by the tests' dat writer.
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/resources/filestream.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::array<uint16_t, 6> kVersions = {740, 755, 780, 860, 1000, 1100};
constexpr std::array<Zmb::GameFeature, 4> kFeatures = {
    Zmb::GameWideSpriteIds, Zmb::GameAnimationRecords, Zmb::GameFrameGroups, Zmb::GameSignedDisplacement};

void useFormat(uint8_t format)
{
    g_game.setClientVersion(kVersions[(format & 7) % kVersions.size()]);
    for (size_t bit = 0; bit < kFeatures.size(); ++bit)
        g_game.setFeature(kFeatures[bit], (format >> (3 + bit)) & 1);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_logger.setLevel(Fw::LogFatal);
    g_things.init();
    std::atexit([] { g_things.terminate(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    useFormat(data[0]);
    FileStream stream("fuzz.dat", nullptr, false);
    stream.cache();
    stream.write(data + 1, static_cast<uint32_t>(size - 1));
    stream.seek(0);

    const uint32_t signature = g_things.getDatSignature();
    const ThingTypePtr before = g_things.getThingType(0, ThingCategoryItem);
    try {
        g_things.readDat(stream);
    } catch (const stdext::exception&) {
        if (g_things.getDatSignature() != signature || g_things.getThingType(0, ThingCategoryItem) != before)
            std::abort();
    }
    return 0;
}
