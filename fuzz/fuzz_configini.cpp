// The "config.ini" reader and the rewrite of its renderBackend line.

#include <framework/core/logger.h>
#include <framework/resources/graphicssettings.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every malformed input logs an error line; writing them would be most
    // of the work.
    g_logger.setLevel(Fw::LogFatal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GraphicsSettings settings;
    (void)settings.readIni(text);
    GraphicsSettings again;
    (void)again.readIni(withRenderBackend(text, "vulkan"));
    return 0;
}
