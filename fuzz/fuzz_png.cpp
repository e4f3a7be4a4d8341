// The PNG and APNG decoder over arbitrary bytes: it must refuse or decode,
// and whatever it decodes must be whole frames of the announced size.
#include <framework/core/logger.h>
#include <framework/graphics/apngdecoder.h>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Refusals are logged as errors; printing each would swamp the run.
    static const bool quiet = [] {
        g_logger.setLevel(Fw::LogFatal);
        return true;
    }();
    (void)quiet;

    ApngData decoded;
    if (loadApng(std::span(data, size), decoded, "fuzz") != ApngStatus::Decoded)
        return 0;
    const size_t frameBytes = size_t{decoded.width} * decoded.height * 4;
    if (decoded.frames.empty() || decoded.frames.size() < decoded.lastFrame)
        __builtin_trap();
    for (const auto& frame : decoded.frames)
        if (frame.size() != frameBytes)
            __builtin_trap();
    return 0;
}
