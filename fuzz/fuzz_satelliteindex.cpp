// The satellite map's index reader over arbitrary bytes: an index loads or is
// refused, and never reads outside its buffer or allocates by the count it
// announces.
//
// Seeds: indexes made by the tests' satellite index builder.
#include "fuzzworkdirectory.h"

#include <client/map/satellite/satellitemap.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwork::open([] { g_satelliteMap.clear(); });
    std::filesystem::create_directories(fuzzwork::directory() / "satellite");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(fuzzwork::directory() / "satellite" / "index.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (g_satelliteMap.loadFloors("")) {
        for (int floor = 0; floor < SatelliteMap::kFloors; ++floor)
            g_satelliteMap.hasChunksForView(floor);
    }
    g_satelliteMap.clear();
    return 0;
}
