// The bounded regular expression matcher, with the pattern and the text both
// taken from the input: the pattern is what comes before the first zero
// byte, the text what follows it.

#include <framework/core/logger.h>
#include <framework/core/regexmatch.h>

#include <cstddef>
#include <cstdint>
#include <string>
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
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t separator = input.find('\0');
    if (separator == std::string_view::npos)
        return 0;
    const std::string pattern(input.substr(0, separator));
    const std::string text(input.substr(separator + 1));
    (void)regexMatch(text, pattern);
    return 0;
}
