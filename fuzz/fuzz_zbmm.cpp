// The minimap file reader over arbitrary bytes: a file loads or is refused
// with an error line, and never reads or writes outside its buffers.
//
// Seeds: files made by the tests' minimap file builder.
#include "fuzzworkdirectory.h"

#include <client/map/minimap/minimap.h>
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
    fuzzwork::open([] { g_minimap.clean(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzwork::writeFile("fuzz.zbmm", data, size);
    g_minimap.loadZbmm("/fuzz.zbmm");
    g_minimap.clean();
    return 0;
}
