// The sprite-sheet decoder over arbitrary bytes: a file decodes into a whole
// sheet or is refused with an exception, and every sprite type cuts from a
// decoded sheet within its bounds.
//
// Seeds: sheets made by the tests' sheet writer (a few sprite types, a cut
// stream, a short one, a wrong pixel offset).
#include <client/assets/spriteappearances.h>
#include <client/assets/spritesheetdecoder.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/graphics/image/image.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_logger.setLevel(Fw::LogFatal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> pixels;
    try {
        pixels = decodeSpriteSheet(data, size);
    } catch (const stdext::exception&) {
        return 0;
    }

    // Each type's first and last sprite, and the one past its capacity.
    SpriteAppearances sheets;
    for (int type = 0; type <= 36; ++type) {
        auto sheet = std::make_shared<SpriteSheet>(type * 1000 + 1, type * 1000 + 999, type, "fuzz");
        auto copy = std::make_unique_for_overwrite<uint8_t[]>(SpriteSheet::kPixelBytes);
        std::memcpy(copy.get(), pixels.get(), SpriteSheet::kPixelBytes);
        sheet->beginLoading();
        sheet->finishLoading(std::move(copy));
        sheets.addSpriteSheet(sheet);
        const int capacity = sheet->getCapacity();
        for (const int offset : {0, capacity - 1, capacity}) {
            bool busy = false;
            const ImagePtr image = sheets.getSpriteImage(sheet->getFirstId() + offset, busy);
            if (busy || (offset < capacity) != (image != nullptr))
                std::abort();
        }
    }
    return 0;
}
