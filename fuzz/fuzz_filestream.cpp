// Typed reads of a file stream, over a file of the virtual file system and
// over its cached copy. The first input byte says how many of the following
// bytes are read commands; the rest is the file.

#include "fuzzworkdirectory.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void runCommand(FileStream& stream, uint8_t command)
{
    const uint32_t argument = command >> 3;
    switch (command & 7) {
    case 0: (void)stream.getU8(); break;
    case 1: (void)stream.getU16(); break;
    case 2: (void)stream.getU32(); break;
    case 3: (void)stream.getString(); break;
    case 4: {
        char buffer[64];
        (void)stream.read(buffer, 1 + argument % 8, 1 + argument / 8);
        break;
    }
    case 5: stream.seek(argument * 3); break;
    case 6:
        (void)stream.tell();
        (void)stream.size();
        break;
    default: stream.cache(); break;
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwork::open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string commands = input.ConsumeBytesAsString(input.ConsumeIntegral<uint8_t>());
    const std::string contents = input.ConsumeRemainingBytesAsString();
    std::ofstream(fuzzwork::directory() / "input.bin", std::ios::binary | std::ios::trunc) << contents;

    try {
        const FileStreamPtr stream = g_resources.openFile("/input.bin");
        for (const char command : commands) {
            try {
                runCommand(*stream, static_cast<uint8_t>(command));
            } catch (const stdext::exception&) {
                // A read past the end is an answer, not a finding.
            }
        }
    } catch (const stdext::exception&) {}
    return 0;
}
