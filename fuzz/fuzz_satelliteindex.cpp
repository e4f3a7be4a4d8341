// The satellite map's index reader over arbitrary bytes: an index loads or is
// refused, and never reads outside its buffer or allocates by the count it
// announces.
//
// Seeds: indexes made by the tests' satellite index builder.
#include <client/map/satellitemap.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path g_directory;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_logger.setLevel(Fw::LogFatal);
    std::string pattern = (std::filesystem::temp_directory_path() / "zbfuzz-XXXXXX").string();
    g_directory = mkdtemp(pattern.data());
    std::filesystem::create_directories(g_directory / "satellite");
    g_resources.init(nullptr);
    g_resources.addSearchPath(g_directory.string());
    std::atexit([] {
        g_satelliteMap.clear();
        g_resources.terminate();
        std::filesystem::remove_all(g_directory);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(g_directory / "satellite" / "index.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (g_satelliteMap.loadFloors("")) {
        for (int floor = 0; floor < SatelliteMap::kFloors; ++floor)
            g_satelliteMap.hasChunksForView(floor);
    }
    g_satelliteMap.clear();
    return 0;
}
