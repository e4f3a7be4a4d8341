// Sound files as the loader meets them: any bytes named ".ogg", decoded to
// the end in pieces of varying size, then rewound and read once more. The
// first input byte chooses the piece sizes; the rest is the file.

#include "fuzzworkdirectory.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>
#include <framework/sound/soundfile.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A few seconds of CD audio: enough for every path of the decoder, and a
// bound on the time a file that decodes to hours may take.
constexpr size_t kMaxDecodedBytes = 4 * 1024 * 1024;

void readInPieces(SoundFile& file, uint8_t pieceSeed)
{
    std::vector<char> buffer(8192);
    size_t decoded = 0;
    uint32_t piece = pieceSeed;
    while (decoded < kMaxDecodedBytes) {
        piece = piece * 1103515245u + 12345u;
        const auto size = static_cast<int32_t>(piece % buffer.size());
        const int32_t delivered = file.read(buffer.data(), size);
        if (delivered < 0 || delivered > size)
            std::abort();
        // A piece smaller than one frame delivers nothing before the end too.
        if (delivered == 0 && size >= 2 * file.getChannels())
            break;
        decoded += static_cast<size_t>(delivered);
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
    if (size == 0)
        return 0;
    std::ofstream(fuzzwork::directory() / "input.ogg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    try {
        const SoundFilePtr file = SoundFile::loadSoundFile("/input.ogg");
        if (!file)
            return 0;
        if (file->getSize() < 0 || file->getChannels() <= 0 || file->getRate() <= 0)
            std::abort();
        readInPieces(*file, data[0]);
        file->reset();
        readInPieces(*file, static_cast<uint8_t>(data[0] + 1));
    } catch (const stdext::exception&) {
        // An unknown format is an answer, not a finding.
    }
    return 0;
}
