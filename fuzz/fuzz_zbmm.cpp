// The minimap file reader over arbitrary bytes: a file loads or is refused
// with an error line, and never reads or writes outside its buffers.
//
// Seeds: files made by the tests' minimap file builder.
#include <client/map/minimap.h>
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
    g_resources.init(nullptr);
    g_resources.addSearchPath(g_directory.string());
    std::atexit([] {
        g_minimap.clean();
        g_resources.terminate();
        std::filesystem::remove_all(g_directory);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(g_directory / "fuzz.zbmm", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    g_minimap.loadZbmm("/fuzz.zbmm");
    g_minimap.clean();
    return 0;
}
